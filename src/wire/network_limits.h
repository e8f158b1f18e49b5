#pragma once
// The fixed sizes, counts and times of the packet layer. Widths that follow
// the module or the player limit are in event_bit_widths.h.

#include <cstdint>

namespace zyn::wire {

// Datagrams and packets.
constexpr int32_t kMaxDatagramBytes = 4096;        // a received datagram is at most this long
constexpr int32_t kMaxDatagramsPerReceive = 1000;  // so that a flood cannot stall a frame
constexpr int32_t kMaxPacketBytes = 2047;          // what the 11-bit length field can hold
constexpr int32_t kPacketLengthBits = 11;
constexpr int32_t kConnectionKeyBits = 12;
constexpr int32_t kConnectionKeyCount = 1 << kConnectionKeyBits;
constexpr int32_t kMaxQueuedPackets = 100;        // per peer, outgoing and incoming
constexpr uint32_t kConnectionValueRange = 1024;  // a player's connection values lie below this

// Sequence numbers.
constexpr uint32_t kSequenceStart = 65500;  // counters after a table reset
constexpr int32_t kSequenceBits = 16;
constexpr uint32_t kGiveUpSequences = 8000;         // oldest unacknowledged event this far behind: the peer is given up
constexpr uint32_t kClientGiveUpSequences = 10000;  // client counter this far past the server's acknowledgement

// Events in packets.
constexpr int32_t kEventTypeBits = 6;
constexpr int32_t kEventCountBits = 8;
constexpr int32_t kOffsetWidthBits = 4;
constexpr uint32_t kMaxEventsPerPacket = 250;
constexpr int32_t kEventBitBudget = 10400;  // events fit in this many bits from the start of the body
constexpr int32_t kEventOverheadBits = 19;  // counted per event beside its payload
constexpr uint32_t kMaxAcknowledgementEntries = 30;
constexpr int32_t kAcknowledgementCountBits = 5;
constexpr uint32_t kTeamCount = 5;

// Times, in application clock seconds.
constexpr double kPacketRecordLifetime = 3.0;  // unacknowledged longer: counted lost
constexpr float kSlotReuseDelay = 50.0f;       // a freed slot rests this long
constexpr float kCloseDelay = 3.0f;            // a closing slot is freed after this
constexpr double kClosingSilence = 1.0;        // a closing slot silent this long is freed
constexpr double kReleaseDelay = 0.2;          // deferred answers leave after this
constexpr double kKeepAliveInterval = 0.5;
constexpr double kPingInterval = 1.0;
constexpr double kRepeatedConnectWindow = 5.0;  // a connection request repeated this soon finds its slot

// Flood limits: slots a single IPv4 address may hold before its players
// joined, and how long a slot may stay connecting, however busy its sender.
// Slots of senders that have not proven their address hold at most
// 1/kUnprovenSlotShare of the table together (source addresses can be
// forged, so no count per address bounds them).
constexpr int32_t kMaxUnjoinedSlotsPerAddress = 16;
constexpr double kAdmissionTimeout = 10.0;
constexpr int32_t kUnprovenSlotShare = 2;
// An answered sender keeps its slot this long after it got it, however many
// newcomers come: a real one proves its address within its 0.1 s send
// interval and a round trip, while a forged one never does and gives way
// once this has passed.
constexpr double kAnsweredSenderGrace = 1.0;

// Guessing limits. Our senders put one packet in a datagram; a receiver
// reads a few at most. A slot that sees more than kMaxGuessesPerWindow
// packets with a wrong key or counters within kGuessWindow seconds keeps its
// address for the next kGuessWindow seconds. A new address takes a slot only
// after the slot's address was silent kRebindSilence seconds and the new one
// proved the counters twice, each sequence within kRebindSequenceWindow of
// the one before.
constexpr int32_t kMaxPacketsPerDatagram = 4;
constexpr int32_t kMaxGuessesPerWindow = 64;
constexpr double kGuessWindow = 10.0;
constexpr double kRebindSilence = 1.0;
constexpr uint32_t kRebindSequenceWindow = 1024;
// How far past the last sequence received a data packet may lie: a few
// hundred packets, and a few hundred more for every second of silence, so a
// lucky guess cannot push the counters far (every event dated before the
// pushed counter would be taken as old).
constexpr uint32_t kSequenceJumpBase = 512;
constexpr double kSequenceJumpPerSilentSecond = 300.0;

// Send rate.
constexpr int32_t kFreshPacketSizeAverage = 200;  // bits
constexpr int32_t kMaxBandwidthLimit = 100000;    // bytes per second
constexpr int32_t kMinBandwidthLimit = 3000;
constexpr int64_t kServerUploadLimit = 100000000;  // bytes per second for all peers together

}  // namespace zyn::wire
