// The mission start on a small flat site: its steps in order, the two start
// events once each around the building, the bounds and entry points it
// leaves, and the first agents of the template groups.

#include <gtest/gtest.h>

#include <sstream>

#include "core/text_file_reader.h"
#include "mission/agent/combat_hooks.h"
#include "mission/agent/hit.h"
#include "mission/mission.h"
#include "mission_fixture.h"
#include "scene/scene.h"
#include "scene/site.h"
#include "scene/site_table.h"
#include "script/mission_template.h"
#include "script/troop.h"

namespace zyn::mission {
namespace {

constexpr int32_t kCaptain = 0;
constexpr int32_t kSoldier = 1;
constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
constexpr int64_t kFirstEventTrace = 190;
constexpr int64_t kLastEventTrace = 200;

class MissionStartTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        TroopText captain;
        captain.id = "trp_captain";
        captain.flags = 0x10;
        TroopText soldier;
        soldier.id = "trp_soldier";
        load_troops(captain.text() + soldier.text(), 2);
        get_troop(kCaptain).hit_points = 40.0f;

        // Events -19 and -20 trace what they see; two groups of 2 (5 at the battle size).
        std::ostringstream text;
        text << "1\nmt_battle Battle 0 0 Battle\n2\n"
             << "0 4098 0 0 2 0\n"
             << "1 8193 0 0 2 0\n"
             << "2\n"
             << "-19 0 0\n" << block_text({{kTestTrace, {kFirstEventTrace}}})
             << block_text({{kTestTrace, {kFirstEventTrace + 1}}})
             << "-20 0 0\n" << block_text({{kTestTrace, {kLastEventTrace}}})
             << block_text({{kTestTrace, {kLastEventTrace + 1}}});
        TextFileReader reader;
        open_text(reader, text.str());
        read_mission_templates(reader);
        TextFileReader sites;
        open_text(sites, "1\nscn_flat Flat 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n");
        read_sites(sites);

