#pragma once
// A listening TCP socket and the connections it accepts, all non-blocking,
// for the small plain-text services a server offers beside its game socket.

#include <cstdint>
#include <memory>

#include "platform/net/datagram_socket.h"

namespace zyn::platform {

class TcpConnection {
public:
    ~TcpConnection();
    TcpConnection(const TcpConnection&) = delete;
    TcpConnection& operator=(const TcpConnection&) = delete;

    struct Received {
        NetStatus status = NetStatus::would_block;  // ok with 0 bytes: the peer closed
        int32_t byte_count = 0;
    };
    [[nodiscard]] Received receive(void* buffer, int32_t capacity);
    // ok when every byte was handed to the system.
    [[nodiscard]] NetStatus send_all(const void* bytes, int32_t byte_count);
    void shut_down_sending();
    [[nodiscard]] NetAddress peer() const { return m_peer; }

private:
    friend class TcpListener;
    TcpConnection(int descriptor, const NetAddress& peer) : m_descriptor(descriptor), m_peer(peer) {}

    int m_descriptor = -1;
    NetAddress m_peer;
};

class TcpListener {
public:
    // Bound with address reuse and listening with the system's largest
    // backlog; null when the port cannot be had.
    [[nodiscard]] static std::unique_ptr<TcpListener> open(const NetAddress& bind_address);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // The next waiting connection, or null when none waits.
    [[nodiscard]] std::unique_ptr<TcpConnection> accept();
    [[nodiscard]] NetAddress local_address() const { return m_local; }

private:
    TcpListener(int descriptor, const NetAddress& local) : m_descriptor(descriptor), m_local(local) {}

    int m_descriptor = -1;
    NetAddress m_local;
};

}  // namespace zyn::platform
