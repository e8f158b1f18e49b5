#pragma once
// Receiving: datagrams off the socket, split into packets, each given to
// the slot it belongs to. Data packets wait in the slot's incoming queue for
// the tick of the receiving side; control packets are answered at once.
//
// A sender without a slot (index 0 on a server or on a client searching the
// LAN) finds its own slot again by key and address, or gets a new one. A
// packet from another address than its slot's is accepted, and the slot
// follows the new address (a changed NAT mapping), only when it carries the
// slot's current counters: a data packet whose sequence lies just past the
// last one received and whose acknowledgement lies among the sequences we
// sent. An off-path sender who guessed a key cannot take a slot over.

#include <cstdint>

class BitStream;
class PeerTable;
struct PacketSocket;

namespace platform {
struct NetAddress;
}

// Who receives: the network thread measures ping replies itself; the main
// thread only marks them for the network thread's next pass.
enum class ReceiveThread : uint8_t { network, main };

// Up to 1,000 datagrams, until the socket has no more; returns how many
// were taken.
int32_t receive_datagrams(PeerTable& table, PacketSocket& socket, ReceiveThread thread);

// One packet of a datagram from the sender.
void receive_packet(PeerTable& table, PacketSocket& socket, BitStream& packet, const platform::NetAddress& from,
                    ReceiveThread thread);
