// The announce thread beside a server the network manager started, against
// a fake master server on 127.0.0.1: it registers while the announce switch
// is on (and only then), reports the session's bans, and leaves the master
// server when the switch goes off or the server stops.

#include "network/query/master_server_announce_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/application_settings.h"
#include "network/join/join_messages.h"
#include "network/network_manager.h"
#include "network/query/fake_master_server.h"
#include "network/session/network_session.h"
#include "platform/clock/clock.h"

namespace zyn::network {
namespace {

constexpr int32_t kAnnounceWaitRounds = 1000;  // of 10 ms: a generous bound for a loaded machine
constexpr int32_t kAnnounceWaitMs = 10;

// The settings are global, so the fixture copies them in its initialiser list before the body
// changes them, and writes them back at the end. The manager is built before that body runs, so
// only what it reads from the settings later, from start_server on, sees the test's values.
class MasterServerAnnounceThreadTest : public ::testing::Test {
protected:
    MasterServerAnnounceThreadTest() : m_network(config::settings::network), m_http(config::settings::http)
    {
        config::settings::network.sServerAddress = "127.0.0.1";
        // Port 0 asks the system for a free port, which port_text reads back from the session.
        config::settings::network.iServerPort = 0;
        // Without retries one exchange leaves one path at the master, which keeps the counts of
        // paths exact.
        config::settings::http.iMaxNumRetries = 0;
        config::settings::network.sMasterServerUrl = master.base_url().c_str();
    }
    ~MasterServerAnnounceThreadTest() override
    {
        // The threads stop before the settings are restored, so the announce thread does not run
        // while they are written. The fake master is still alive then and can take the final
        // remove request.
        manager.stop_threads();
        manager.set_announce_switch(false);
        config::settings::network = m_network;
        config::settings::http = m_http;
    }

    bool start_server()
    {
        JoinProfile host;
        host.name = "Host";
        return manager.start_server(core::NetworkMode::hosted_server, host, MissionDescription{});
    }
    // Needs a started server, because the port is known only from the session's bound address.
    [[nodiscard]] std::string port_text() { return "&port=" + std::to_string(manager.session()->local_address().port); }
    // Waits until the master was asked that path; whether it was.
    bool wait_for_path(const std::string& path)
    {
        // The announce thread sends in its own time, so this polls and returns as soon as the path
        // appears. Only a failing wait takes the full 1000 times 10 ms, about ten seconds.
        for (int32_t round = 0; round < kAnnounceWaitRounds; ++round) {
            for (const std::string& asked : master.paths()) {
                if (asked == path)
                    return true;
            }
            platform::sleep_milliseconds(kAnnounceWaitMs);
        }
        return false;
    }

    FakeMasterServer master;
    NetworkManager manager;

private:
    config::settings::NetworkSettings m_network;
    config::settings::HttpSettings m_http;
};

TEST_F(MasterServerAnnounceThreadTest, AnAnnouncingServerRegistersAndLeavesTheMasterWhenItStops)
{
    manager.set_announce_switch(true);
    ASSERT_TRUE(start_server());
    ASSERT_NE(manager.announce_thread(), nullptr);
    // Taken while the server runs, because the remove request is checked after stop_threads.
    const std::string port = port_text();
    ASSERT_TRUE(wait_for_path("/ms/handlerservers.ashx?type=ping" + port)) << "the server registers";
    // The fake master records a path before it answers, so the ping can be visible while the
    // thread still waits for the reply. Registration therefore needs a wait of its own.
    for (int32_t round = 0; round < kAnnounceWaitRounds && !manager.announce_thread()->registered(); ++round)
        platform::sleep_milliseconds(kAnnounceWaitMs);
    EXPECT_TRUE(manager.announce_thread()->registered());
    manager.stop_threads();
    EXPECT_EQ(manager.announce_thread(), nullptr);
    // No wait is needed here: the remove request has been sent by the time stop_threads returns.
    const std::vector<std::string> paths = master.paths();
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), "/ms/handlerservers.ashx?type=remove" + port) << "the stopped server leaves";
    EXPECT_EQ(paths.size(), 2u) << "one registration lasts five minutes";
}

TEST_F(MasterServerAnnounceThreadTest, AServerWithTheSwitchOffAsksNothingUntilItIsTurnedOn)
{
    ASSERT_TRUE(start_server());
    ASSERT_NE(manager.announce_thread(), nullptr);
    EXPECT_TRUE(manager.announce_thread()->running());
    // Three counted rounds prove that the thread was really at work with the switch off. Without
    // them an empty path list could just mean that it had not started yet.
    for (int32_t round = 0; round < kAnnounceWaitRounds && manager.announce_thread()->rounds() < 3; ++round)
        platform::sleep_milliseconds(kAnnounceWaitMs);
    ASSERT_GE(manager.announce_thread()->rounds(), 3);
    EXPECT_TRUE(master.paths().empty()) << "three rounds with the switch off ask nothing";
    // The switch comes on later: the first thing the master hears is the registration.
    manager.set_announce_switch(true);
    const std::string port = port_text();
    ASSERT_TRUE(wait_for_path("/ms/handlerservers.ashx?type=ping" + port));
    EXPECT_EQ(master.paths().front(), "/ms/handlerservers.ashx?type=ping" + port);
    // An unregistered server sends no remove, so the switch may go off only after the registration
    // has taken effect.
    for (int32_t round = 0; round < kAnnounceWaitRounds && !manager.announce_thread()->registered(); ++round)
        platform::sleep_milliseconds(kAnnounceWaitMs);
    manager.set_announce_switch(false);
    EXPECT_TRUE(wait_for_path("/ms/handlerservers.ashx?type=remove" + port)) << "switched off, it leaves";
}

TEST_F(MasterServerAnnounceThreadTest, TheSessionsBansReachTheMasterServer)
{
    manager.set_announce_switch(true);
    ASSERT_TRUE(start_server());
    // The id is larger than 32 bits can hold, so a narrowing on the way to the request would
    // change the key.
    manager.session()->ban_unique_id(123456789012ull, 5, 60.0);
    EXPECT_TRUE(wait_for_path("/ms/handlerservers.ashx?type=addban&key=123456789012&temp=1"));
    // Checked after the wait, since the request at the master shows that the thread has already
    // taken the ban from the session.
    EXPECT_TRUE(manager.session()->take_master_server_bans().empty()) << "the thread took the queue";
}

TEST_F(MasterServerAnnounceThreadTest, AServerThatCouldNotStartHasNoAnnounceThread)
{
    manager.set_announce_switch(true);
    ASSERT_TRUE(start_server());
    // The first server keeps this port while the second manager is told to use it, which makes the
    // second start fail.
    const uint16_t busy = manager.session()->local_address().port;
    NetworkManager second;
    second.set_announce_switch(true);
    config::settings::network.iServerPort = busy;
    JoinProfile host;
    EXPECT_FALSE(second.start_server(core::NetworkMode::hosted_server, host, MissionDescription{}));
    // A started server has an announce thread even with the switch off, so the null here comes
    // from the failed start.
    EXPECT_EQ(second.announce_thread(), nullptr);
}

}  // namespace
}  // namespace zyn::network
