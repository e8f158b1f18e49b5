#pragma once
// Receiving: datagrams off the socket, split into packets, each given to
// the slot it belongs to. Data packets wait in the slot's incoming queue for
// the tick of the receiving side; control packets are answered at once.
//
// A sender without a slot (index 0 on a server or on a client searching the
// LAN) finds its own slot again by key and address, or gets a new one. A
// packet from another address than its slot's moves the slot (a changed NAT
// mapping) only when the slot's address has gone silent and the new address
// carries the slot's current counters twice in a row: data packets whose
// sequences lie just past the last one received and whose acknowledgements
// name packets we sent. Sequences of a connection start at a random offset
// and a slot that sees many guesses keeps its address for a while, so an
// off-path sender who guesses keys and counters cannot take a slot over.
// A datagram is read only up to its first packet that is not taken.

#include <cstdint>

namespace zyn::platform {
struct NetAddress;
}

namespace zyn::wire {

class BitStream;
class PeerTable;
struct PacketSocket;

// Who receives: the network thread measures ping replies itself; the main
// thread only marks them for the network thread's next pass.
enum class ReceiveThread : uint8_t { network, main };

// Up to 1,000 datagrams, until the socket has no more; returns how many
// were taken.
int32_t receive_datagrams(PeerTable& table, PacketSocket& socket, ReceiveThread thread);

// One packet of a datagram from the sender.
void receive_packet(PeerTable& table, PacketSocket& socket, BitStream& packet, const platform::NetAddress& from,
                    ReceiveThread thread);

}  // namespace zyn::wire
