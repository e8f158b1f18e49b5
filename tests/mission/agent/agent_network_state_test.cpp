// The server's agent state applied on a client: positions and headings that
// move the agent at once but are drawn from where it was, clear requests and
// their flags, the player's own action echoes within half a second, riders
// carried by their horses, and values no honest server sends changing
// nothing and leaving a line in the log; on the server, a remote player's
// controls from its packets.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "mission/mission_fixture.h"
#include "scene/scene.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::mission {
namespace {

// Large enough to hold the lance action 128 and the mount actions 140 and 141 used below. It is
// also the first number past the table in the case of bad values.
constexpr int32_t kTableSize = 200;
constexpr int32_t kAttack = 12;
constexpr int32_t kOtherAttack = 13;
constexpr int32_t kLanceReady = 128;
// Converts the tests' seconds to ticks of the mission clock, so 10.2 s is about 1020000 ticks.
constexpr uint64_t kTicksPerSecond = 100000;

// Sets up a client's mission with a scene, an action table and one human agent. The tests call the
// apply functions directly, as if a value had just arrived, and check the agent's simulated state
// apart from the offsets it is drawn with. The table is lent to the agents by pointer, so it lives
// in the fixture and outlasts them.
class AgentNetworkStateTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        core::game_context().network_mode = core::NetworkMode::client;
        // placed_agent asks the scene for an entity, so the scene must exist before the first
        // agent is placed.
        the_mission().scene = std::make_unique<scene::Scene>();
        table.actions.resize(kTableSize);
        // The same flags for every action, so a priority_word of 20 in a test shows that an action
        // was applied with its table flags.
        for (Action& action : table.actions)
            action.channel_flags = 20;
        agent = &placed_agent(kAgentHuman, core::Vec4{30.0f, 50.0f, 1.0f, 0.0f});
    }
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_clock;
        MissionTest::TearDown();
    }

    // Gives an agent the table, an entity from the scene, a place and network cell {1, 2, 0}. With
    // cells of 20 m, the place (30, 50) used for most agents here is 10 m into that cell in both x
    // and y.
    Agent& placed_agent(int32_t kind, const core::Vec4& at)
    {
        Agent& placed = add_agent(kind);
        placed.actions = &table;
        placed.entity = the_mission().scene->add_entity();
        placed.position = at;
        placed.network_cell = {1, 2, 0};
        return placed;
    }

    // The mission clock at `seconds`, as the frame that starts then.
    static void frame_at(double seconds)
    {
        const auto ticks = static_cast<uint64_t>(seconds * static_cast<double>(kTicksPerSecond));
        core::clock_ticks[core::kMissionClock] = ticks;
        the_mission().previous_clock = ticks;
    }

    ActionTable table;
    Agent* agent = nullptr;
    // Taken before SetUp runs and put back in TearDown, because the clock array outlives the test.
    uint64_t m_clock = core::clock_ticks[core::kMissionClock];
    // A home folder of the test's own, where the log capture looks for the log.
    test_support::TempHome m_home;
};

TEST_F(AgentNetworkStateTest, APositionMovesTheAgentAtOnceAndIsDrawnFromWhereItWas)
{
    // The value is a place within the agent's cell: 1 x 20 + 10.4 = 30.4 in x and 2 x 20 + 10 = 50
    // in y.
    agent->apply_network_position(core::Vec3(10.4f, 10.0f, 1.0f));
    EXPECT_NEAR(agent->position.x, 30.4f, 1e-5f) << "cell 1 of 20 m plus the offset";
    EXPECT_NEAR(agent->position.y, 50.0f, 1e-5f);
    // The offset is the old place minus the new, 30 - 30.4 = -0.4, so place plus offset is still
    // where the agent was drawn before.
    EXPECT_NEAR(agent->visual_offset.x, -0.4f, 1e-5f) << "drawn where it was";
    // 200 steps of 0.02 s give the spring 4 s to settle.
    for (int32_t step = 0; step < 200; ++step)
        agent->spring_back_visual_offset(0.02f);
    EXPECT_NEAR(agent->visual_offset.x, 0.0f, 0.01f) << "and springs to its place";
}

