// A server search asks each listed, broadcast or stored server once, never
// with more requests in flight than its bound, ends with the master's error
// when the master does not answer, and stops when told.

#include "network/query/server_search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zyn::network {
namespace {

// Answers one request at each poll (none when `answers` is off).
class CountingRequester final : public ServerInfoRequester {
public:
    void request_info(const platform::NetAddress& address) override
    {
        asked.push_back(address);
        ++in_flight;
        // Taken straight after the increment; poll only lowers the count, so no peak is missed.
        most_in_flight = std::max(most_in_flight, in_flight.load());
    }
    int32_t requests_in_flight() override { return in_flight; }
    void poll() override
    {
        // The check for requests in flight keeps a poll with nothing outstanding from driving the
        // count below zero.
        if (answers && in_flight > 0)
            --in_flight;
    }

    std::vector<platform::NetAddress> asked;
    // Atomic because the stop test reads it on its own thread while run raises it on another. The
    // plain members beside it may be read only once run has returned or its thread is joined.
    std::atomic<int32_t> in_flight{0};
    int32_t most_in_flight = 0;
    bool answers = true;
};

// The lambda stands in for the HTTP fetch and keeps its own copy of the reply, so the client can
// outlive the string passed here.
MasterServerClient search_master(const std::string& reply)
{
    return MasterServerClient("http://m/", false, 0, [reply](const std::string&, std::string& out) {
        out = reply;
        // The comparison is by text, since reply is a std::string. The error text comes with a
        // nonzero result, every other reply with 0.
        return reply == kMasterServerError ? 7 : 0;
    });
}

TEST(ServerSearchTest, AHundredListedServersAreAskedWithAtMostTheBoundInFlight)
{
    std::string list;
    for (int i = 1; i <= 100; ++i)
        list += "10.0.0." + std::to_string(i) + ":7300|";
    const MasterServerClient master = search_master(list);
    CountingRequester requester;
    ServerSearch search(requester, &master);
    ServerSearchOptions options;
    options.max_in_flight = 4;
    search.run(ServerSearchKind::master_server, options);
    EXPECT_EQ(requester.asked.size(), 100u);
    // Exactly 4, not merely at most 4: the search has to fill its bound as well as keep to it.
    // Each poll frees one request, which makes room for one more.
    EXPECT_EQ(requester.most_in_flight, 4);
    EXPECT_EQ(search.total(), 100);
    // The state stays at asking_servers after the last answer; done() is what tells that the
    // search has ended.
    EXPECT_EQ(search.state(), ServerListState::asking_servers);
    EXPECT_TRUE(search.done());
}

TEST(ServerSearchTest, TheMastersListDecidesWhatIsAsked)
{
    struct Case {
        const char* reply;
        std::vector<platform::NetAddress> asked;
        int32_t error;
    };
    // A reply without any address is an empty list, not an error. An entry without a port is asked
    // at 7240, the default of untouched options. Only the master's error text sets an error and
    // takes the state back to idle.
    const Case cases[] = {
        {"x", {}, 0},
        {"10.0.0.1:7300|127.0.0.1", {{0x0A000001, 7300}, {platform::kLoopbackIpv4, 7240}}, 0},
        {kMasterServerError, {}, kServerSearchMasterFailed},
    };
    for (const Case& c : cases) {
        const MasterServerClient master = search_master(c.reply);
        CountingRequester requester;
        ServerSearch search(requester, &master);
        search.run(ServerSearchKind::master_server, ServerSearchOptions{});
        EXPECT_EQ(requester.asked, c.asked) << c.reply;
        EXPECT_EQ(search.error(), c.error) << c.reply;
        if (c.error != 0) {
            EXPECT_EQ(search.state(), ServerListState::idle);
        }
    }
}

TEST(ServerSearchTest, ALocalSearchBroadcastsOnEachNetworkAndOnLoopbackOnlyWhenAsked)
{
    for (const bool loopback : {false, true}) {
        CountingRequester requester;
        ServerSearch search(requester, nullptr);
        ServerSearchOptions options;
        options.loopback = loopback;
        options.default_port = 7555;
        options.interfaces = {{platform::kLoopbackIpv4, 0xFF000000}, {0xC0A80117, 0xFFFFFF00}};
        search.run(ServerSearchKind::local_network, options);
        std::vector<platform::NetAddress> expected;
        if (loopback)
            expected.push_back({0x7FFFFFFF, 7555});
        expected.push_back({0xC0A801FF, 7555});
        EXPECT_EQ(requester.asked, expected) << loopback;
        EXPECT_EQ(search.state(), ServerListState::local_search);
    }
}

TEST(ServerSearchTest, StoredAddressesAreAskedAtTheirPortsAndAStoppedSearchEnds)
{
    CountingRequester requester;
    requester.answers = false;  // nothing ever answers
    ServerSearch search(requester, nullptr);
    ServerSearchOptions options;
    // Two places for three addresses, and no answer to free one: the third can never be sent, so
    // run ends only through stop().
    options.max_in_flight = 2;
    options.addresses = {"127.0.0.1:7301", "127.0.0.1", "127.0.0.1:7302"};
    std::thread runner([&] { search.run(ServerSearchKind::favourites, options); });
    // Stopping before both requests are out could leave fewer than two in the list and make the
    // expectation depend on thread timing.
    while (requester.in_flight < 2)
        std::this_thread::yield();
    search.stop();
    // The join must come before asked is read, as the vector has no lock of its own.
    runner.join();
    EXPECT_TRUE(search.done());
    const std::vector<platform::NetAddress> expected = {{platform::kLoopbackIpv4, 7301},
                                                        {platform::kLoopbackIpv4, 7240}};
    EXPECT_EQ(requester.asked, expected) << "the third waits for a free request and is never sent";
}

}  // namespace
}  // namespace zyn::network
