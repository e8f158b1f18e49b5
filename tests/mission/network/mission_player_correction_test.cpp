// The client's own agent corrected by the server: it walks on a floor
// while the client records each frame; the server's state for an earlier
// frame puts it back there and the frames since are stepped again, so the
// agent ends where the walk from the server's place leads, drawn from where
// it was and springing there. Also handing an agent to a player and the
// round reset.

#include <gtest/gtest.h>

#include <cmath>

#include "core/tasks/game_clock.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/physics_scene_fixture.h"
#include "mission/scene_floor.h"

namespace zyn::mission {
namespace {

constexpr float kStep = 0.02f;
constexpr uint64_t kTicksPerStep = 2000;  // 0.02 s of the mission clock
constexpr int32_t kActionCount = 600;
constexpr int32_t kFrames = 40;

class MissionPlayerCorrectionTest : public PhysicsSceneTest {
protected:
    void SetUp() override
    {
        PhysicsSceneTest::SetUp();
        core::game_context().network_mode = core::NetworkMode::client;
        m_actions.actions.resize(kActionCount);
        add_scene_floor(*the_mission().scene, -50, -50, 50, 50, 0);
    }
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_clock;
        PhysicsSceneTest::TearDown();
    }

    Agent& player_walking_forward()
    {
        Mission& m = the_mission();
        Agent& agent = add_agent();
        agent.actions = &m_actions;
        agent.entity = m.scene->add_entity();
        agent.controller = kControllerLocalPlayer;
        agent.position = core::Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        agent.local_speed = {0.0f, 3.0f};
        m.player_agent = agent.id();
        return agent;
    }

    // One predicted frame as the mission runs it on a client: the record
    // before the step, the step, its time into the record.
    void predicted_frame(Agent& agent, uint32_t controls)
    {
        Mission& m = the_mission();
        m.previous_clock = core::clock_ticks[core::kMissionClock];
        agent.movement_controls = controls;
        m.record_player_state();
        step(agent);
        m.set_player_step_time(kStep);
        core::clock_ticks[core::kMissionClock] += kTicksPerStep;
    }
    static void step(Agent& agent)
    {
        agent.update_action_state(kStep, false);
        (void)agent.update_turning(kStep);
        agent.update_movement(kStep, false);
        agent.update_body_frame();
    }

