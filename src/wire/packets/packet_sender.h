#pragma once
// Sending: the flush of every peer's queued packet bodies, keep-alives, and
// the control packets that go out at once, outside the queues.
//
// Control packet bodies (sequence 0):
//   0000 0000 0000 0000 1   ping request
//   0000 0000 0000 0000 0   ping reply
//   0000 0000 0000 0000     keep-alive

#include <cstdint>

namespace zyn::wire {

class PeerTable;
struct PacketSocket;

// Every queued body of every peer in use goes to the peer's address as one
// datagram; a peer with nothing queued gets a keep-alive when it is due.
// False when a send failed (other than a full buffer): the flush stops there.
// A server sends a slot that has not proven its address (Peer::proven) no
// more bytes than it received from it; what would pass that is not sent.
[[nodiscard]] bool flush_outgoing_packets(PeerTable& table, PacketSocket& socket, double now);
// The same for one slot. A sender that flushes every slot this way, in slot
// order, stopping at the first false, puts on the wire what one flush
// would have, whatever it does to a slot before that slot's turn.
[[nodiscard]] bool flush_outgoing_packets_of(PeerTable& table, PacketSocket& socket, int32_t slot, double now);

// A keep-alive is due 0.5 s after the last send: on a client, to slot 0 once
// our own slot is known and while the connection runs (not while searching);
// on a server, to connected slots other than 0.
[[nodiscard]] bool needs_keep_alive(const PeerTable& table, int32_t slot, double now);

[[nodiscard]] bool send_ping(PeerTable& table, PacketSocket& socket, int32_t slot, double now);
// Also clears the last send time, so a keep-alive follows at the next pass.
[[nodiscard]] bool send_ping_reply(PeerTable& table, PacketSocket& socket, int32_t slot);
[[nodiscard]] bool send_keep_alive(PeerTable& table, PacketSocket& socket, int32_t slot, double now);

}  // namespace zyn::wire
