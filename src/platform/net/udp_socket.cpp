/*
 * Opens a non-blocking IPv4 UDP socket and moves single datagrams through it, reporting each
 * outcome as a NetStatus instead of raw errno. Addresses stay in host byte order outside and are
 * converted to and from the kernel's network order at each system call. The object owns its
 * descriptor from a successful open until destruction. Sends and receives retry when a signal
 * interrupts them, so callers never see EINTR, and they return at once when the socket is not
 * ready.
 */
#include "platform/net/udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace zyn::platform {
namespace {

// Host order to network order: ipv4 0x7F000001 goes out as the bytes 127, 0, 0, 1 on any machine.
// from_sockaddr is the exact inverse.
sockaddr_in to_sockaddr(const NetAddress& address)
{
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(address.ipv4);
    result.sin_port = htons(address.port);
    return result;
}

NetAddress from_sockaddr(const sockaddr_in& address)
{
    return NetAddress{ntohl(address.sin_addr.s_addr), ntohs(address.sin_port)};
}

bool set_int_option(int descriptor, int level, int option, int value)
{
    return setsockopt(descriptor, level, option, &value, sizeof value) == 0;
}

// A full send buffer loses the datagram; a refusal reported for an earlier
// datagram is no failure of this one.
NetStatus status_of_failed_send(int error)
{
    if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS)
        return NetStatus::would_block;
    if (error == ECONNREFUSED)
        return NetStatus::ok;
    return NetStatus::failed;
}

}  // namespace

std::unique_ptr<UdpSocket> UdpSocket::open(const NetAddress& bind_address)
{
    const int descriptor = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (descriptor < 0)
        return nullptr;
    const sockaddr_in address = to_sockaddr(bind_address);
    sockaddr_in bound{};
    // In and out: getsockname reads it as the room available, so it must hold the full size
    // beforehand.
    socklen_t bound_size = sizeof bound;
    // The bound address is read back because a request for port 0 lets the kernel pick;
    // local_address must report the real port.
    if (bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &bound_size) != 0) {
        // No UdpSocket owns the descriptor yet, so it would leak without this.
        close(descriptor);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<UdpSocket>(new UdpSocket(descriptor, from_sockaddr(bound)));
}

UdpSocket::~UdpSocket()
{
    if (m_descriptor >= 0)
        close(m_descriptor);
}

NetStatus UdpSocket::send_to(const NetAddress& to, const void* bytes, int32_t byte_count)
{
    if (byte_count < 0)
        return NetStatus::failed;
    const sockaddr_in address = to_sockaddr(to);
    for (;;) {
        const ssize_t sent = sendto(m_descriptor, bytes, static_cast<size_t>(byte_count), MSG_NOSIGNAL,
                                    reinterpret_cast<const sockaddr*>(&address), sizeof address);
        // An empty datagram is valid and returns 0, so zero counts as sent.
        if (sent >= 0)
            return NetStatus::ok;
        if (errno != EINTR)
            return status_of_failed_send(errno);
    }
}

// Both parts go to the kernel in one message, which joins them.
NetStatus UdpSocket::send_parts_to(const NetAddress& to, std::span<const uint8_t> head, std::span<const uint8_t> body)
{
    sockaddr_in address = to_sockaddr(to);
    // iovec has no const form; sendmsg only reads through these pointers.
    iovec parts[2] = {{const_cast<uint8_t*>(head.data()), head.size()},
                      {const_cast<uint8_t*>(body.data()), body.size()}};
    msghdr message{};
    message.msg_name = &address;
    message.msg_namelen = sizeof address;
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    for (;;) {
        if (sendmsg(m_descriptor, &message, MSG_NOSIGNAL) >= 0)
            return NetStatus::ok;
        if (errno != EINTR)
            return status_of_failed_send(errno);
    }
}

ReceivedDatagram UdpSocket::receive_from(void* buffer, int32_t capacity)
{
    ReceivedDatagram result;
    // Cast to size_t, a negative capacity would become a huge length and let the kernel write past
    // the buffer.
    if (capacity < 0) {
        result.status = NetStatus::failed;
        return result;
    }
    sockaddr_in from{};
    socklen_t from_size = sizeof from;
    msghdr message{};
    iovec part{buffer, static_cast<size_t>(capacity)};
    message.msg_name = &from;
    message.msg_namelen = from_size;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    for (;;) {
        const ssize_t received = recvmsg(m_descriptor, &message, 0);
        if (received >= 0) {
            result.byte_count = static_cast<int32_t>(received);
            result.from = from_sockaddr(from);
            // The excess of a datagram larger than the buffer is discarded, not kept for the next
            // call: 1500 bytes received into 1200 give truncated with byte_count 1200.
            result.status = (message.msg_flags & MSG_TRUNC) ? NetStatus::truncated : NetStatus::ok;
            return result;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            result.status = NetStatus::would_block;
        else if (errno == ECONNREFUSED || errno == ECONNRESET)
            result.status = NetStatus::connection_reset;
        else
            result.status = NetStatus::failed;
        return result;
    }
}

bool UdpSocket::set_broadcast(bool on) { return set_int_option(m_descriptor, SOL_SOCKET, SO_BROADCAST, on ? 1 : 0); }

bool UdpSocket::set_receive_buffer_size(int32_t bytes)
{
    // True means the request was accepted, not that the size is exact: the kernel may round or cap
    // it.
    return bytes >= 0 && set_int_option(m_descriptor, SOL_SOCKET, SO_RCVBUF, bytes);
}

bool UdpSocket::set_send_buffer_size(int32_t bytes)
{
    return bytes >= 0 && set_int_option(m_descriptor, SOL_SOCKET, SO_SNDBUF, bytes);
}

}  // namespace zyn::platform
