#pragma once
// An IPv4 address and port, in place of the original platform's socket
// address. The address is kept in host order (127.0.0.1 is 0x7F000001), so
// its first byte, the one written first in dotted text, is ipv4 >> 24.

#include <cstdint>

namespace zyn::platform {

struct NetAddress {
    uint32_t ipv4 = 0;  // host order; 0 = any
    uint16_t port = 0;  // 0 = any (bind picks one)

    [[nodiscard]] uint8_t first_byte() const { return static_cast<uint8_t>(ipv4 >> 24); }
    bool operator==(const NetAddress&) const = default;
};

constexpr uint32_t kLoopbackIpv4 = 0x7F000001;
constexpr uint32_t kBroadcastIpv4 = 0xFFFFFFFF;

// "a.b.c.d", each part 0..255; false (address unchanged) otherwise.
[[nodiscard]] bool parse_ipv4(const char* text, uint32_t& ipv4);

// "a.b.c.d:port" into a buffer of at least kNetAddressTextSize bytes.
constexpr int kNetAddressTextSize = 22;
void format_net_address(const NetAddress& address, char* text);

}  // namespace zyn::platform
