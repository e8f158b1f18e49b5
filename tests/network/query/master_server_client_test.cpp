// The master-server exchanges against a fake master server on 127.0.0.1,
// through the real libcurl client: the list and its bounds, registration
// and its renewal, bans retried and dropped while the master is down, and
// leaving it.

#include "network/query/master_server_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/query/fake_master_server.h"
#include "platform/http/http_client.h"

namespace zyn::network {
namespace {

// The members are built in the order master, http, client. The client needs the master's port for
// its URL, and its callback goes through http, so both must exist before it and outlive it.
class MasterServerClientTest : public ::testing::Test {
protected:
    MasterServerClientTest()
        : http(platform::HttpClientOptions{"", 5000, 10000})
        , client(master.base_url(), false, 1,
                 [this](const std::string& url, std::string& reply) { return http.get(url, reply); })
    {
    }

    FakeMasterServer master;
    platform::HttpClient http;
    MasterServerClient client;
};

TEST_F(MasterServerClientTest, TheListNamesHostsWithAndWithoutPorts)
{
    // Only the first two entries survive. "bad:port" has no number, ":7" has no host, and the
    // ports 0 and 70000 lie outside 1 to 65535. An entry without a port gets the 7240 passed to
    // list.
    master.set_reply("list", "10.0.0.1:7300|keep.example|bad:port|:7|10.0.0.2:0|10.0.0.3:70000");
    std::vector<ListedServer> servers;
    ASSERT_TRUE(client.list(servers, 7240));
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].host, "10.0.0.1");
    EXPECT_EQ(servers[0].port, 7300);
    EXPECT_EQ(servers[1].host, "keep.example");
    EXPECT_EQ(servers[1].port, 7240);
    EXPECT_EQ(master.paths(), std::vector<std::string>{"/ms/handlerservers.ashx?type=list"});
}

TEST_F(MasterServerClientTest, AListOfOneShortPieceListsNothingAndAHugeListIsBounded)
{
    // A lone one-character piece is not taken as a host, yet the call still succeeds with an empty
    // list.
    master.set_reply("list", "x");
    std::vector<ListedServer> servers;
    ASSERT_TRUE(client.list(servers, 7240));
    EXPECT_TRUE(servers.empty());

    std::string many;
    // This gives a hundred names more than the bound, and the list must stop at the bound without
    // failing.
    for (size_t i = 0; i < kMasterServerMaxListed + 100; ++i)
        many += "h" + std::to_string(i) + "|";
    master.set_reply("list", many);
    ASSERT_TRUE(client.list(servers, 7240));
    EXPECT_EQ(servers.size(), kMasterServerMaxListed);
}

TEST_F(MasterServerClientTest, AReplyLongerThanTheBoundFailsInsteadOfGrowing)
{
    master.set_reply("list", std::string(500, 'a') + "|b");
    // The last option limits a reply to 100 bytes, and the list above has 502. The request then
    // fails as a whole, with no partial text left in the reply.
    const platform::HttpClient small(platform::HttpClientOptions{"", 5000, 10000, 100});
    std::string reply;
    EXPECT_EQ(small.get(master.base_url() + "handlerservers.ashx?type=list", reply),
              platform::HttpClient::kReplyTooLong);
    EXPECT_TRUE(reply.empty());
    // The callback holds a reference to small, which must live as long as the client.
    const MasterServerClient bounded(master.base_url(), false, 0, [&small](const std::string& url, std::string& out) {
        return small.get(url, out);
    });
    std::vector<ListedServer> servers;
    EXPECT_FALSE(bounded.list(servers, 7240));
}

TEST_F(MasterServerClientTest, AMasterThatDoesNotAnswerFailsTheListAfterThreeRequestsWithRetries)
{
    master.set_down(true);
    // The old entry shows that list clears its output even when it fails, so a caller is not left
    // with servers from an earlier call.
    std::vector<ListedServer> servers = {{"stale", 1}};
    EXPECT_FALSE(client.list(servers, 7240));
    EXPECT_TRUE(servers.empty());
    // Each of the three requests is tried once and retried once, 3 * 2 = 6, and the fake master
    // counts them although it answers none.
    EXPECT_EQ(master.paths().size(), 6u) << "three requests of one try and one retry each";
}

TEST_F(MasterServerClientTest, PingAndRemoveCarryThePortUnlessItIsTheDefault)
{
    // An empty game type and the port 7240 are both left out of the request, so the second ping
    // carries nothing but its type.
    ASSERT_TRUE(client.ping("fyx", 7300));
    ASSERT_TRUE(client.ping("", 7240));
    ASSERT_TRUE(client.remove(7240));
    ASSERT_TRUE(client.remove(7301));
    ASSERT_TRUE(client.add_ban({123456789012ULL, true}));
    ASSERT_TRUE(client.add_ban({5, false}));
    const std::vector<std::string> expected = {
        "/ms/handlerservers.ashx?type=ping&gametype=fyx&port=7300",
        "/ms/handlerservers.ashx?type=ping",
        "/ms/handlerservers.ashx?type=remove",
        "/ms/handlerservers.ashx?type=remove&port=7301",
        "/ms/handlerservers.ashx?type=addban&key=123456789012&temp=1",
        "/ms/handlerservers.ashx?type=addban&key=5&temp=0",
    };
    EXPECT_EQ(master.paths(), expected);
}

