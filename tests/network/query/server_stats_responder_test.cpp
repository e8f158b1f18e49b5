// The XML state document on the game port: the exact reply a socket on
// 127.0.0.1 reads, a module's own answer, and ten slots under a flood of
// connections.

#include "network/query/server_stats_responder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::network {
namespace {

// A blocking client socket connected to the loopback port.
int stats_connect(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit{5, 0};  // a safety net against a hang, not a measure
    // Bounds the blocking reads in stats_read_waiting: if the server never ends its sending, recv
    // gives up after five seconds and the test fails instead of hanging.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The kernel completes a connection to a listening socket before the server accepts it, so a
    // test can connect here and only then call poll on the same thread.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Everything the server sent up to its end of sending; empty when nothing
// waits now.
std::string stats_read_waiting(int fd)
{
    std::string out;
    char buffer[4096];
    // Only the first read refuses to wait, so a client that has not been served gives an empty
    // string at once. Once bytes have come, the later reads block until recv returns 0 at the end
    // of sending, or an error.
    ssize_t got = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    while (got > 0) {
        out.append(buffer, static_cast<size_t>(got));
        got = recv(fd, buffer, sizeof buffer, 0);
    }
    return out;
}

// The values exercise the writer: an ampersand to escape, a negative setting, and 3000000000,
// which does not fit in 32 signed bits. The flags not set here are expected as "No".
ServerStats stats_fixture()
{
    ServerStats stats;
    stats.name = "Hall & Keep";
    stats.module_name = "Sample";
    stats.multiplayer_version = 1170;
    stats.module_version = 1012;
    stats.map_id = 4;
    stats.map_name = "Ruins";
    stats.map_type_id = 2;
    stats.map_type_name = "Siege";
    stats.active_players = 3;
    stats.max_players = 32;
    stats.has_password = true;
    stats.module_settings = {1, -5, 3000000000LL};
    return stats;
}

TEST(ServerStatsResponderTest, ASocketReadsTheExactHttpReplyWithTheStateDocument)
{
    // The first callback is where a module may give its own answer; with none, the reply is built
    // from the stats.
    ServerStatsResponder responder({nullptr, [] { return stats_fixture(); }});
    // Port 0 lets the system pick a free port, which responder.port() then reports, so parallel
    // runs do not collide.
    ASSERT_TRUE(responder.start({platform::kLoopbackIpv4, 0}));
    const int client = stats_connect(responder.port());
    ASSERT_GE(client, 0);
    const char request[] = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
    // The size less one leaves out the string's terminating zero.
    ASSERT_EQ(send(client, request, sizeof request - 1, 0), static_cast<ssize_t>(sizeof request - 1));
    // The argument is the time in seconds. This one poll both accepts the waiting client and sends
    // its reply.
    responder.poll(10.0);

    const std::string document = "<ServerStats>\n"
                                 "    <Name>Hall &amp; Keep</Name>\n"
                                 "    <ModuleName>Sample</ModuleName>\n"
                                 "    <MultiplayerVersionNo>1170</MultiplayerVersionNo>\n"
                                 "    <ModuleVersionNo>1012</ModuleVersionNo>\n"
                                 "    <MapID>4</MapID>\n"
                                 "    <MapName>Ruins</MapName>\n"
                                 "    <MapTypeID>2</MapTypeID>\n"
                                 "    <MapTypeName>Siege</MapTypeName>\n"
                                 "    <NumberOfActivePlayers>3</NumberOfActivePlayers>\n"
                                 "    <MaxNumberOfPlayers>32</MaxNumberOfPlayers>\n"
                                 "    <HasPassword>Yes</HasPassword>\n"
                                 "    <IsDedicated>No</IsDedicated>\n"
                                 "    <HasSteamAntiCheat>No</HasSteamAntiCheat>\n"
                                 "    <ZYN>5.1136.0</ZYN>\n"
                                 "    <ModuleSetting0>1</ModuleSetting0>\n"
                                 "    <ModuleSetting1>-5</ModuleSetting1>\n"
                                 "    <ModuleSetting2>3000000000</ModuleSetting2>\n"
                                 "</ServerStats>\n";
    // Content-Length counts the document alone, after escaping, without the headers or the blank
    // line.
    const std::string expected = "HTTP/1.1 200 OK\r\nVersion: HTTP/1.1\r\nContent-Type: text/xml; "
                                 "charset=utf-8\r\nContent-Length: " +
                                 std::to_string(document.size()) + "\r\n\r\n" + document;
    EXPECT_EQ(stats_read_waiting(client), expected);
    close(client);
    // Two seconds on, because a poll within a second of the last one does nothing.
    responder.poll(12.0);
    EXPECT_EQ(responder.open_connections(), 0) << "a closed client frees its slot";
}

TEST(ServerStatsResponderTest, AModulesOwnAnswerIsSentWithoutAnyHeader)
{
    // Returning true makes the text the whole reply, with no HTTP header and no stats document. No
    // socket is needed, as build_answer is called directly.
    ServerStatsResponder responder({[](std::string& answer) {
                                        answer = "custom|3";
                                        return true;
                                    },
                                    [] { return stats_fixture(); }});
    EXPECT_EQ(responder.build_answer(), "custom|3");
}

TEST(ServerStatsResponderTest, TenSlotsServeAFloodAndTheRestWaitForAFreeSlot)
{
    ServerStatsResponder responder({nullptr, [] { return stats_fixture(); }});
    ASSERT_TRUE(responder.start({platform::kLoopbackIpv4, 0}));
    std::vector<int> clients;
    // All fifteen connect before the first poll; those without a slot stay in the kernel's queue
    // of unaccepted connections.
    for (int i = 0; i < 15; ++i) {
        clients.push_back(stats_connect(responder.port()));
        ASSERT_GE(clients.back(), 0);
    }
    responder.poll(100.0);
    EXPECT_EQ(responder.open_connections(), kServerStatsSlots);
    std::vector<int> answered, waiting;
    // Sorts the clients by whether a reply has reached them, so the test does not assume which ten
    // were served.
    for (int fd : clients)
        (stats_read_waiting(fd).empty() ? waiting : answered).push_back(fd);
    EXPECT_EQ(answered.size(), 10u);
    ASSERT_EQ(waiting.size(), 5u);

    // Closing the client's end does not free a slot by itself; the responder notices at a later
    // working poll.
    for (int fd : answered)
        close(fd);
    responder.poll(100.5);  // within the second: nothing happens
    EXPECT_EQ(responder.open_connections(), kServerStatsSlots);
    // This poll tries to accept while all ten slots are still taken, and frees them afterwards. So
    // no connection is open, yet the five waiting clients have still received nothing.
    responder.poll(101.5);  // frees the closed ones after this poll's accepts
    EXPECT_EQ(responder.open_connections(), 0);
    for (int fd : waiting)
        EXPECT_TRUE(stats_read_waiting(fd).empty());
    // The slots are free from the start of this poll, so it accepts and answers all five.
    responder.poll(103.0);
    for (int fd : waiting) {
        EXPECT_NE(stats_read_waiting(fd).find("<ServerStats>"), std::string::npos);
        close(fd);
    }
}

TEST(ServerStatsResponderTest, AClientThatKeepsItsConnectionOpenIsClosedAtTheNextPoll)
{
    // The stats callback can be null here because the module's answer is always taken.
    ServerStatsResponder responder({[](std::string& answer) {
                                        answer = "x";
                                        return true;
                                    },
                                    nullptr});
    ASSERT_TRUE(responder.start({platform::kLoopbackIpv4, 0}));
    const int client = stats_connect(responder.port());
    ASSERT_GE(client, 0);
    // A first poll at time 0 must work too: the one-second spacing counts from an earlier poll,
    // and there is none.
    responder.poll(0.0);
    EXPECT_EQ(responder.open_connections(), 1);
    EXPECT_EQ(stats_read_waiting(client), "x");
    // The client has not closed its end, so the slot is freed by the responder's own doing and a
    // lingering client cannot hold it.
    responder.poll(2.0);
    EXPECT_EQ(responder.open_connections(), 0);
    close(client);
}

}  // namespace
}  // namespace zyn::network
