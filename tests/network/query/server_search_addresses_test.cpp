// Where a server search sends its requests: the local networks' broadcast
// addresses (loopback only on request) and the host and port of an address.

#include "network/query/server_search_addresses.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::network {
namespace {

// Checks the address arithmetic of a server search against hand-worked values. Interfaces and
// their masks go in and broadcast targets come out; then an address text is split into host and
// port. IPv4 addresses are plain 32-bit numbers with the first octet highest, so 0xC0A80117 is
// 192.168.1.23.
TEST(ServerSearchAddressesTest, ALocalSearchAsksEachNetworksBroadcastAndSkipsLoopbackUnlessAsked)
{
    const std::vector<LocalInterface> interfaces = {
        {0x7F000001, 0xFF000000},  // 127.0.0.1/8
        {0xC0A80117, 0xFFFFFF00},  // 192.168.1.23/24
        {0x0A010203, 0xFFFF0000},  // 10.1.2.3/16
    };
    const auto plain = local_search_targets(interfaces, false, 7240);
    ASSERT_EQ(plain.size(), 2u);
    // Each target sets all the bits outside the mask: 0xC0A80117 | 0x000000FF is 0xC0A801FF, or
    // 192.168.1.255.
    EXPECT_EQ(format_ipv4_address(plain[0].ipv4), "192.168.1.255");
    EXPECT_EQ(plain[0].port, 7240);
    EXPECT_EQ(format_ipv4_address(plain[1].ipv4), "10.1.255.255");
    const auto with_loopback = local_search_targets(interfaces, true, 7240);
    ASSERT_EQ(with_loopback.size(), 3u);
    EXPECT_EQ(format_ipv4_address(with_loopback[0].ipv4), "127.255.255.255");
}

TEST(ServerSearchAddressesTest, TheMachinesOwnInterfacesIncludeTheLoopback)
{
    bool loopback = false;
    for (const LocalInterface& item : list_local_interfaces())
        loopback = loopback || item.ipv4 == platform::kLoopbackIpv4;
    EXPECT_TRUE(loopback);
}

TEST(ServerSearchAddressesTest, AnAddressTextGivesItsHostAndPort)
{
    struct Case {
        const char* text;
        const char* host;
        uint16_t port;
    };
    // Ports 0 and 65536 lie just outside the usable range; they, trailing letters and an empty
    // port all fall back to 7240, with the host still cut at the colon.
    const Case cases[] = {
        {"10.0.0.1:7300", "10.0.0.1", 7300},
        {"keep.example", "keep.example", 7240},
        {"h:0", "h", 7240},
        {"h:65536", "h", 7240},
        {"h:7x", "h", 7240},
        {"h:", "h", 7240},
    };
    for (const Case& c : cases) {
        std::string host;
        // Starts at 0, which no case expects, so a port left unwritten fails.
        uint16_t port = 0;
        split_server_address(c.text, 7240, host, port);
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
    EXPECT_EQ(resolve_host_address("127.0.0.1", 5).ipv4, platform::kLoopbackIpv4);
    EXPECT_EQ(resolve_host_address("", 5).ipv4, 0u);
}

}  // namespace
}  // namespace zyn::network
