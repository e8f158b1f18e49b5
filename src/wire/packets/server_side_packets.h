#pragma once
// The data packets on a server: the bodies it writes to each client and the
// client packets it reads, with their acknowledgements.
//
// Body to a client:
//   sequence         16 bits, wire form of the server's counter
//   acknowledgement  16 bits, highest sequence received from that client (wire form, 1 when none)
//   events section   (peer_events.cpp), then the snapshot the server send adds
// Body from a client:
//   sequence         16 bits
//   ack count        5 bits, at most 30 (a larger value counts as 30)
//   ack entries      the first a 16-bit wire sequence, every later one a nibble-varint difference, ascending
//   events section, then the client state (read by PacketContentReader::read_state)

#include <cstdint>
#include <span>
#include <vector>

#include "wire/events/event_reading.h"
#include "wire/peers/peer.h"

namespace zyn::wire {

class PeerTable;

// Sequence (the table's counter plus the peer's offset), acknowledgement and
// events for the client of the peer; the record, when given, collects the
// events' serials.
WriteEventsResult begin_client_packet(Peer& peer, uint32_t counter, BitStream& body, PacketRecord* record, double now);

// A body is written where it waits for the flush, at the end of the peer's
// outgoing queue, so that it is never copied into the queue: open it, write
// it, then keep or abandon it. Nothing else may touch the queue while a
// body is open.
[[nodiscard]] BitStream& open_outgoing_body(Peer& peer);
// The open body joins the queue; false (dropped) when 100 waited before it.
[[nodiscard]] bool keep_outgoing_body(Peer& peer);
// The open body is forgotten.
void abandon_outgoing_body(Peer& peer);

struct ClientPacketRead {
    bool accepted = false;  // false: the packet was bad and nothing of it was applied
    bool newer = false;     // newer than every packet before it: its state may be applied
    uint32_t number = 0;    // the unwrapped sequence
};

// Reads a queued packet from the client of the slot: acknowledgements,
// events applied when newer than the last packet received before this one,
// the client state through the reader, then the acknowledged packet records
// (each shown to the reader). A packet whose sequence jumps too far ahead
// (is_sequence_plausible) or that acknowledges packets we never sent is bad.
// The first acknowledgement of a packet we sent proves the slot's address.
ClientPacketRead read_client_packet(PeerTable& table, int32_t slot, BitStream& packet, PacketContentReader& reader);

// A sequence may lie at most kSequenceJumpBase past the previous one, plus
// kSequenceJumpPerSilentSecond for each second since the previous packet
// was read (any sequence follows a previous of 0).
[[nodiscard]] bool is_sequence_plausible(uint32_t number, uint32_t previous, double silent_seconds);

// The client of the slot acknowledged these packets (ascending): their
// records leave the flight (each shown to the reader's packet_acknowledged
// first, when there is a reader, which may take over its entry lists), and
// the events they carried leave the queue. Returns how many records were
// acknowledged.
int32_t process_acknowledgements(Peer& peer, std::span<const uint32_t> acknowledged,
                                 PacketContentReader* reader = nullptr, int32_t slot = 0);

// Records in flight for more than 3 s go back to the pool and count as lost.
void expire_packet_records(PeerTable& table, double now);

}  // namespace zyn::wire