    ActionTable m_actions;
    uint64_t m_clock = core::clock_ticks[core::kMissionClock];
};

TEST_F(MissionPlayerCorrectionTest, ACorrectionReplaysTheFramesSinceTheAcknowledgedOneAndConverges)
{
    Mission& m = the_mission();
    core::clock_ticks[core::kMissionClock] = 1000000;
    Agent& agent = player_walking_forward();
    for (int32_t frame = 0; frame < kFrames; ++frame)
        predicted_frame(agent, kInputForward);
    ASSERT_EQ(m.player_state_ring.count, kFrames);
    const core::Vec4 predicted = agent.position;
    ASSERT_GT(predicted.y, 0.5f) << "the walk went somewhere";

    struct Case {
        const char* name;
        int32_t acknowledged_frame;  // its record is the base
        float server_shift_x;        // the server's place beside the recorded one
    };
    const Case cases[] = {
        {"the server agrees", 10, 0.0f},
        {"the server stands it 0.5 m aside", 10, 0.5f},
        {"a late acknowledgement, few frames replayed", 35, -0.3f},
    };
    for (const Case& c : cases) {
        // Every case starts from the same predicted frames.
        agent.position = predicted;
        agent.visual_offset = core::Vec4{};
        const PlayerStateRecord& base = m.player_state_ring.entry(c.acknowledged_frame);
        PlayerCorrection server;
        server.acknowledged = base.stamp;
        server.position = base.position;
        server.position.x += c.server_shift_x;
        server.local_speed = base.local_speed;
        server.facing_yaw = base.facing_yaw;
        m.apply_player_correction(agent.id(), server);
        EXPECT_NEAR(agent.position.y, predicted.y, 0.01f) << c.name << ": every frame since the base was walked again";
        EXPECT_NEAR(agent.position.x, predicted.x + c.server_shift_x, 0.01f) << c.name;
        EXPECT_NEAR(agent.visual_offset.x, -c.server_shift_x, 0.01f) << c.name << ": drawn where it was";
        EXPECT_NEAR(agent.position.x + agent.visual_offset.x, predicted.x, 0.01f) << c.name;
    }
    // The drawn place springs to the corrected one.
    for (int32_t frame = 0; frame < 200; ++frame)
        agent.spring_back_visual_offset(kStep);
    EXPECT_NEAR(agent.visual_offset.x, 0.0f, 0.01f);
}

TEST_F(MissionPlayerCorrectionTest, ACorrectionForAnotherBodyOrWithoutRecordsChangesNothing)
{
    Mission& m = the_mission();
    core::clock_ticks[core::kMissionClock] = 1000000;
    Agent& agent = player_walking_forward();
    PlayerCorrection server;
    server.position = core::Vec4{5.0f, 5.0f, 0.0f, 0.0f};
    m.apply_player_correction(agent.id(), server);
    EXPECT_EQ(agent.position.x, 0.0f) << "no records yet";

    for (int32_t frame = 0; frame < 5; ++frame)
        predicted_frame(agent, kInputForward);
    const core::Vec4 predicted = agent.position;
    // The records are the man's; a correction for a horse finds none of its kind.
    Agent& horse = add_agent(kAgentHorse);
    horse.entity = m.scene->add_entity();
    m.apply_player_correction(horse.id(), server);
    EXPECT_EQ(horse.position.x, 0.0f);
    m.apply_player_correction(9999, server);
    m.apply_player_correction(-1, server);
    EXPECT_EQ(agent.position.x, predicted.x);
    EXPECT_EQ(agent.position.y, predicted.y);
}

TEST_F(MissionPlayerCorrectionTest, TheLocalPlayerTakesItsAgentAndTheRoundResetEmptiesTheMission)
{
    Mission& m = the_mission();
    m_network.set_local(2);
    Agent& mine = add_agent();
    mine.entity = m.scene->add_entity();
    Agent& theirs = add_agent();
    m.record_player_action(kUpperChannel, 5, true);
    m.set_player_agent(4, theirs.id());
    EXPECT_EQ(theirs.network_player, 4);
    EXPECT_EQ(theirs.controller, kControllerRemotePlayer);
    EXPECT_EQ(m.player_agent, -1);
    m.set_player_agent(2, mine.id());
    EXPECT_EQ(m.player_agent, mine.id());
    EXPECT_EQ(mine.controller, kControllerLocalPlayer);
    EXPECT_TRUE(m.player_spawned);
    EXPECT_EQ(m.player_action_ring.count, 0) << "the rings start again for the new agent";
    m.set_player_agent(2, 500);
    EXPECT_EQ(m.player_agent, mine.id()) << "an agent that is not there is not taken";

    const int32_t mine_id = mine.id();
    const int32_t theirs_id = theirs.id();
    struct Case {
        const char* name;
        core::NetworkMode mode;
        uint64_t round_start;
    };
    const uint64_t untouched = m.round_timer.start;
    const Case cases[] = {
        {"single player keeps its round timer", core::NetworkMode::single_player, untouched},
        {"a network game waits 3 s", core::NetworkMode::client, 1000000u + 300000u},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        core::clock_ticks[core::kMissionClock] = 1000000;
        m.round_reset_done = false;
        m.reset_round();
        EXPECT_FALSE(m.is_live_agent(mine_id)) << c.name;
        EXPECT_FALSE(m.is_live_agent(theirs_id)) << c.name;
        EXPECT_EQ(m.player_agent, -1) << c.name;
        EXPECT_TRUE(m.round_reset_done) << c.name;
        EXPECT_EQ(m.round_timer.start, c.round_start) << c.name;
    }
}

}  // namespace
}  // namespace zyn::mission
