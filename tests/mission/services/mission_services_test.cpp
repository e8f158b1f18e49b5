// The mission's services for scripts: the scheduled end and the wait for
// the enemies to be gone, team counts, the divisions' standing orders as
// order numbers, the free-fire question, objects by entity and the light a
// script makes. The started battle's frame runs the scheduled end and the
// count stamp.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/math/light.h"
#include "core/tasks/game_clock.h"
#include "graphics/graphics_manager.h"
#include "resources/meshes/mesh.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "mission/objects/mission_object_fixture.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/triggers/trigger_context.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

// Checks the mission's script services in two ways. The tests on this fixture write counts,
// relations, orders and clock time straight into the shared mission and ask one question at a
// time, with no frame run to recount anything. The started battle at the end lets real frames move
// the clock, recount the agents and stamp the change, then asks the same questions about the
// scheduled end and the enemies. Because the mission, settings, screen and script context outlast
// a single case, the tests rewrite or restore what they touch.
class MissionServicesTest : public PlacedObjectTest {
protected:
    // The alive count of each team, as the frame's recount leaves it.
    static void set_alive(int32_t team, int32_t count)
    {
        the_mission().agent_counts[static_cast<size_t>(team)][kAgentAlive] = count;
    }
    // Every command group with its nine fresh divisions, as a mission reset leaves them.
    static void reset_teams()
    {
        Mission& m = the_mission();
        for (int32_t g = 0; g < m.team_count(); ++g)
            m.get_team(g).reset(g);
    }
    // A live player agent on the team.
    static Agent& add_player(int32_t team)
    {
        Agent& agent = add_agent(kAgentHuman, team);
        the_mission().player_agent = agent.id();
        return agent;
    }
};

TEST_F(MissionServicesTest, TheScheduledEndAndTheEnemiesBeingGoneFollowTheMissionClock)
{
    struct Case {
        const char* what;
        int32_t end_in;  // seconds given to schedule_end
        float waited;    // mission seconds after it
        bool end_reached;
    };
    const Case ends[] = {
        {"not yet", 3, 2.9f, false},
        {"at the stamp", 3, 3.0f, true},
        {"long after", 1, 10.0f, true},
        {"now", 0, 0.0f, true},
        {"a negative delay has already passed", -5, 0.0f, true},
    };
    for (const Case& c : ends) {
        Mission& m = the_mission();
        // Cleared first so that the check below proves schedule_end arms the end, not an earlier
        // case.
        m.end_armed = false;
        m.schedule_end(c.end_in);
        EXPECT_TRUE(m.end_armed) << c.what;
        advance_seconds(c.waited);
        // The stamp itself counts as reached: 3 seconds after schedule_end(3) is enough, while 2.9
        // is not. A negative delay puts the stamp in the past, so it is reached without any wait.
        EXPECT_EQ(m.is_end_time_reached(), c.end_reached) << c.what;
    }

    struct GoneCase {
        const char* what;
        bool player;            // a live player agent on team 0
        int32_t hostile_alive;  // alive count of team 1, hostile to team 0
        int32_t neutral_alive;  // alive count of team 2, neutral
        float since_change;     // mission seconds since the counts changed
        int32_t asked;
        bool gone;
    };
    const GoneCase gone[] = {
        {"no player agent", false, 0, 0, 100.0f, 5, false},   {"an enemy is alive", true, 1, 0, 100.0f, 5, false},
        {"long enough", true, 0, 0, 5.0f, 5, true},           {"not long enough", true, 0, 0, 4.5f, 5, false},
        {"neutrals do not count", true, 0, 7, 6.0f, 5, true}, {"zero seconds", true, 0, 0, 0.0f, 0, true},
    };
    for (const GoneCase& c : gone) {
        Mission& m = the_mission();
        // The pool and the player's id are cleared together, so that no player from an earlier
        // case is left and the id does not name an agent that is gone.
        m.agent_pool.clear();
        m.player_agent = -1;
        if (c.player)
            add_player(0);
        m.get_team_relations(0).relations[1] = kRelationHostile;
        m.get_team_relations(0).relations[2] = kRelationNeutral;
        set_alive(0, 1);
        set_alive(1, c.hostile_alive);
        set_alive(2, c.neutral_alive);
        // The wait is measured from this stamp, so it must be set before the clock advances. Asked
        // for 5 seconds, 5.0 since the change is enough and 4.5 is not; asked for 0, no wait is
        // needed.
        m.agent_counts_changed_at = core::get_clock_seconds(core::kMissionClock);
        advance_seconds(c.since_change);
        EXPECT_EQ(m.enemies_gone_for(c.asked), c.gone) << c.what;
    }
}