TEST_F(AgentNetworkStateTest, HeadingAndLookPitchChangeTheShortWayIntoTheirOffsets)
{
    // The offset is the old heading minus the new, taken the short way round. From 3.1 to -3.1 the
    // plain difference is 6.2, and less a full turn that is -0.0831853.
    struct Case {
        const char* name;
        float from;
        float to;
        float heading;
        float offset;
    };
    const Case cases[] = {
        {"across the back, the short way", 3.1f, -3.1f, -3.1f, -0.0831853f},
        {"a small turn", 0.5f, 0.25f, 0.25f, 0.25f},
        {"a value past a turn is wrapped", 0.0f, 7.0f, 7.0f - core::kTwoPi, -(7.0f - core::kTwoPi)},
    };
    for (const Case& c : cases) {
        agent->set_facing_yaw(c.from);
        // Cleared so that what an earlier case left behind does not mix with this one's offset.
        agent->turn_offsets[0] = 0.0f;
        agent->apply_network_heading(c.to);
        EXPECT_NEAR(agent->facing_yaw, c.heading, 1e-4f) << c.name;
        // The facing vector has to follow the yaw, with x = -sin(yaw). Changing the yaw alone
        // would leave the two pointing different ways.
        EXPECT_NEAR(agent->facing.x, -std::sin(c.heading), 1e-4f) << c.name;
        EXPECT_NEAR(agent->turn_offsets[0], c.offset, 1e-4f) << c.name;
    }
    agent->set_look_pitch(0.2f);
    // The direction is clamped to 0.999, but the offset is taken from the value as sent: 0.2 - 1.5
    // = -1.3.
    agent->apply_network_look_z(1.5f);
    EXPECT_NEAR(agent->look.direction.z, 0.999f, 1e-6f) << "clamped";
    EXPECT_NEAR(agent->turn_offsets[2], 0.2f - 1.5f, 1e-5f);
    // The horizontal part shrinks to about 0.045 so that the look stays a unit vector. The clamp
    // below 1 keeps that part above zero, which leaves the look a heading.
    const float horizontal = std::hypot(agent->look.direction.x, agent->look.direction.y);
    EXPECT_NEAR(horizontal, std::sqrt(1.0f - 0.999f * 0.999f), 1e-4f);
}

// The look arrives as the client's three raw floats: what no honest client
// sends leaves the look as it was, and the input word is taken in any case.
TEST_F(AgentNetworkStateTest, ARemotePlayersControlsSetTheInputWordAndTurnTheLookTheShortWay)
{
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Each case starts from a look yaw of 3.1 and a pitch of 0.1. A look that is refused must
    // leave both as they were, with no offset: the three last cases have a part that is not finite
    // or no horizontal part to take a heading from.
    struct Case {
        const char* name;
        core::Vec3 look_vector;
        float yaw;
        bool turns;
        float offset;  // the look's turn offset afterwards
        float z;       // the look's pitch afterwards
    };
    const Case cases[] = {
        {"a turn across the back, the short way", core::Vec3(0.0416f, -0.999f, 0.2f), -3.1f, true, -0.0831853f, 0.2f},
        {"a small turn, looking down", core::Vec3(-0.2474f, 0.9689f, -0.3f), 0.25f, true, 2.85f, -0.3f},
        {"a pitch past straight up is clamped", core::Vec3(0.0f, 0.001f, 4.0f), 0.0f, true, 3.1f, 0.999f},
        {"not a number", core::Vec3(kNan, 1.0f, 0.0f), kNan, false, 0.0f, 0.1f},
        {"an infinite pitch", core::Vec3(0.0f, 1.0f, kInfinity), 0.0f, false, 0.0f, 0.1f},
        {"no horizontal part", core::Vec3(0.0f, 0.0f, 1.0f), 0.0f, false, 0.0f, 0.1f},
    };
    // Shifted once per case, so the word differs every time and one left from the case before
    // cannot pass.
    uint32_t input = 0x10;
    for (const Case& c : cases) {
        // The look is put back before each case, since an accepted one has changed it.
        agent->look.set_yaw(3.1f);
        agent->set_look_pitch(0.1f);
        agent->turn_offsets[1] = 0.0f;
        input <<= 1;
        // The offset is again old minus new: 3.1 - 0.25 = 2.85 for the small turn. In the clamped
        // case a horizontal part of only 0.001 is still enough to give a heading of 0.
        agent->apply_remote_controls(input, c.look_vector, c.yaw);
        EXPECT_EQ(agent->action_controls, input) << c.name;
        EXPECT_EQ(agent->movement_controls, 0u) << c.name << ": held keys are no commands";
        EXPECT_NEAR(agent->look.yaw, c.turns ? c.yaw : 3.1f, 1e-5f) << c.name;
        EXPECT_NEAR(agent->turn_offsets[1], c.offset, 1e-4f) << c.name;
        EXPECT_NEAR(agent->look.direction.z, c.z, 1e-5f) << c.name;
    }
}

