/*
 * Opens a listening IPv4 TCP socket, accepts connections from it and moves bytes over them without
 * waiting. A listener and a connection each own one descriptor and close it when destroyed.
 * Addresses change to network order on the way into the system calls and back to host order on the
 * way out.
 */
#include "platform/net/tcp_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zyn::platform {
namespace {

sockaddr_in tcp_sockaddr(const NetAddress& address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address.ipv4);
    result.sin_port = htons(address.port);
    return result;
}

}  // namespace

TcpConnection::~TcpConnection()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

// The capacity must not be negative, as the cast would make it a huge size. A capacity of 0 gives
// ok with 0 bytes, which looks the same as a closed peer.
TcpConnection::Received TcpConnection::receive(void* buffer, int32_t capacity)
{
    for (;;) {
        const ssize_t got = recv(m_descriptor, buffer, static_cast<size_t>(capacity), 0);
        if (got >= 0)
            return {NetStatus::ok, static_cast<int32_t>(got)};
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return {NetStatus::would_block, 0};
        return {errno == ECONNRESET ? NetStatus::connection_reset : NetStatus::failed, 0};
    }
}

NetStatus TcpConnection::send_all(const void* bytes, int32_t byte_count)
{
    const auto* cursor = static_cast<const char*>(bytes);
    size_t left = byte_count > 0 ? static_cast<size_t>(byte_count) : 0;
    while (left > 0) {
        // Without MSG_NOSIGNAL, sending to a peer that has closed could raise SIGPIPE, which ends
        // the process by default.
        const ssize_t sent = send(m_descriptor, cursor, left, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // Earlier rounds may have sent part of the bytes, and the result does not tell how
            // many; sending the same buffer again would repeat them.
            return errno == EAGAIN || errno == EWOULDBLOCK ? NetStatus::would_block : NetStatus::failed;
        }
        cursor += sent;
        left -= static_cast<size_t>(sent);
    }
    return NetStatus::ok;
}

// The peer reads the end of the stream after the bytes already sent, while receive goes on working
// here.
void TcpConnection::shut_down_sending() { shutdown(m_descriptor, SHUT_WR); }

std::unique_ptr<TcpListener> TcpListener::open(const NetAddress& bind_address)
{
    const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0)
        return nullptr;
    const int on = 1;
    setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in address = tcp_sockaddr(bind_address);
    sockaddr_in bound{};
    socklen_t bound_size = sizeof bound;
    // The address is read back because binding to port 0 lets the system choose the port.
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(descriptor, SOMAXCONN) != 0 ||
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0) {
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<TcpListener>(
        new TcpListener(descriptor, NetAddress{ntohl(bound.sin_addr.s_addr), ntohs(bound.sin_port)}));
}

TcpListener::~TcpListener()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

std::unique_ptr<TcpConnection> TcpListener::accept()
{
    sockaddr_in peer{};
    socklen_t peer_size = sizeof peer;
    int descriptor = -1;
    do {
        // On Linux an accepted socket does not inherit the listener's non-blocking flag, so it is
        // asked for here.
        descriptor = accept4(m_descriptor, reinterpret_cast<sockaddr*>(&peer), &peer_size,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return nullptr;
    return std::unique_ptr<TcpConnection>(
        new TcpConnection(descriptor, NetAddress{ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)}));
}

}  // namespace zyn::platform
