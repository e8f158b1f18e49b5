#pragma once
// Where a server search sends its requests: the broadcast address of every
// local network for a search of the local network, and the host and port of
// an address text ("host" or "host:port") for the others.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/net_address.h"

namespace zyn::network {

constexpr int kServerSearchMaxInterfaces = 20;

struct LocalInterface {
    uint32_t ipv4 = 0;  // host order
    uint32_t mask = 0;
};

// The IPv4 addresses and masks of up to kServerSearchMaxInterfaces local
// interfaces that are up.
[[nodiscard]] std::vector<LocalInterface> list_local_interfaces();

// The broadcast address (address OR NOT mask) of each interface at the port;
// loopback interfaces (first byte 127) only when `loopback` is on.
[[nodiscard]] std::vector<platform::NetAddress> local_search_targets(const std::vector<LocalInterface>& interfaces,
                                                                     bool loopback, uint16_t port);

// "a.b.c.d", most significant byte first.
[[nodiscard]] std::string format_ipv4_address(uint32_t ipv4);

// An empty host is address 0 (any); otherwise the first IPv4 result of a
// name look-up, else the text as dotted decimal, else 0.
[[nodiscard]] platform::NetAddress resolve_host_address(const std::string& host, uint16_t port);

// Host and port of "host" or "host:port" (the default port without one or
// with a port that is not 1..65535).
void split_server_address(const std::string& text, uint16_t default_port, std::string& host, uint16_t& port);

}  // namespace zyn::network