// A negative request is a clear sent as -(2 x flags + mark). So -7 gives flags 3 with the mark,
// which becomes 0x20000000 in the priority word, -6 gives 3 without it, and -200 gives 100.
TEST_F(AgentNetworkStateTest, AClearRequestCarriesItsFlagsAndTheHistoryMarkInItsLowBit)
{
    struct Case {
        int32_t request;
        uint32_t flags;
    };
    for (const Case& c : {Case{-7, 3u | 0x20000000u}, Case{-6, 3u}, Case{-200, 100u}}) {
        // Something must be playing for the clear to act on.
        agent->channels[kUpperChannel].action = kAttack;
        agent->apply_network_action(kUpperChannel, c.request);
        EXPECT_EQ(agent->channels[kUpperChannel].requested, -1) << c.request;
        EXPECT_EQ(agent->channels[kUpperChannel].priority_word, c.flags) << c.request;
    }
    // The speed factor is limited as the action starts: 40 asked for, 10 used.
    agent->factors[kFactorActionSpeed] = 40.0f;
    agent->apply_network_action(kLowerChannel, kAttack);
    EXPECT_EQ(agent->channels[kLowerChannel].requested, kAttack);
    EXPECT_EQ(agent->channels[kLowerChannel].priority_word, 20u) << "the action's own channel flags";
    EXPECT_FLOAT_EQ(agent->channels[kLowerChannel].speed, 10.0f) << "clamped to ten times";
}

// The server echoes the actions the client's player started itself: within
// half a second of the request the client played it already; later, or for
// another request, the echo is applied.
TEST_F(AgentNetworkStateTest, ThePlayersOwnActionEchoWithinHalfASecondIsSuppressed)
{
    // The echo rule applies to the client's own player, so the agent is made the mission's player
    // agent and given the local controller.
    Mission& m = the_mission();
    m.player_agent = agent->id();
    agent->controller = kControllerLocalPlayer;
    // An echo is dropped only when action, channel and mark match a record less than half a second
    // old. The echo arrives at 10.2 s, so a request from 10.0 s is 0.2 s old and one from 9.6 s is
    // 0.6 s old. The other cases break one condition at a time.
    struct Case {
        const char* name;
        double requested_at;  // seconds
        int32_t recorded_request;
        int32_t recorded_channel;
        bool marked;
        int32_t echo;
        uint32_t priority_word;  // afterwards: 0 when the echo was suppressed
    };
    // The client records its own clear as the negated flags word, mark included, while the server
    // sends -11 for the same clear. The two forms have to be brought together before they can
    // match.
    constexpr uint32_t kMarkedClearAt5 = 5 | 0x20000000;
    const Case cases[] = {
        {"0.2 s after the player's own request", 10.0, kAttack, kUpperChannel, true, kAttack, 0},
        {"0.6 s after it", 9.6, kAttack, kUpperChannel, true, kAttack, 20},
        {"a request without the client's mark", 10.0, kAttack, kUpperChannel, false, kAttack, 20},
        {"another action", 10.0, kOtherAttack, kUpperChannel, true, kAttack, 20},
        {"the other channel", 10.0, kAttack, kLowerChannel, true, kAttack, 20},
        // The server sends the clear as -(2 x 5 + the mark).
        {"the player's own marked clear", 10.0, -static_cast<int32_t>(kMarkedClearAt5), kUpperChannel, true, -11, 0},
        {"a clear the player did not make", 10.0, kAttack, kUpperChannel, true, -11, kMarkedClearAt5},
    };
    for (const Case& c : cases) {
        // Records of earlier cases would otherwise still be in the ring and could suppress this
        // echo.
        m.empty_player_rings();
        // Leaves the priority word at 0 and the request at -1, which is what a suppressed echo
        // must leave untouched.
        agent->channels[kUpperChannel].reset();
        agent->channels[kUpperChannel].action = kOtherAttack;
        frame_at(c.requested_at);
        m.record_player_action(c.recorded_channel, c.recorded_request, c.marked);
        frame_at(10.2);
        agent->apply_network_action(kUpperChannel, c.echo);
        // Every applied echo here brings a priority word other than 0, so 0 can stand for a
        // suppressed one.
        const bool applied = c.priority_word != 0;
        EXPECT_EQ(agent->channels[kUpperChannel].priority_word, c.priority_word) << c.name;
        // A request of -1 is expected both after a suppressed echo and after an applied clear, so
        // the priority word above is what tells them apart.
        EXPECT_EQ(agent->channels[kUpperChannel].requested, applied && c.echo >= 0 ? c.echo : -1) << c.name;
    }
    // The player's lance drops from the couch when the server starts the lance action.
    agent->lance_readiness = 0.7f;
    // The last recorded request was another action, so this one counts as the server's own and is
    // applied.
    agent->apply_network_action(kUpperChannel, kLanceReady);
    EXPECT_EQ(agent->lance_readiness, 0.0f);
}

