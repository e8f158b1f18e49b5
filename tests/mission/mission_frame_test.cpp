// One mission frame on a started battle over a small flat site: the order
// of its steps and of the agents' steps, the periodic triggers from the
// second frame on, a frame of no time, the agent counts' stamp, and the
// agents' level of detail as the camera stands among them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "config/rendering_settings.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "core/files/text_file_reader.h"
#include "graphics/graphics_manager.h"
#include "mission/mission.h"
#include "mission/flat_site_battle_fixture.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::mission {
namespace {

// Two fixtures divide the work: one prepares a battle whose template has a traced periodic
// trigger, the other places bare agents with entities and no battle. Battle tests call start,
// which already runs frames of its own, and then update with a chosen time. They look into a frame
// through update_listener and judge it afterwards by the frame counter, the mission clock and the
// agents' fields. An agent's last_step_time tells whether it has stepped in the current frame.
constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
constexpr int64_t kPeriodicTrace = 300;
// Differs from the 0.1 s of the warm-up frames, so a last_step_time equal to it can only come from
// a frame the test ran itself.
constexpr float kFrame = 0.05f;

class MissionFrameTest : public FlatSiteBattleTest {
protected:
    // Prepares the battle but leaves start to each test, so a test can read the clock or set a
    // listener before the warm-up.
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        // A periodic trigger checked every frame traces each check.
        std::ostringstream text;
        text << "1\nmt_battle Battle 0 0 Battle\n2\n"
             << "0 4098 0 0 2 0\n"
             << "1 8193 0 0 2 0\n"
             << "1\n"
             << "0 0 0\n"
             << script::block_text({{script::kTestTrace, {kPeriodicTrace}}}) << script::block_text({});
        load_flat_site_battle(text.str());
        // Replaces the base fixture's parties with a captain and eight soldiers against eight
        // soldiers. Party 3 is still the campaign's main party, as the base fixture set it.
        campaign().parties = {
            {kMainParty, {.stacks = {{kCaptain, 1, 0, 0, 0}, {kSoldier, 8, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, 8, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
    }
    void TearDown() override
    {
        // The listeners capture a test's local variables by reference, so none may remain once the
        // test body has ended.
        the_mission().update_listener = nullptr;
        FlatSiteBattleTest::TearDown();
    }
    [[nodiscard]] int64_t periodic_checks() const
    {
        // Counts since the trace was last cleared, so a test can restart the count by clearing it.
        return std::count(m_executor.trace.begin(), m_executor.trace.end(), kPeriodicTrace);
    }
};

TEST_F(MissionFrameTest, StepsRunInTheirOrderHumansBeforeHorsesBeforeAnyPose)
{
    Mission& m = the_mission();
    m.start();
    ASSERT_GT(m.agent_pool.live_count(), 0);
    // A horse under the captain, so both kinds step.
    Agent& horse = add_agent(kAgentHorse, 0);
    horse.position = m.get_agent(m.agent_pool.first_live_index()).position;
    std::vector<MissionUpdateStep> seen;
    bool humans_before_horses = true;
    bool every_step_before_poses = true;
    // True when every live agent of the kind has stepped in this frame; a negative kind means all
    // agents. It is also true when there are none of the kind, which is why the test adds a horse.
    // The exact comparison works because the frame's time is stored unchanged.
    auto stepped = [&m](int32_t kind) {
        bool all = true;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (kind < 0 || m.get_agent(id).kind == kind)
                all = all && m.get_agent(id).last_step_time == kFrame;
        return all;
    };
    auto none_stepped = [&m](int32_t kind) {
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).kind == kind && m.get_agent(id).last_step_time == kFrame)
                return false;
        return true;
    };
    m.update_listener = [&](MissionUpdateStep step) {
        seen.push_back(step);
        // The listener hears of a step before its work is done: at this point the humans have
        // stepped and no horse has.
        if (step == MissionUpdateStep::horses)
            humans_before_horses = stepped(kAgentHuman) && none_stepped(kAgentHorse);
        if (step == MissionUpdateStep::animation)
            every_step_before_poses = stepped(-1);
    };
    const int32_t counter = m.frame_counter;
    m.update(kFrame, true);
    // The enumeration's own order is the expected order of the frame, so a new step has to be
    // placed in it where it runs.
    std::vector<MissionUpdateStep> expected;
    for (int32_t i = 0; i < kMissionUpdateStepCount; ++i)
        expected.push_back(static_cast<MissionUpdateStep>(i));
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(humans_before_horses);
    EXPECT_TRUE(every_step_before_poses);
    EXPECT_EQ(m.frame_counter, counter + 1);
}

TEST_F(MissionFrameTest, TheStartWarmsUpTwiceAndPeriodicTriggersSkipOnlyTheFirstFrame)
{
    Mission& m = the_mission();
    const uint64_t before = core::clock_ticks[core::kMissionClock];
    m.start();
    // The two warm-up frames of 0.1 s; the second checked the periodic trigger.
    EXPECT_EQ(m.frame_counter, 2);
    // Each warm-up frame converts its time to ticks by itself, so the expected sum is twice the
    // converted 0.1 and not a converted 0.2, which could round differently.
    EXPECT_EQ(core::clock_ticks[core::kMissionClock] - before,
              static_cast<uint64_t>(2 * core::clock_units_to_ticks(0.1f)));
    EXPECT_EQ(periodic_checks(), 1);
    // Once more from a first frame.
    m_executor.trace.clear();
    // The counter alone decides what a first frame is: back at 0, the next update skips the
    // trigger and the one after checks it.
    m.frame_counter = 0;
    m.update(kFrame, true);
    EXPECT_EQ(periodic_checks(), 0);
    m.update(kFrame, true);
    EXPECT_EQ(periodic_checks(), 1);
}

TEST_F(MissionFrameTest, AFrameOfNoTimeCountsAndStillStepsTheGridAndThePlatformHold)
{
    Mission& m = the_mission();
    m.start();
    Agent& agent = m.get_agent(m.agent_pool.first_live_index());
    const uint64_t clock = core::clock_ticks[core::kMissionClock];
    const int32_t counter = m.frame_counter;
    // Counts down once a frame whatever the frame's time, so 2 must become 1.
    agent.platform_hold = 2;
    agent.turn_offsets = {0.5f, 0.0f, 0.0f};
    agent.position.x += 3.0f;  // a different grid cell
    m.update(0.0f, true);
    EXPECT_EQ(m.frame_counter, counter + 1);
    EXPECT_EQ(core::clock_ticks[core::kMissionClock], clock);
    EXPECT_EQ(m.previous_clock, clock);
    EXPECT_EQ(agent.platform_hold, 1);
    // Unchanged, since the turning that would wear the offset down needs time to pass.
    EXPECT_FLOAT_EQ(agent.turn_offsets[0], 0.5f);
    EXPECT_EQ(agent.last_step_time, 0.0f);
    // The cell has to match the moved position, which shows that the grid was brought up to date
    // although no time passed.
    EXPECT_EQ(agent.grid_cell.cell_x, m.agent_grid.cell_of_x(agent.position.x));
}

TEST_F(MissionFrameTest, TheRiversWaterFlowsOnItsMeshAndWrapsPastAHundred)
{
    Mission& m = the_mission();
    m.start();
    resources::Mesh river;
    // The mission only borrows this local mesh, so the pointer is cleared at the end before the
    // mesh goes.
    m.river_mesh = &river;
    struct Case {
        float flow;
        float expected;  // after one frame: + 0.04 x dt, past 100 its fraction
    };
    // One frame adds 0.04 x 0.05 = 0.002: 10 becomes 10.002, and 99.999 becomes 100.001, of which
    // 0.001 stays.
    for (const Case& c : {Case{10.0f, 10.002f}, Case{99.999f, 0.001f}}) {
        m.river_flow = c.flow;
        m.update(kFrame, true);
        EXPECT_NEAR(m.river_flow, c.expected, 1e-4f) << c.flow;
        // Compared exactly, because the mesh must receive the flow after the wrap and not before
        // it.
        EXPECT_EQ(river.flow_value, m.river_flow) << c.flow;
        EXPECT_NEAR(river.time_value, core::get_clock_seconds_wrapped(core::kMissionClock), 1e-3f) << c.flow;
    }
    m.river_mesh = nullptr;
}

TEST_F(MissionFrameTest, AClientsFrameRecordsItsAgentBeforeTheAgentsStep)
{
    Mission& m = the_mission();
    m.start();
    // The start may leave the player without a live agent, and the ring needs one to record.
    if (!m.is_live_agent(m.player_agent))
        m.player_agent = m.agent_pool.first_live_index();
    ASSERT_NE(m.get_agent(m.player_agent).entity, nullptr);
    for (const core::NetworkMode mode : {core::NetworkMode::single_player, core::NetworkMode::client}) {
        const bool client = mode == core::NetworkMode::client;
        core::game_context().network_mode = mode;
        // Both rounds use the same mission, so the rings are emptied to make the count below this
        // frame's alone.
        m.empty_player_rings();
        // Starts true for single player, where the listener checks nothing and the ring must stay
        // empty.
        bool recorded_first = !client;
        m.update_listener = [&](MissionUpdateStep step) {
            if (step == MissionUpdateStep::humans && client)
                recorded_first = m.player_state_ring.count == 1 && m.player_state_ring.newest().step_time == 0.0f;
        };
        const uint64_t clock = core::clock_ticks[core::kMissionClock];
        the_mission().network_values.last_server_time_stamp = clock;  // the server was heard just now
        m.update(kFrame, true);
        // The listener refers to variables of this round of the loop, so it is removed before they
        // go.
        m.update_listener = nullptr;
        EXPECT_TRUE(recorded_first) << "recorded before the agents step, its time still unwritten";
        ASSERT_EQ(m.player_state_ring.count, client ? 1 : 0);
        if (client) {
            // The entry carries the clock from before the frame moved it, while its step time is
            // filled in later, by the agent's step.
            EXPECT_EQ(m.player_state_ring.newest().stamp, clock) << "the clock at the frame's start";
            EXPECT_FLOAT_EQ(m.player_state_ring.newest().step_time, kFrame);
        }
    }
    core::game_context().network_mode = core::NetworkMode::single_player;
}

TEST_F(MissionFrameTest, TheCountStampMovesOnlyWhenACountChanges)
{
    Mission& m = the_mission();
    m.start();
    m.update(kFrame, true);
    // Read after a full frame, so the counts have settled and a later change of the stamp has a
    // cause within the test.
    const float stamp = m.agent_counts_changed_at;
    const int32_t alive = m.agent_counts[0][kAgentAlive];
    EXPECT_GT(alive, 0);
    // Moving agents change no count.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        m.get_agent(id).position.y += 1.0f;
    m.update(kFrame, true);
    EXPECT_EQ(m.agent_counts_changed_at, stamp);
    // One soldier of team 0 wounded.
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        if (m.get_agent(id).team == 0 && m.get_agent(id).is_human()) {
            // Only the status is written; the frame has to find the change by counting the agents
            // again.
            m.get_agent(id).status = kAgentWounded;
            break;
        }
    m.update(kFrame, true);
    EXPECT_EQ(m.agent_counts[0][kAgentAlive], alive - 1);
    EXPECT_EQ(m.agent_counts[0][kAgentWounded], 1);
    // The clock is read after the update, so the stamp is the time at the end of the frame's
    // advance and not at its start.
    EXPECT_FLOAT_EQ(m.agent_counts_changed_at, core::get_clock_seconds(core::kMissionClock));
    EXPECT_GT(m.agent_counts_changed_at, stamp);
}

// The level of detail on a crowd of bare agents, each with an entity of its own.
class AgentDetailTest : public MissionTest {
protected:
    // The graphics manager is shared by the whole program, so its screen size is saved and then
    // fixed for a repeatable factor.
    void SetUp() override
    {
        MissionTest::SetUp();
        m_screen = graphics::graphics_manager().back_buffer_desc;
        graphics::graphics_manager().back_buffer_desc.width = 1150;
        graphics::graphics_manager().back_buffer_desc.height = 1150;
    }
    void TearDown() override
    {
        // The entities belong to the fixture, so the agents let go of them before the mission is
        // destroyed.
        for (int32_t id = the_mission().agent_pool.first_live_index(); id < the_mission().agent_pool.count_in_use();
             the_mission().agent_pool.next_live_index(id))
            the_mission().get_agent(id).entity = nullptr;
        graphics::graphics_manager().back_buffer_desc = m_screen;
        MissionTest::TearDown();
    }
    // Agent 0 stands 10 units above the camera, `near` others within 15
    // units, the rest (to 70 agents) 100 units away; agent 0's factor.
    float factor_with_near(int32_t near)
    {
        constexpr int32_t kAgents = 70;
        int32_t first = -1;
        for (int32_t i = 0; i < kAgents; ++i) {
            Agent& agent = add_agent();
            first = i == 0 ? agent.id() : first;
            // Each entity is held by its own pointer, so the addresses given to agents stay good
            // while the vector grows.
            m_entities.push_back(std::make_unique<scene::Entity>());
            agent.entity = m_entities.back().get();
            // With 7 near, agents 1 to 7 stand at x 1 and agents 8 to 69 at x 100; agent 0 counts
            // as near as well, which makes 8.
            const float x = i == 0 ? 0.0f : (i <= near ? 1.0f : 100.0f);
            agent.entity->frame.origin = core::Vec4{x, 0.0f, i == 0 ? 10.0f : 0.0f, 1.0f};
        }
        the_mission().update_agent_detail(1.0f, core::Vec3{0.0f, 0.0f, 0.0f});
        // Agent 0 itself stands within 15 units in the plane.
        return the_mission().get_agent(first).entity->detail_factor;
    }
    platform::SurfaceDesc m_screen;
    std::vector<std::unique_ptr<scene::Entity>> m_entities;
};

TEST_F(AgentDetailTest, ACrowdAroundTheCameraLowersEveryOtherAgentsDetail)
{
    struct Case {
        int32_t others_near;  // besides agent 0
        float share;
    };
    const float normal = factor_with_near(7);  // 8 near: no crowd yet
    EXPECT_FLOAT_EQ(normal, 12.25f / 100.0f * config::settings::fake_character_shadows.fFakeCharacterShadowDetail);
    for (const Case& c : {Case{24, 0.6f}, Case{11, 0.9f}}) {
        // A fresh mission is needed for each case, or the 70 agents of the last one would still be
        // counted. Calling the pair by hand keeps set-up and tear-down balanced for the
        // framework's own final call.
        TearDown();
        SetUp();
        // Dividing by the uncrowded factor leaves only the crowd's share: 25 near keep 0.6 of it
        // and 12 near keep 0.9.
        EXPECT_NEAR(factor_with_near(c.others_near) / normal, c.share, 1e-5f) << c.others_near + 1 << " near";
    }
}

TEST_F(AgentDetailTest, ThePlayersAgentAndItsHorseKeepFullDetail)
{
    (void)factor_with_near(0);
    Mission& m = the_mission();
    // The pool is walked in order, so the player is the agent above the camera, and the next two
    // both stand 100 units away.
    const int32_t player = m.agent_pool.first_live_index();
    int32_t horse = player;
    m.agent_pool.next_live_index(horse);
    int32_t other = horse;
    m.agent_pool.next_live_index(other);
    m.player_agent = player;
    // The rider link alone makes this agent the player's horse here; its kind is still human from
    // add_agent.
    m.get_agent(horse).rider = player;
    m.update_agent_detail(1.0f, core::Vec3{0.0f, 0.0f, 0.0f});
    EXPECT_EQ(m.get_agent(player).entity->detail_factor, 1.0f);
    EXPECT_EQ(m.get_agent(horse).entity->detail_factor, 1.0f);
    // It stands as far off as the horse, so the difference between them comes from the rider and
    // not from distance.
    EXPECT_LT(m.get_agent(other).entity->detail_factor, 1.0f);
    m.player_agent = -1;
}

}  // namespace
}  // namespace zyn::mission
