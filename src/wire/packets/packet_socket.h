#pragma once
// The socket side of the packet layer: the socket datagrams go through and
// the byte totals of everything sent and received on it.

#include <cstdint>

namespace zyn::platform {
class DatagramSocket;
}

namespace zyn::wire {

struct PacketSocket {
    platform::DatagramSocket* socket = nullptr;
    uint64_t bytes_sent = 0;
    uint64_t bytes_received = 0;
};

}  // namespace zyn::wire