TEST_F(AgentNetworkStateTest, AHorseCarriesItsRiderAndThePlayersOwnBodyKeepsItsPrediction)
{
    Mission& m = the_mission();
    Agent& horse = placed_agent(kAgentHorse, core::Vec4{30.0f, 50.0f, 1.0f, 0.0f});
    horse.rider = agent->id();
    agent->mount = horse.id();
    // A leftover offset on the rider, to show that being carried clears it. Kept, it would draw
    // the rider 0.3 m beside the saddle.
    agent->visual_offset = core::Vec4{0.3f, 0.0f, 0.0f, 0.0f};
    // Only the horse is told its place, 20 + 12 = 32 and 40 + 11 = 51, and it has to move its
    // rider along.
    horse.apply_network_position(core::Vec3(12.0f, 11.0f, 1.0f));
    EXPECT_NEAR(agent->position.x, 32.0f, 1e-5f) << "the rider sits on the horse";
    EXPECT_NEAR(agent->position.y, 51.0f, 1e-5f);
    EXPECT_EQ(agent->visual_offset.x, 0.0f);
    EXPECT_EQ(agent->visual_offset_decay, 0.0f);

    // The player's rider and its horse move by the client's own prediction.
    m.player_agent = agent->id();
    // The prediction below holds only while client correction is on, which is how the mission
    // starts here.
    ASSERT_TRUE(m.client_correction);
    // Applied, this would put x at 20 + 5 = 25. Both bodies stay at 32 because the server's place
    // is ignored for the player and for the horse it rides.
    horse.apply_network_position(core::Vec3(5.0f, 5.0f, 1.0f));
    agent->apply_network_position(core::Vec3(5.0f, 5.0f, 1.0f));
    EXPECT_NEAR(horse.position.x, 32.0f, 1e-5f);
    EXPECT_NEAR(agent->position.x, 32.0f, 1e-5f);
    m.client_correction = false;
    agent->apply_network_position(core::Vec3(5.0f, 5.0f, 1.0f));
    EXPECT_NEAR(agent->position.x, 25.0f, 1e-5f) << "without correction the server places it";

    // Class 1 is the only one of the three the rider takes while mounted. Class 2, refused for the
    // rider, is accepted for the horse.
    EXPECT_FALSE(agent->accepts_action_class(0)) << "a rider on a live horse";
    EXPECT_TRUE(agent->accepts_action_class(1));
    EXPECT_FALSE(agent->accepts_action_class(2));
    EXPECT_TRUE(horse.accepts_action_class(2));
}

TEST_F(AgentNetworkStateTest, MountingAndDismountingStartTheirActionsAndEmptyThePlayersRings)
{
    Mission& m = the_mission();
    Agent& horse = placed_agent(kAgentHorse, core::Vec4{30.0f, 50.0f, 1.0f, 0.0f});
    m.player_agent = agent->id();
    // A marker in the ring: if it is still there after the mount, the ring was not emptied.
    m.record_player_action(kUpperChannel, kAttack, true);
    // An attack being readied on foot must not go on in the saddle, so mounting has to bring it
    // back to idle.
    agent->attack.attack_phase = kAttackReadying;
    // The arguments are the mount's id and then the agent's new network cell, with -1 as the id
    // for dismounting.
    agent->apply_network_mount(horse.id(), 1, 2, 0);
    EXPECT_EQ(agent->mount, horse.id());
    EXPECT_EQ(agent->channels[kLowerChannel].requested, 140) << "mounting";
    EXPECT_EQ(agent->attack.attack_phase, kAttackIdle);
    // The ring need not be empty, as mounting may record its own actions after emptying it. Only
    // the old attack must be gone.
    for (int32_t i = 0; i < m.player_action_ring.count; ++i)
        EXPECT_NE(m.player_action_ring.entry(i).request, kAttack) << "the ring was emptied before the mount's actions";
    // Input still held on the horse when the rider gets off. Left in place, it would keep driving
    // a horse with no rider.
    horse.action_controls = 0x55;
    agent->apply_network_mount(-1, 3, 2, 0);
    EXPECT_EQ(agent->mount, -1);
    EXPECT_EQ(agent->channels[kLowerChannel].requested, 141) << "dismounting";
    EXPECT_EQ(horse.action_controls, 0u) << "the horse left behind takes no more input";
    // The cell sent with the dismount is taken over as well, so later places are counted from cell
    // 3 in x.
    EXPECT_EQ(agent->network_cell, (std::array<int32_t, 3>{3, 2, 0}));
}

