#pragma once
// The server-query port: a UDP socket of its own beside the game socket,
// polled where the game socket is polled. Each poll takes at most one
// datagram, so a flood of queries costs a poll no more than one answer and
// is answered at the poll rate at most; the rest waits in (and overflows)
// the system's receive buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "network/query/ogp_responder.h"
#include "platform/net/udp_socket.h"

namespace zyn::network {

class OgpListener {
public:
    explicit OgpListener(OgpResponder& responder) : m_responder(responder) {}

    // Binds every local address at the port (0: any free one); false, with
    // the error in the log, when that fails.
    bool start(uint16_t port, uint32_t bind_ipv4 = 0);
    void stop();
    // Answers the next waiting query, if there is one; returns whether a
    // datagram was taken.
    bool poll();

    [[nodiscard]] bool running() const { return m_socket != nullptr; }
    [[nodiscard]] uint16_t port() const { return m_socket ? m_socket->local_address().port : 0; }

private:
    OgpResponder& m_responder;
    std::unique_ptr<platform::UdpSocket> m_socket;
    std::vector<uint8_t> m_buffer;
};

}  // namespace zyn::network
