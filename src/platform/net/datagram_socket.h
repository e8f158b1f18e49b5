#pragma once
// A socket that sends and receives whole datagrams without blocking: the
// network code's only way to the wire. Two implementations: the UDP socket
// (udp_socket.h) and the in-memory link of tests (memory_link.h), which
// loses, duplicates and reorders datagrams on a script.

#include <cstdint>
#include <span>

#include "platform/net/net_address.h"

namespace zyn::platform {

enum class NetStatus : uint8_t {
    ok,
    would_block,       // nothing to receive now, or the send buffer is full
    connection_reset,  // an earlier send was refused by the other side; nothing more to read
    truncated,         // the datagram was longer than the buffer; its tail is lost
    failed,            // any other error
};

struct ReceivedDatagram {
    NetStatus status = NetStatus::would_block;
    int32_t byte_count = 0;  // bytes stored in the buffer (status ok or truncated)
    NetAddress from;
};

class DatagramSocket {
public:
    virtual ~DatagramSocket() = default;
    // One datagram of byte_count bytes to the address; ok once it is handed over
    // (delivery is never promised).
    [[nodiscard]] virtual NetStatus send_to(const NetAddress& to, const void* bytes, int32_t byte_count) = 0;
    // One datagram of the head's bytes followed by the body's, as send_to of
    // the two joined: a packet header made apart from its body goes out
    // without the body being copied behind it first. A socket that does not
    // send the parts as they are joins them and calls send_to (the default).
    [[nodiscard]] virtual NetStatus send_parts_to(const NetAddress& to, std::span<const uint8_t> head,
                                                  std::span<const uint8_t> body);
    // The next waiting datagram into the buffer; would_block when none waits.
    [[nodiscard]] virtual ReceivedDatagram receive_from(void* buffer, int32_t capacity) = 0;
    // The address the socket is bound to (the port the system chose for port 0).
    [[nodiscard]] virtual NetAddress local_address() const = 0;
};

}  // namespace zyn::platform
