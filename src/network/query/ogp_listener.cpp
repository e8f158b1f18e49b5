/*
 * Owns the UDP socket for server queries and hands what arrives to the responder, which gets the
 * same socket to answer through. start() opens the socket and sizes the receive buffer, poll()
 * takes at most one datagram per call, and stop() closes the socket.
 */
#include "network/query/ogp_listener.h"

#include <cerrno>

#include "core/log/log.h"

namespace zyn::network {
namespace {

// Above the largest UDP payload over IPv4, 65507 bytes.
constexpr int32_t kOgpReceiveBufferBytes = 65536;

}  // namespace

bool OgpListener::start(uint16_t port, uint32_t bind_ipv4)
{
    // A second start keeps the open socket; the new port and address are ignored.
    if (m_socket)
        return true;
    m_socket = platform::UdpSocket::open(platform::NetAddress{bind_ipv4, port});
    if (!m_socket) {
        core::log_warning("OGP server: error %d while binding socket", errno);
        return false;
    }
    m_buffer.resize(kOgpReceiveBufferBytes);
    core::log_message("OGP server: listening on port %hu", m_socket->local_address().port);
    return true;
}

void OgpListener::stop()
{
    if (!m_socket)
        return;
    m_socket.reset();
    core::log_message("OGP server: stopped listening");
}

bool OgpListener::poll()
{
    if (!m_socket)
        return false;
    const platform::ReceivedDatagram got = m_socket->receive_from(m_buffer.data(), kOgpReceiveBufferBytes);
    if (got.status == platform::NetStatus::truncated)
        return true;  // longer than any query: dropped
    if (got.status != platform::NetStatus::ok || got.byte_count <= 0)
        return false;
    (void)m_responder.handle_datagram(std::span<const uint8_t>(m_buffer.data(), static_cast<size_t>(got.byte_count)),
                                      got.from, *m_socket);
    return true;
}

}  // namespace zyn::network
