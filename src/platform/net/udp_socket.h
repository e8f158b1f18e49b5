#pragma once
// A POSIX UDP socket, non-blocking from the moment it is opened.

#include <memory>

#include "platform/net/datagram_socket.h"

namespace zyn::platform {

class UdpSocket final : public DatagramSocket {
public:
    // Bound to the address (ipv4 0 = every interface, port 0 = any free
    // port); null when the socket cannot be made, bound or made non-blocking.
    [[nodiscard]] static std::unique_ptr<UdpSocket> open(const NetAddress& bind_address);
    ~UdpSocket() override;
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    [[nodiscard]] NetStatus send_to(const NetAddress& to, const void* bytes, int32_t byte_count) override;
    [[nodiscard]] NetStatus send_parts_to(const NetAddress& to, std::span<const uint8_t> head,
                                          std::span<const uint8_t> body) override;
    [[nodiscard]] ReceivedDatagram receive_from(void* buffer, int32_t capacity) override;
    [[nodiscard]] NetAddress local_address() const override { return m_local; }

    // Socket options; each returns false when the system refuses it.
    [[nodiscard]] bool set_broadcast(bool on);
    [[nodiscard]] bool set_receive_buffer_size(int32_t bytes);
    [[nodiscard]] bool set_send_buffer_size(int32_t bytes);

private:
    UdpSocket(int descriptor, const NetAddress& local) : m_descriptor(descriptor), m_local(local) {}

    int m_descriptor = -1;
    NetAddress m_local;
};

}  // namespace zyn::platform
