/*
 * Turns the system's interfaces and address texts into IPv4 addresses and ports. Addresses are
 * converted from network to host order where the system calls hand them over, so the shifts and
 * masks here work on plain numbers. Failures raise no error: an empty list, address 0 or the
 * default port stands for them.
 */
#include "network/query/server_search_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

namespace zyn::network {
namespace {

constexpr uint8_t kServerSearchLoopbackByte = 127;

}  // namespace

std::vector<LocalInterface> list_local_interfaces()
{
    std::vector<LocalInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return out;
    for (const ifaddrs* item = list; item && out.size() < kServerSearchMaxInterfaces; item = item->ifa_next) {
        // An entry may come without an address, and the cast below holds only for AF_INET, so both
        // are checked first.
        if (!item->ifa_addr || item->ifa_addr->sa_family != AF_INET || !item->ifa_netmask ||
            (item->ifa_flags & IFF_UP) == 0)
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(item->ifa_addr);
        const auto* mask = reinterpret_cast<const sockaddr_in*>(item->ifa_netmask);
        out.push_back({ntohl(address->sin_addr.s_addr), ntohl(mask->sin_addr.s_addr)});
    }
    // The entries belong to the system's list; the values were copied out, so it can go.
    freeifaddrs(list);
    return out;
}

std::vector<platform::NetAddress> local_search_targets(const std::vector<LocalInterface>& interfaces, bool loopback,
                                                       uint16_t port)
{
    std::vector<platform::NetAddress> out;
    for (const LocalInterface& item : interfaces) {
        if (out.size() >= kServerSearchMaxInterfaces)
            break;
        if (!loopback && (item.ipv4 >> 24) == kServerSearchLoopbackByte)
            continue;
        // Setting all host bits gives the broadcast address: 0x0A000105 with mask 0xFFFFFF00
        // becomes 0x0A0001FF.
        out.push_back({item.ipv4 | ~item.mask, port});
    }
    return out;
}

std::string format_ipv4_address(uint32_t ipv4)
{
    // Four numbers of up to three digits, three dots and the end mark make exactly 16.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ipv4 >> 24, (ipv4 >> 16) & 0xFF, (ipv4 >> 8) & 0xFF, ipv4 & 0xFF);
    return text;
}

platform::NetAddress resolve_host_address(const std::string& host, uint16_t port)
{
    if (host.empty())
        return {0, port};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
        // Read before the list is freed; the AF_INET hint makes the first result a sockaddr_in.
        const uint32_t ipv4 = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
        freeaddrinfo(found);
        return {ipv4, port};
    }
    uint32_t ipv4 = 0;
    (void)platform::parse_ipv4(host.c_str(), ipv4);
    return {ipv4, port};
}

void split_server_address(const std::string& text, uint16_t default_port, std::string& host, uint16_t& port)
{
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = default_port;
    if (colon == std::string::npos)
        return;
    const std::string digits = text.substr(colon + 1);
    // std::stoul throws on empty text or on a number too large for it, so only one to five digits
    // get that far. "70000" passes here and is refused by the range check below, which leaves the
    // default port.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return;
    const unsigned long value = std::stoul(digits);
    if (value >= 1 && value <= 65535)
        port = static_cast<uint16_t>(value);
}

}  // namespace zyn::network