TEST_F(MasterServerClientTest, TheAnnouncerRegistersEveryFiveMinutesAndLeavesWhenItStops)
{
    MasterServerAnnouncer announcer(client);
    // The caller passes the time in seconds, so five minutes go by without waiting. The
    // registration at 10 still holds at 200, and at 311, 301 seconds later, it is renewed.
    announcer.step(10.0, true, {}, 7300, "");
    EXPECT_TRUE(announcer.registered());
    announcer.step(200.0, true, {}, 7300, "");
    EXPECT_EQ(master.paths().size(), 1u) << "within five minutes nothing is sent";
    announcer.step(311.0, true, {}, 7300, "");
    EXPECT_EQ(master.paths().size(), 2u);
    announcer.step(312.0, false, {}, 7300, "");
    EXPECT_FALSE(announcer.registered());
    // The step at 312 already sent the remove and cleared the registration, so this one has
    // nothing left to take back.
    announcer.step(313.0, false, {}, 7300, "");
    const auto paths = master.paths();
    ASSERT_EQ(paths.size(), 3u) << "an unregistered server sends no remove";
    EXPECT_EQ(paths[2], "/ms/handlerservers.ashx?type=remove&port=7300");
}

TEST_F(MasterServerClientTest, BansAreRetriedWhileTheMasterIsDownAndDroppedAfterTenFailures)
{
    // Without retries each try leaves exactly one path. The fixture's client would leave two for
    // each failed request and blur the count of ten.
    const MasterServerClient no_retries(master.base_url(), false, 0,
                                        [this](const std::string& url, std::string& reply) {
                                            return http.get(url, reply);
                                        });
    MasterServerAnnouncer announcer(no_retries);
    master.set_down(true);
    // Ten failures of the first ban end the ban work for this step, so the second is not tried.
    // The ping still goes out, which makes 10 + 1 = 11 requests.
    announcer.step(10.0, true, {{1, true}, {2, false}}, 7240, "");
    auto paths = master.paths();
    ASSERT_EQ(paths.size(), 11u) << "ten tries of the first ban, none of the second, then the ping";
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(paths[static_cast<size_t>(i)], "/ms/handlerservers.ashx?type=addban&key=1&temp=1");
    EXPECT_FALSE(announcer.registered());

    master.set_down(false);
    master.clear_paths();
    // Only ban 3 and the ping arrive, so both earlier bans are gone, including the one that was
    // never tried.
    announcer.step(20.0, true, {{3, false}}, 7240, "");
    paths = master.paths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], "/ms/handlerservers.ashx?type=addban&key=3&temp=0");
    EXPECT_TRUE(announcer.registered());
}

TEST_F(MasterServerClientTest, AFailedRegistrationIsAskedAgainAfterTenSecondsNotEveryRound)
{
    const MasterServerClient no_retries(master.base_url(), false, 0,
                                        [this](const std::string& url, std::string& reply) {
                                            return http.get(url, reply);
                                        });
    MasterServerAnnouncer announcer(no_retries);
    // The fake master sends this with status 200, so it is the text of the reply that refuses the
    // registration.
    master.set_reply("ping", "ERROR");
    announcer.step(10.0, true, {}, 7300, "");
    EXPECT_FALSE(announcer.registered());
    // These rounds come 0.1, 5 and 9.9 seconds after the failure at 10.0. The one at 20.0 is
    // exactly ten seconds later and already asks again.
    for (const double round : {10.1, 15.0, 19.9})
        announcer.step(round, true, {}, 7300, "");
    EXPECT_EQ(master.paths().size(), 1u) << "the rounds before ten seconds ask nothing";
    master.set_reply("ping", "OK");
    announcer.step(20.0, true, {}, 7300, "");
    EXPECT_EQ(master.paths().size(), 2u);
    EXPECT_TRUE(announcer.registered());
}

TEST(MasterServerUrlTest, ASecureConnectionAsksOverHttps)
{
    // Building a URL makes no request, so the null callback is never called. The secure flag
    // replaces the http scheme of the base URL.
    const MasterServerClient secure("http://master.example/", true, 0, nullptr);
    EXPECT_EQ(secure.request_url("list", ""), "https://master.example/handlerservers.ashx?type=list");
    platform::HttpClient http(platform::HttpClientOptions{});
    std::string reply;
    // libcurl can read file URLs itself, so the client has to refuse the scheme before a local
    // file is returned as a reply.
    EXPECT_EQ(http.get("file:///etc/passwd", reply), platform::HttpClient::kRefusedScheme);
}

}  // namespace
}  // namespace zyn::network
