// A server search through a searching session over UDP on the loopback
// network: a listen server found by the loopback broadcast and by its
// address answers with its description, a server asked twice is listed
// once, and a search whose server is silent ends with nothing listed.

#include "network/query/network_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "network/session/network_session.h"
#include "network/session_world.h"
#include "platform/net/udp_socket.h"
#include "platform/clock/clock.h"

namespace zyn::network {
namespace {

constexpr int32_t kNetworkSearchFrames = 3000;
constexpr int32_t kNetworkSearchFramePauseMs = 2;
constexpr uint32_t kNetworkSearchLoopbackMask = 0xFF000000u;

std::unique_ptr<platform::DatagramSocket> network_search_socket(uint32_t ipv4)
{
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open(platform::NetAddress{ipv4, 0});
    if (socket)
        (void)socket->set_broadcast(true);
    return socket;
}

class NetworkSearchTest : public ::testing::Test {
protected:
    // A listen server on every interface (a broadcast reaches only such a
    // socket), on a port of the system's choosing.
    void start_server()
    {
        SessionSettings settings = SessionWorld::settings(core::NetworkMode::hosted_server);
        settings.description.name = "Eastford skirmish";
        settings.description.module_name = "Sample";
        server = std::make_unique<NetworkSession>(settings, nullptr);
        ASSERT_TRUE(server->start_server(network_search_socket(0), SessionWorld::profile("Host"),
                                         SessionWorld::mission(), SessionThreads::network));
        port = server->local_address().port;
    }
    [[nodiscard]] ServerSearchOptions options() const
    {
        ServerSearchOptions options;
        options.max_in_flight = 4;
        options.default_port = port;
        options.loopback = true;
        options.interfaces = {LocalInterface{platform::kLoopbackIpv4, kNetworkSearchLoopbackMask}};
        return options;
    }
    // Frames of the server and the search, as the program's tick runs them,
    // until the search has closed (at most kNetworkSearchFrames).
    bool run_search(ServerSearchKind kind, const ServerSearchOptions& search_options)
    {
        if (!search.start(kind, search_options, SessionWorld::settings(core::NetworkMode::client),
                          network_search_socket(platform::kLoopbackIpv4), nullptr))
            return false;
        for (int32_t frame = 0; frame < kNetworkSearchFrames && search.running(); ++frame) {
            if (server)
                server->run_frame();
            search.tick_frame();
            search.send_frame();
            platform::sleep_milliseconds(kNetworkSearchFramePauseMs);
        }
        return !search.running();
    }
    void TearDown() override
    {
        search.end();
        if (server)
            server->stop(0.0);
    }

    FixtureSites sites;
    std::unique_ptr<NetworkSession> server;
    uint16_t port = 0;
    NetworkSearch search;
};

TEST_F(NetworkSearchTest, TheLoopbackBroadcastFindsAListenServerWithItsDescription)
{
    start_server();
    ASSERT_TRUE(run_search(ServerSearchKind::local_network, options()));
    const std::vector<ServerEntry> servers = search.servers();
    ASSERT_EQ(servers.size(), 1u);
    const ServerEntry& found = servers.front();
    EXPECT_EQ(found.address, "127.0.0.1");
    EXPECT_EQ(found.port, port);
    EXPECT_EQ(found.server_name, "Eastford skirmish");
    EXPECT_EQ(found.module_name, "Sample");
    EXPECT_EQ(found.player_count, 1) << "the host";
    EXPECT_EQ(found.max_players, kWorldPlayerLimit);
    EXPECT_EQ(found.scene_id, SessionWorld::mission().site);
    EXPECT_EQ(found.mission_template_id, SessionWorld::mission().mission_template);
    EXPECT_GE(found.ping, 0);
}

TEST_F(NetworkSearchTest, AServerAskedTwiceByAddressIsListedOnce)
{
    start_server();
    ServerSearchOptions search_options = options();
    search_options.addresses = {"127.0.0.1:" + std::to_string(port), "127.0.0.1"};
    ASSERT_TRUE(run_search(ServerSearchKind::favourites, search_options));
    const std::vector<ServerEntry> servers = search.servers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers.front().port, port);
    EXPECT_EQ(search.total(), 2);
}

TEST_F(NetworkSearchTest, ASilentAddressEndsTheSearchWithNothingListed)
{
    // A port nobody answers on: the request's slot times out and the search ends.
    std::unique_ptr<platform::DatagramSocket> silent = network_search_socket(platform::kLoopbackIpv4);
    ASSERT_NE(silent, nullptr);
    ServerSearchOptions search_options = options();
    search_options.addresses = {"127.0.0.1:" + std::to_string(silent->local_address().port)};
    ASSERT_TRUE(run_search(ServerSearchKind::one, search_options));
    EXPECT_TRUE(search.servers().empty());
}

}  // namespace
}  // namespace zyn::network
