#pragma once
// The data packets on a client: the bodies it writes to the server and the
// server packets it reads (layouts in server_side_packets.h).
//
// A client acknowledges every server packet it accepted by listing it in
// its next packets (the 30 oldest first) until a server packet acknowledges
// one of ours that listed it. Server packets not newer than the last one
// accepted are dropped whole, so a duplicate is applied once. A server
// packet with the more marker is kept until one without it arrives; then the
// kept ones' events are applied first, each dated by the last sequence seen
// before it arrived.

#include <cstdint>

#include "wire/events/event_reading.h"
#include "wire/peers/peer.h"

namespace zyn::wire {

class PeerTable;

// Sequence (the table's counter plus the peer's offset), acknowledgement
// list and events for the server of the slot.
WriteEventsResult begin_server_packet(Peer& peer, uint32_t counter, BitStream& body, double now);
// The packet of this counter listed the entries no packet had listed yet.
void record_ack_carriers(Peer& peer, uint32_t counter);

enum class ServerPacketOutcome : uint8_t {
    bad,      // malformed: nothing of it was applied, not even its sequence
    stale,    // not newer than the last packet accepted: dropped whole
    partial,  // carries the more marker: kept for later
    read,     // accepted; events applied when apply was set
};

// Reads a queued packet from the server of the slot. With apply clear (while
// disconnecting) the packet is acknowledged but its events and state are
// not applied. A packet that acknowledges one of ours we never sent is bad;
// so is one whose sequence jumps too far ahead (is_sequence_plausible)
// unless it acknowledges a recent packet of ours no older than the last one
// acknowledged.
ServerPacketOutcome read_server_packet(PeerTable& table, int32_t slot, BitStream& packet, PacketContentReader& reader,
                                       bool apply);

}  // namespace zyn::wire