TEST_F(MissionServicesTest, TeamCountsSeeOnlyAliveHumansOfTeamsZeroToSeven)
{
    Mission& m = the_mission();
    EXPECT_EQ(m.count_teams_with_alive_agents(), 0);
    EXPECT_EQ(m.get_last_team_with_alive_agents(), -1);
    set_alive(1, 3);
    set_alive(5, 1);
    // If the killed were counted, the answers below would be three teams and team 6 instead of two
    // and team 5.
    m.agent_counts[6][kAgentKilled] = 4;  // the dead count for nobody
    EXPECT_EQ(m.count_teams_with_alive_agents(), 2);
    EXPECT_EQ(m.get_last_team_with_alive_agents(), 5);
}

TEST_F(MissionServicesTest, ScaledTeamCountsStandForTemplateGroupsAndNeverRoundToZero)
{
    test_support::SettingsGuard<float> size{config::settings::battle.fBattleSize};
    config::settings::battle.fBattleSize = 1.0f;  // 5.25 men a group at an even advantage
    struct Case {
        const char* what;
        bool player;
        int32_t advantage;
        int32_t friends_alive;  // team 0, friendly to itself
        int32_t enemies_alive;  // team 1, hostile
        int32_t team;
        int32_t expected;
    };
    const Case cases[] = {
        {"no player agent", false, 0, 10, 10, 0, 0},
        {"nobody alive", true, 0, 0, 10, 0, 0},
        {"0.4 rounds up to 1", true, 0, 2, 0, 0, 1},
        {"21 / 5.25 = 4", true, 0, 21, 0, 0, 4},
        {"a share under a half rounds down", true, 0, 13, 0, 0, 2},       // 13 / 5.25 = 2.476
        {"just over a half rounds up", true, 0, 14, 0, 0, 3},             // 2.667
        {"an advantage of 15 doubles the group", true, 15, 21, 0, 0, 2},  // 21 / 10.5
        // The enemy sees the advantage reversed: (-15 + 15) / 15 is clamped to 0.2.
        {"the enemy sees the advantage reversed", true, 15, 0, 21, 1, 20},  // 21 / 1.05
        {"the advantage scale stops at 2.5", true, 60, 21, 0, 0, 2},        // 21 / 13.125 = 1.6
    };
    for (const Case& c : cases) {
        Mission& m = the_mission();
        m.agent_pool.clear();
        m.player_agent = -1;
        if (c.player)
            add_player(0);
        // The group size is 5.25 x (advantage + 15) / 15, with the scale held between 0.2 and 2.5.
        // An advantage of 15 gives a scale of 2 and a group of 10.5, so 21 men make 2 groups; 60
        // would give 5 but is held at 2.5, a group of 13.125.
        m.battle_advantage = c.advantage;
        // The relations to the player's team decide the sign of the advantage: team 0 sees it as
        // given and team 1, being hostile, sees it negated.
        m.get_team_relations(0).relations = {kRelationFriendly, kRelationHostile};
        m.get_team_relations(1).relations = {kRelationHostile, kRelationFriendly};
        set_alive(0, c.friends_alive);
        set_alive(1, c.enemies_alive);
        // The quotient is rounded to the nearest whole number, but a team with anyone alive
        // answers at least 1: 2 / 5.25 = 0.38 would round to 0 and is raised. Without a player
        // agent the answer is 0 even with ten alive.
        EXPECT_EQ(m.get_scaled_team_count(c.team), c.expected) << c.what;
    }
}