        m_campaign.troop = kCaptain;
        m_campaign.attached.clear();
        m_campaign.parties = {
            {kMainParty, {{kCaptain, 1, 0, 0, 0}, {kSoldier, 40, 0, 0, 0}}},
            {kEnemyParty, {{kSoldier, 60, 0, 0, 0}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
    }
    void TearDown() override
    {
        the_mission().clear();
        clear_sites();
        clear_mission_templates();
        MissionTest::TearDown();
    }
    std::vector<int64_t>& trace() { return m_executor.trace; }
};

TEST_F(MissionStartTest, StepsRunInTheirOrder)
{
    std::vector<MissionStartStep> seen;
    the_mission().start_listener = [&](MissionStartStep step) { seen.push_back(step); };
    the_mission().start();
    the_mission().start_listener = nullptr;
    std::vector<MissionStartStep> expected;
    for (int32_t i = 0; i < kMissionStartStepCount; ++i)
        expected.push_back(static_cast<MissionStartStep>(i));
    EXPECT_EQ(seen, expected);
    const MissionStartStep order[] = {
        MissionStartStep::clear,           MissionStartStep::log_start,        MissionStartStep::first_start_event,
        MissionStartStep::update_weather,  MissionStartStep::physics_world,    MissionStartStep::create_scene,
        MissionStartStep::terrain,         MissionStartStep::navigation_mesh,  MissionStartStep::entry_point_defaults,
        MissionStartStep::boundary_walls,  MissionStartStep::drop_entry_points, MissionStartStep::spawn_groups,
        MissionStartStep::last_start_event,
    };
    size_t at = 0;
    for (MissionStartStep step : order) {
        const auto found = std::find(seen.begin() + static_cast<std::ptrdiff_t>(at), seen.end(), step);
        ASSERT_NE(found, seen.end()) << "step " << static_cast<int32_t>(step) << " out of order";
        at = static_cast<size_t>(found - seen.begin());
    }
}

TEST_F(MissionStartTest, TheStartEventsRunOnceEachAroundTheBuilding)
{
    Mission& m = the_mission();
    m.start();
    EXPECT_EQ(trace(), (std::vector<int64_t>{kFirstEventTrace, kFirstEventTrace + 1, kLastEventTrace, kLastEventTrace + 1}));
    EXPECT_TRUE(logged("Starting map scn_flat in mode mt_battle"));
    EXPECT_FALSE(m.starting);
}

TEST_F(MissionStartTest, TheSiteGivesTheBoundsAndTheGroupsSpawnOnTheGround)
{
    Mission& m = the_mission();
    m.start();
    EXPECT_EQ(m.outer_bounds, (std::array<float, 4>{-40.0f, -30.0f, 60.0f, 50.0f}));
    EXPECT_EQ(m.inner_bounds, m.outer_bounds);
    EXPECT_FLOAT_EQ(m.water_level, -10.0f);
    ASSERT_NE(m.scene, nullptr);
    // Entry point 9 of a scene without it: the default grid at (2, 2), dropped to the ground.
    const EntryPoint& nine = m.entry_points[9];
    EXPECT_EQ(nine.missing, 1);
    EXPECT_EQ(nine.origin_frame.origin, (Vec4{2.0f, 2.0f, 0.0f, 0.0f}));
    // Two groups asked for 2 each at advantage 0: 5 agents a side.
    int32_t by_team[2] = {0, 0};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        ASSERT_TRUE(agent.team == 0 || agent.team == 1);
        ++by_team[agent.team];
        EXPECT_NEAR(agent.position.z, 0.0f, 1e-4f);
    }
    EXPECT_EQ(by_team[0], 5);
    EXPECT_EQ(by_team[1], 5);
    EXPECT_EQ(m.get_template().groups[0].spawned_count, 5);
    EXPECT_EQ(m.get_agent(m.player_agent).troop, kCaptain);
}

TEST_F(MissionStartTest, ASecondStartBeginsFromAClearedMission)
{
    Mission& m = the_mission();
    m.start();
    const int32_t first = m.agent_pool.live_count();
    m.start();
    EXPECT_EQ(m.agent_pool.live_count(), first);
    EXPECT_EQ(m.get_template().groups[1].spawned_count, 5);
    EXPECT_EQ(trace().size(), 8u);
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {
namespace {

TEST_F(MissionStartTest, AnEntryPointObjectOfTheSceneIsLevelledAndDroppedToTheGround)
{
    SceneObjectRecord marker;
    marker.kind = 1;
    marker.name = "entry";
    marker.variation_1 = 5;
    marker.frame.set_identity();
    marker.frame.rotate_x(0.3f);  // tilted: the cursor stands upright all the same
    marker.frame.origin = Vec4{10.0f, 20.0f, 3.0f, 0.0f};
    find_site(0)->scene_objects.push_back(marker);
    Mission& m = the_mission();
    m.start();
    const EntryPoint& five = m.entry_points[5];
    EXPECT_EQ(five.missing, 0);
    EXPECT_EQ(five.origin_frame.u, (Vec4{0.0f, 0.0f, 1.0f, 0.0f}));
    EXPECT_NEAR(five.origin_frame.f.z, 0.0f, 1e-6f);
    EXPECT_NEAR(five.origin_frame.origin.x, 10.0f, 1e-4f);
    EXPECT_NEAR(five.origin_frame.origin.y, 20.0f, 1e-4f);
    EXPECT_NEAR(five.origin_frame.origin.z, 0.0f, 1e-4f);
    EXPECT_EQ(m.entry_points[4].missing, 1);
}

}  // namespace
}  // namespace zyn::mission

namespace zyn::mission {

TEST_F(MissionStartTest, TheStartInstallsTheHitQueueSoABlowReachesItsVictim)
{
    const QueueHitFunction before = set_queue_hit_function(nullptr);
    Mission& m = the_mission();
    m.start();
    m.get_team_relations(0).relations[1] = kRelationHostile;
    m.get_team_relations(1).relations[0] = kRelationHostile;
    Agent* sides[2] = {nullptr, nullptr};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id))
        sides[m.get_agent(id).team] = &m.get_agent(id);
    ASSERT_NE(sides[0], nullptr);
    ASSERT_NE(sides[1], nullptr);
    Hit hit;
    hit.attacker = sides[0]->id();
    hit.raw_damage = 2500.0f;
    hit.damage_type = 3;
    hit.bone = 12;
    queue_hit(*sides[0], *sides[1], hit);
    EXPECT_EQ(sides[1]->has_pending_hit, 1);
    EXPECT_FLOAT_EQ(sides[1]->pending_hit.raw_damage, 1000.0f);
    EXPECT_FLOAT_EQ(sides[1]->pending_hit.damage, 500.0f);
    (void)set_queue_hit_function(before);
}

}  // namespace zyn::mission
