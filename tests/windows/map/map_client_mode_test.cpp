// The map window of a networked campaign's client: it leaves for the
// profile window once the network stops, and for the game starter when a
// script asks to join a server, after the network thread has ended. The
// wait for that end is bounded: a thread that does not end is reported and
// no join starts on top of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "support/settings_guard.h"
#include "windows/loading/game_starting_window.h"
#include "windows/map/map_client_network.h"
#include "windows/map/map_frame_fixture.h"

namespace zyn::windows {

namespace {

// A network whose thread ends after a number of polls (never when negative).
class ScriptedClientNetwork final : public MapClientNetwork {
public:
    [[nodiscard]] bool connect_requested() const override { return requested; }
    [[nodiscard]] bool connect_to_campaign() const override { return campaign_join; }
    void clear_connect_request() override { requested = false; }
    [[nodiscard]] bool network_running() const override { return running; }
    // Asking does not end the thread; it only lets network_thread_active start to count the polls.
    void stop_network_thread() override { stop_asked = true; }
    [[nodiscard]] bool network_thread_active() const override
    {
        // Active until a stop is asked for, whatever the count. After that, with ends_after_polls
        // at 3, it is active at polls 0, 1 and 2 and ended at 3; a negative number keeps it active
        // for good.
        return !stop_asked || ends_after_polls < 0 || polls < ends_after_polls;
    }
    // Counts instead of sleeping, so the bounded wait takes no real time and its length can be
    // checked.
    void wait_between_polls() override { ++polls; }

    bool requested = false;
    bool campaign_join = false;
    bool running = true;
    bool stop_asked = false;
    // Zero means the thread has ended as soon as the stop is asked for.
    int32_t ends_after_polls = 0;
    int32_t polls = 0;
};

class MapClientModeTest : public MapFrameTest {
protected:
    void SetUp() override
    {
        MapFrameTest::SetUp();
        // The map gets a pointer to this fixture's member, so TearDown has to take it back before
        // the fixture is destroyed.
        set_map_client_network(&network);
        core::game_context().network_mode = core::NetworkMode::campaign_client;
    }
    void TearDown() override
    {
        // Undone before the base class takes down the windows, so the mode and the network do not
        // reach the next test.
        core::game_context().network_mode = core::NetworkMode::single_player;
        set_map_client_network(nullptr);
        MapFrameTest::TearDown();
    }
    [[nodiscard]] bool logged(const std::string& part) const
    {
        const std::vector<std::string>& lines = log_lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&part](const std::string& line) { return line.find(part) != std::string::npos; });
    }

    ScriptedClientNetwork network;
};

TEST_F(MapClientModeTest, AJoinWaitsForTheNetworkThreadToEndThenOpensTheGameStarterInTheJoinsMode)
{
    struct Case {
        bool campaign_join;
        GameStartMode mode;
    };
    const Case cases[] = {{true, GameStartMode::multiplayer_campaign}, {false, GameStartMode::multiplayer}};
    for (const Case& c : cases) {
        // Assigned in place: the address given in SetUp stays valid while the counters and flags
        // start afresh.
        network = ScriptedClientNetwork{};
        network.requested = true;
        network.campaign_join = c.campaign_join;
        network.ends_after_polls = 3;
        // The list gathers openings across cases, and the count of one below is meant for this
        // case alone.
        openings.clear();
        open_map();
        harness.frame();
        EXPECT_TRUE(network.stop_asked);
        EXPECT_EQ(network.polls, 3) << "polled until the thread ended, and no longer";
        EXPECT_FALSE(network.requested) << "the request is answered once";
        ASSERT_EQ(openings.size(), 1u);
        EXPECT_EQ(openings[0].id, ui::window_slot(ui::WindowId::game_starter));
        EXPECT_EQ(openings[0].mode, static_cast<int32_t>(c.mode));
        EXPECT_EQ(ui::window_stack().window(ui::WindowId::game_starter)->stage, 0);
        // Empties the window stack so that the second case opens the map from the same start as
        // the first.
        while (!ui::window_stack().ids().empty())
            ui::window_stack().pop();
    }
}

TEST_F(MapClientModeTest, ANetworkThreadThatDoesNotEndIsReportedAndNoJoinStarts)
{
    network.requested = true;
    network.ends_after_polls = -1;
    open_map();
    harness.frame();
    // The thread never ends here, so the count shows that the wait gives up at its limit.
    EXPECT_EQ(network.polls, kMapNetworkThreadPolls) << "the wait is bounded";
    // The request is cleared on failure too, so it is not tried again in a later frame.
    EXPECT_FALSE(network.requested);
    EXPECT_TRUE(logged("The network thread did not end"));
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::profile));
    // The profile window on top does not rule out a game starter opened beneath it or closed
    // since, so the whole list is searched.
    for (const Opening& opening : openings)
        EXPECT_NE(opening.id, ui::window_slot(ui::WindowId::game_starter));
}

TEST_F(MapClientModeTest, WithoutARequestTheMapStaysWhileTheNetworkRunsAndLeavesForTheProfilesWhenItStops)
{
    open_map();
    harness.frame();
    EXPECT_TRUE(openings.empty());
    EXPECT_FALSE(network.stop_asked);
    // Read after the first frame, so that opening the map does not count towards the comparison.
    const uint64_t clock = core::clock_ticks[core::kCampaignClock];
    harness.frame(0.1f);
    EXPECT_EQ(core::clock_ticks[core::kCampaignClock], clock) << "a client runs no campaign step of its own";
    // Still no join request: the stopped network by itself must send the map to the profile
    // window.
    network.running = false;
    harness.frame();
    EXPECT_EQ(top_window(), ui::window_slot(ui::WindowId::profile));
}

}  // namespace

}  // namespace zyn::windows