// Values no honest server sends: each changes nothing of the agent and,
// where it names something that is not there, says so in the log.
TEST_F(AgentNetworkStateTest, HostileValuesChangeNothingAndAreLogged)
{
    // Opened before any bad value is applied, so that the lines they log are caught.
    test_support::LogCapture log{m_home.path()};
    Mission& m = the_mission();
    Agent& footman = placed_agent(kAgentHuman, core::Vec4{0.0f, 0.0f, 0.0f, 0.0f});
    // Placing a horse and freeing it at once gives an id that was valid but is no longer live,
    // unlike 5000, which was never handed out.
    const int32_t dead_id = placed_agent(kAgentHorse, core::Vec4{0.0f, 0.0f, 0.0f, 0.0f}).id();
    (void)m.agent_pool.free(dead_id);
    const std::string me = "Synchronization error: agent " + std::to_string(agent->id());
    // Takes the id so that each refused mount has its own expected line. A line logged by an
    // earlier case then cannot stand in for a later one.
    const auto mounts = [&me](int32_t id) { return me + " mounts " + std::to_string(id) + ", which is no live horse"; };
    const int32_t own = agent->id();
    const int32_t man = footman.id();
    struct Case {
        const char* name;
        std::function<void(Agent&)> apply;
        std::string logged;  // empty: ignored without a line
    };
    // Covers numbers out of range, ids that are not a live horse, a cell out of bounds and floats
    // that are not finite. 200 is the smallest action number that is too large, since valid ones
    // end at 199.
    const std::vector<Case> cases = {
        {"an action past the table", [](Agent& a) { a.apply_network_action(kUpperChannel, kTableSize); },
         me + " action 200 past the 200 actions"},
        {"a huge action number", [](Agent& a) { a.apply_network_action(kLowerChannel, 0x7fffffff); },
         me + " action 2147483647 past the 200 actions"},
        {"a channel that is neither body half", [](Agent& a) { a.apply_network_action(7, kAttack); },
         me + " action on channel 7"},
        {"a mount that left the mission", [dead_id](Agent& a) { a.apply_network_mount(dead_id, 1, 2, 0); },
         mounts(dead_id)},
        {"a mount past every id", [](Agent& a) { a.apply_network_mount(5000, 1, 2, 0); }, mounts(5000)},
        {"a man as a mount", [man](Agent& a) { a.apply_network_mount(man, 1, 2, 0); }, mounts(man)},
        {"itself as its mount", [](Agent& a) { a.apply_network_mount(a.id(), 1, 2, 0); }, mounts(own)},
        {"a cell far past any scene", [](Agent& a) { a.apply_network_mount(-1, 1, 2, -2000000); },
         me + " in network cell 1, 2, -2000000"},
        {"a position that is not a number", [](Agent& a) { a.apply_network_position(core::Vec3(NAN, 0.0f, 0.0f)); },
         ""},
        {"a heading that is not a number", [](Agent& a) { a.apply_network_heading(INFINITY); }, ""},
    };
    // Makes sure the freed id has not been taken into use again, or the case would be mounting a
    // live agent.
    ASSERT_FALSE(m.is_live_agent(dead_id));
    // Gives the upper body a request to lose, so that a bad value which cleared or replaced it
    // would show.
    agent->channels[kUpperChannel].action = kAttack;
    agent->channels[kUpperChannel].requested = kAttack;
    agent->set_facing_yaw(0.5f);
    for (const Case& c : cases) {
        // The agent is not reset between cases, so a change made by one of them also shows in
        // those that follow.
        c.apply(*agent);
        EXPECT_EQ(agent->mount, -1) << c.name;
        // The bad mounts name the cell the agent is already in, so only the far cell could change
        // this. It comes with mount -1, so the cell alone is the reason to refuse it.
        EXPECT_EQ(agent->network_cell, (std::array<int32_t, 3>{1, 2, 0})) << c.name;
        EXPECT_EQ(agent->channels[kUpperChannel].requested, kAttack) << c.name;
        EXPECT_EQ(agent->channels[kLowerChannel].requested, -1) << c.name;
        EXPECT_FLOAT_EQ(agent->position.x, 30.0f) << c.name;
        EXPECT_FLOAT_EQ(agent->visual_offset.x, 0.0f) << c.name;
        EXPECT_FLOAT_EQ(agent->facing_yaw, 0.5f) << c.name;
        if (!c.logged.empty()) {
            EXPECT_TRUE(log.logged(c.logged)) << c.name;
        }
    }
}

}  // namespace
}  // namespace zyn::mission
