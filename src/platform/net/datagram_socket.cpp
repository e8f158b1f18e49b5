/*
 * Copies head and body into one temporary buffer and makes a single send_to call, because two
 * calls would put two datagrams on the wire.
 */
#include "platform/net/datagram_socket.h"

#include <vector>

namespace zyn::platform {

NetStatus DatagramSocket::send_parts_to(const NetAddress& to, std::span<const uint8_t> head,
                                        std::span<const uint8_t> body)
{
    std::vector<uint8_t> joined;
    joined.reserve(head.size() + body.size());
    joined.insert(joined.end(), head.begin(), head.end());
    joined.insert(joined.end(), body.begin(), body.end());
    return send_to(to, joined.data(), static_cast<int32_t>(joined.size()));
}

}  // namespace zyn::platform
