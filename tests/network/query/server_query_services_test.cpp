// A server started through the network manager with its query switches on
// answers a server query on its query port and a plain HTTP request on its
// game port, both served by the manager's frame.

#include "network/query/server_query_services.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "config/application_settings.h"
#include "network/join/join_messages.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "platform/net/udp_socket.h"

namespace zyn::network {
namespace {

// The fixture points the global network settings at loopback with system-chosen ports and lets a
// NetworkManager start a server from them. One test leaves a UDP query and an HTTP request waiting
// and then runs a single frame, which has to answer both. The other takes the game port beforehand
// and checks that a failed start leaves no query services behind. The settings are shared by the
// whole program, so they are saved before the change and restored afterwards.
class ServerQueryServicesTest : public ::testing::Test {
protected:
    // The copy is taken in the initialiser list, before the body overwrites the settings.
    ServerQueryServicesTest() : saved(config::settings::network)
    {
        auto& network = config::settings::network;
        network.sServerAddress = "127.0.0.1";
        network.iServerPort = 0;
        network.bOGPServer = true;
        network.iOGPServerPort = 0;
        network.bHttpServerQueries = true;
    }
    ~ServerQueryServicesTest() override
    {
        // The threads stop before the settings are written back, so none of them can be reading
        // while they change.
        manager.stop_threads();
        config::settings::network = saved;
    }

    // Declared before the manager, so it is still alive when the manager is destroyed.
    config::settings::NetworkSettings saved;
    NetworkManager manager;
};

TEST_F(ServerQueryServicesTest, AStartedServerAnswersQueriesAndHttpThroughItsFrame)
{
    JoinProfile host;
    host.name = "Host";
    MissionDescription mission;
    ASSERT_TRUE(manager.start_server(core::NetworkMode::hosted_server, host, mission));
    ServerQueryServices* services = manager.query_services();
    ASSERT_NE(services, nullptr);
    ASSERT_NE(services->query_port(), 0);
    ASSERT_NE(services->stats_port(), 0);
    // TCP and UDP have separate port spaces, so both can use the same number.
    EXPECT_EQ(services->stats_port(), manager.session()->local_address().port) << "HTTP shares the game port";

    auto client = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_NE(client, nullptr);
    const uint8_t ping[] = {0xFF, 0xFF, 0xFF, 0xFF, 'O', 'G', 'P', 0, 3, 0, 0};
    ASSERT_EQ(client->send_to({platform::kLoopbackIpv4, services->query_port()}, ping, sizeof ping),
              platform::NetStatus::ok);

    const int tcp = socket(AF_INET, SOCK_STREAM, 0);
    // A receive that gets nothing gives up after five seconds instead of hanging the test.
    timeval limit{5, 0};
    setsockopt(tcp, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(services->stats_port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connection completes in the system's listen queue, so it succeeds although no frame has
    // run yet to accept it.
    ASSERT_EQ(connect(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_GT(send(tcp, "GET / HTTP/1.0\r\n\r\n", 18, 0), 0);

    // Both requests are already waiting, so this one frame must serve them; nothing else runs the
    // manager's frame.
    manager.tick_frame();

    uint8_t answer[64];
    const auto got = client->receive_from(answer, sizeof answer);
    ASSERT_EQ(got.status, platform::NetStatus::ok);
    // The magic takes 8 bytes and the header 3, as a ping's answer has no body.
    EXPECT_EQ(got.byte_count, 11);
    EXPECT_EQ(answer[10], 0x01) << "the answer flag";

    std::string reply;
    char buffer[4096];
    // Reads until the server closes the connection or the time limit passes, because the reply may
    // arrive in several pieces.
    for (ssize_t n = recv(tcp, buffer, sizeof buffer, 0); n > 0; n = recv(tcp, buffer, sizeof buffer, 0))
        reply.append(buffer, static_cast<size_t>(n));
    close(tcp);
    // A reverse search limited to position 0 only matches at the very start of the reply.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("<NumberOfActivePlayers>"), std::string::npos);
}

TEST_F(ServerQueryServicesTest, AServerOnABusyLoopbackPortDoesNotStartNorOpenItsQueryPorts)
{
    // The holder must stay open until the end of the test, as closing it would free the port.
    auto holder = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_NE(holder, nullptr);
    config::settings::network.iServerPort = holder->local_address().port;
    JoinProfile host;
    host.name = "Host";
    EXPECT_FALSE(manager.start_server(core::NetworkMode::hosted_server, host, MissionDescription{}));
    EXPECT_EQ(manager.query_services(), nullptr);
}

}  // namespace
}  // namespace zyn::network