TEST_F(MissionServicesTest, DivisionOrdersAnswerTheOrderNumberThatSetsThem)
{
    test_support::SettingsGuard<bool> advanced{config::settings::battle_ai.bUseAdvancedFormation};
    Mission& m = the_mission();
    reset_teams();
    ASSERT_GT(m.team_count(), 1);
    Division& d = m.get_team(1).get_division(8);
    struct Case {
        int32_t movement, riding, weapon, fire;
        uint8_t free_fire;
        bool advanced;
        int32_t movement_order, riding_order, weapon_order, fire_order;
    };
    // The movement values do not match their order numbers: 0, 1 and 2 answer 2, 0 and 1, then 3
    // and 4 answer 11 and 14. Riding and weapon orders answer their own value. A value that no
    // order sets, such as movement 5, riding 3 or weapon 4, answers -1.
    const Case cases[] = {
        {0, 0, 0, 0, 1, false, 2, 0, 0, 0},    {1, 1, 1, 1, 1, false, 0, 1, 1, 1},
        {2, 2, 2, 2, 1, false, 1, 2, 2, -1},  // fire at my command has no order
        {3, 3, 3, 0, 0, true, 11, -1, 3, 1},  // advanced: held fire is order 1
        {4, -1, 4, 1, 1, true, 14, -1, -1, 0}, {5, 0, -1, 0, 1, false, -1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        d.movement_order = c.movement;
        d.riding_order = c.riding;
        d.weapon_order = c.weapon;
        d.fire_order = c.fire;
        d.free_fire = c.free_fire;
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced;
        // Division 12 is clamped to the last division, 8.
        EXPECT_EQ(m.get_division_movement_order(1, 12), c.movement_order) << c.movement;
        EXPECT_EQ(m.get_division_riding_order(1, 8), c.riding_order) << c.riding;
        EXPECT_EQ(m.get_division_weapon_order(1, 8), c.weapon_order) << c.weapon;
        // With advanced formations the free-fire flag decides and the stored fire order is
        // ignored: the row with fire order 1 and the flag set answers 0. Without them the stored
        // order decides, so the same pair answers 1.
        EXPECT_EQ(m.get_division_fire_order(1, 8), c.fire_order) << c.fire;
    }
    m.get_team(1).get_division(0).movement_order = 3;
    // The last case left division 8 with movement 5, which answers -1, so 11 cannot come from
    // clamping to the wrong end.
    EXPECT_EQ(m.get_division_movement_order(1, -4), 11) << "a negative division is division 0";
}

TEST_F(MissionServicesTest, OnlyTheCommanderOfAFreeFiringDivisionHasOne)
{
    Mission& m = the_mission();
    reset_teams();
    ASSERT_GT(m.team_count(), 2);
    EXPECT_FALSE(m.player_has_free_fire_division()) << "no player agent";
    const Agent& player = add_player(0);
    // With every commander cleared, the next check can only fail if a division is counted without
    // being the player's.
    for (Team& record : m.teams)
        for (Division& d : record.divisions)
            d.commander = -1;
    EXPECT_FALSE(m.player_has_free_fire_division());
    // The player is on team 0 but the division is on team 2, so the search has to cover the
    // divisions of all teams, not just the player's own.
    Division& d = m.get_team(2).get_division(4);
    d.commander = player.id();
    d.free_fire = 0;
    EXPECT_FALSE(m.player_has_free_fire_division());
    d.free_fire = 1;
    EXPECT_TRUE(m.player_has_free_fire_division());
}

TEST_F(MissionServicesTest, AnObjectIsFoundByItsEntityAmongLiveObjects)
{
    give_scene();
    Mission& m = the_mission();
    scene::Entity* first = m.scene->add_entity();
    scene::Entity* second = m.scene->add_entity();
    const int32_t a = m.mission_object_pool.allocate();
    const int32_t b = m.mission_object_pool.allocate();
    m.get_mission_object(a).entity = first;
    m.get_mission_object(b).entity = second;
    EXPECT_EQ(m.find_object_by_entity(second), b);
    EXPECT_EQ(m.find_object_by_entity(first), a);
    // Object b's entity is not cleared before it is freed, so the lookup has to go by whether the
    // object is live and not by the pointer alone.
    ASSERT_TRUE(m.mission_object_pool.free(b));
    EXPECT_EQ(m.find_object_by_entity(second), -1) << "a freed object is not found";
    m.get_mission_object(a).entity = nullptr;
}

TEST_F(MissionServicesTest, ShowingTheCursorAlsoShowsThePlayersArmourEverywhere)
{
    constexpr uint32_t kShownEverywhere = 0xFFFF;
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    // The screen state is shared by the whole program, so the cursor's visibility is kept here and
    // put back on the last line.
    const bool was_visible = screen.cursor_visible;
    screen.cursor_visible = false;
    Mission& m = the_mission();
    m.show_cursor_and_player_armour();
    EXPECT_TRUE(screen.cursor_visible) << "without a player agent too";

    resources::Mesh helmet;
    Agent& player = add_player(0);
    player.armour_meshes[0] = &helmet;
    // Starting from a single bit makes the change to the full mask visible, and hiding the cursor
    // again below makes the second call prove itself too.
    helmet.set_visibility_mask(1u);
    screen.cursor_visible = false;
    m.show_cursor_and_player_armour();
    EXPECT_TRUE(screen.cursor_visible);
    EXPECT_EQ(helmet.visibility_mask(), kShownEverywhere);
    // The helmet lives on this function's stack while the agent stays in the pool until the
    // fixture is torn down, so the agent must drop the pointer before the helmet is destroyed.
    player.armour_meshes[0] = nullptr;
    screen.cursor_visible = was_visible;
}

TEST_F(MissionServicesTest, TheHoldValueIsStored)
{
    the_mission().set_script_hold_value(7);
    EXPECT_EQ(the_mission().script_hold_value, 7);
}

TEST_F(MissionServicesTest, AScriptsLightTakesTheSetColourAndOffsetAndARadiusFromTheColourWithoutOne)
{
    // Copies the whole script context and writes it back in the destructor, so the colour and
    // offset set below do not reach other tests even when an assertion returns early.
    struct ContextGuard {
        script::TriggerContext saved = script::trigger_context();
        ~ContextGuard() { script::trigger_context() = saved; }
    } guard;
    script::TriggerContext& context = script::trigger_context();
    context.set_light_color(0.5f, 0.25f, 0.75f);  // r + g + b = 1.5
    context.set_effect_offset(1.0f, -2.0f, 3.5f);
    struct Case {
        const char* what;
        float radius;
        float expected;
    };
    const Case cases[] = {
        {"a radius given", 4.0f, 4.0f},
        {"none: 10 x (r + g + b)", 0.0f, 15.0f},
        {"a negative one counts as none", -3.0f, 15.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the flicker's magnitude and speed and the radius are passed in; the colour and the
        // position come from the context set above. A radius of zero or less is replaced by 10 x
        // 1.5 = 15.
        const std::unique_ptr<core::Light> light = Mission::create_light(0.3f, 2.0f, c.radius);
        ASSERT_NE(light, nullptr);
        EXPECT_FLOAT_EQ(light->radius, c.expected);
        EXPECT_EQ(light->kind, 0) << "a point light";
        EXPECT_EQ(light->color, core::Color(0.5f, 0.25f, 0.75f, 1.0f));
        EXPECT_EQ(light->second_color, light->color);
        EXPECT_FLOAT_EQ(light->position.x, 1.0f);
        EXPECT_FLOAT_EQ(light->position.y, -2.0f);
        EXPECT_FLOAT_EQ(light->position.z, 3.5f);
        EXPECT_FLOAT_EQ(light->flicker_magnitude, 0.3f);
        EXPECT_FLOAT_EQ(light->flicker_speed, 2.0f);
        EXPECT_EQ(light->flicker_phase, -1) << "drawn when first rendered";
    }
    // A later colour reaches only the lights made after it.
    const std::unique_ptr<core::Light> before = Mission::create_light(0.0f, 0.0f, 0.0f);
    context.set_light_color(1.0f, 1.0f, 1.0f);
    const std::unique_ptr<core::Light> after = Mission::create_light(0.0f, 0.0f, 0.0f);
    // The first light took its values when it was made, so it keeps 15 after the context turns
    // white; the second gets 10 x (1 + 1 + 1) = 30.
    EXPECT_FLOAT_EQ(before->radius, 15.0f);
    EXPECT_FLOAT_EQ(after->radius, 30.0f);
    EXPECT_EQ(after->color, core::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// Runs the same services in a real battle, where the counts and their change stamp come from the
// mission's update instead of being written by the test. The clock is put back only after the base
// fixture has torn the battle down.
class StartedBattleServicesTest : public FlatSiteBattleTest {
protected:
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        m_saved_clock = core::clock_ticks[core::kMissionClock];
    }
    void TearDown() override
    {
        FlatSiteBattleTest::TearDown();
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
    }
    uint64_t m_saved_clock = 0;
};

TEST_F(StartedBattleServicesTest, TheFrameBringsTheScheduledEndAndTheEnemiesBeingGone)
{
    constexpr float kFrame = 0.05f;
    prepare_soldier_against_soldier();
    Mission& m = the_mission();
    m.start();
    m.update(kFrame, true);
    Agent* ours = human_of_team(0);
    Agent* theirs = human_of_team(1);
    ASSERT_NE(ours, nullptr);
    ASSERT_NE(theirs, nullptr);
    // Without a player agent enemies_gone_for answers false whatever the counts, so the player
    // must be set before it is asked.
    m.player_agent = ours->id();
    EXPECT_EQ(m.count_teams_with_alive_agents(), 2);

    m.schedule_end(1);
    EXPECT_FALSE(m.enemies_gone_for(0)) << "the enemy soldier lives";
    // Only the status changes here; the counts still show two teams until the next update recounts
    // them and stamps the change.
    theirs->status = kAgentKilled;
    float waited = 0.0f;
    // Stops after about 0.9 seconds, short of both the scheduled second and a full second since
    // the recount. The four frames after the checks add 0.2, which passes both, even though the
    // change was stamped up to a frame after the end was scheduled.
    while (waited < 0.9f) {
        m.update(kFrame, true);
        waited += kFrame;
    }
    EXPECT_FALSE(m.is_end_time_reached());
    EXPECT_EQ(m.count_teams_with_alive_agents(), 1);
    EXPECT_TRUE(m.enemies_gone_for(0));
    EXPECT_FALSE(m.enemies_gone_for(1)) << "the count changed under a second ago";
    for (int32_t i = 0; i < 4; ++i)
        m.update(kFrame, true);
    EXPECT_TRUE(m.is_end_time_reached());
    EXPECT_TRUE(m.enemies_gone_for(1));
}

}  // namespace
}  // namespace zyn::mission
