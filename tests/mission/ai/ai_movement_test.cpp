// The movement layer: a foot soldier's retreat urge filling to ten times
// its scale before it falls back towards its friends (never with the
// no-fall-back value or a scripted destination), a melee agent without
// enemies, a rider that passed its target turning away, and a runaway
// horse heading for the nearest edge of the field.

#include <gtest/gtest.h>

#include <cmath>

#include "mission/agent/agent.h"
#include "mission/ai/ai_fixture.h"
#include "mission/ai/ai_move_flags.h"

namespace zyn::mission {
namespace {

class AiMovementTest : public AiTest {};

TEST_F(AiMovementTest, TheRetreatUrgeFillsToTenTimesItsScaleThenTheSoldierFallsBack)
{
    struct Case {
        const char* what;
        float scale;
        int32_t reduce_battle_ai;
    };
    const Case cases[] = {
        {"scale 1", 1.0f, 2},
        {"scale 1000: the urge reaches 10,000", 1000.0f, 2},
        {"full battle AI fills more slowly", 1.0f, 0},
    };
    for (const Case& c : cases) {
        config::settings::battle_ai.iReduceBattleAi = c.reduce_battle_ai;
        Agent& soldier = add_fighter(kOwnTeam, 0.0f, 0.0f);
        const Agent& enemy = add_fighter(kEnemyTeam, 0.0f, 2.0f);
        add_fighter(kOwnTeam, 0.0f, -6.0f);  // a friend behind
        soldier.ai.behaviour = kBehaviourMelee;
        soldier.ai.retreat_urge_scale = c.scale;
        float previous = 0.0f;
        int32_t updates = 0;
        while (soldier.ai.melee_phase == 0 && updates < 100000) {
            soldier.update_ai_movement();
            ++updates;
            ASSERT_GE(soldier.ai.retreat_urge, previous) << c.what << ": the urge only grows while engaging";
            previous = soldier.ai.retreat_urge;
            ASSERT_EQ(soldier.ai.combat_target, enemy.id()) << c.what;
            if (soldier.ai.melee_phase == 0) {
                ASSERT_LT(soldier.ai.retreat_urge, 10.0f * c.scale) << c.what;
            }
        }
        EXPECT_EQ(soldier.ai.melee_phase, 1) << c.what;
        EXPECT_FLOAT_EQ(soldier.ai.retreat_urge, 10.0f * c.scale) << c.what;
        EXPECT_GT(updates, 1) << c.what;
        // Unless the update that filled the urge also closed in (then the
        // soldier keeps closing in until the next selection), the next one
        // falls back: away from the enemy, towards the friend (15 m; outside
        // the empty field every scatter shrinks to almost nothing).
        const bool closed_in_when_full = soldier.ai.last_melee_phase == 1;
        soldier.update_ai_movement();
        if (closed_in_when_full) {
            EXPECT_EQ(soldier.ai.move_flags & kMoveToAgent, kMoveToAgent) << c.what;
        } else {
            EXPECT_EQ(soldier.ai.move_flags & kMoveToPosition, kMoveToPosition) << c.what;
            EXPECT_LT(soldier.ai.move_target_position.y, -5.0f) << c.what;
        }
        EXPECT_LE(soldier.ai.retreat_urge, 10.0f * c.scale) << c.what;
        the_mission().agent_pool.clear();
    }
}

// A lone soldier's urge barely empties (no friends near), so a selection
// finds it still full. Closing in on the update after the selection, the
// soldier must keep closing in, not turn round next time: otherwise two
// lone swordsmen step in and walk 15 m apart after every selection and
// never fight again. Only an update that fills the urge without closing in
// leads to the one fall-back move, which is not repeated while it lasts.
TEST_F(AiMovementTest, AFullUrgeFallsBackOnlyWhenTheUpdateThatFilledItDidNotCloseIn)
{
    struct Case {
        const char* what;
        int32_t last_melee_phase;  // -1 as every selection leaves it, 0 while engaging
        int32_t crowd;             // enemies within 5 m; six leave no chance to close in
        bool falls_back;
    };
    const Case cases[] = {
        {"just selected: closes in and keeps closing in", -1, 1, false},
        {"engaging, no closing move drawn: falls back once", 0, 6, true},
    };
    for (const Case& c : cases) {
        Agent& soldier = add_fighter(kOwnTeam, 0.0f, 0.0f);
        const Agent& enemy = add_fighter(kEnemyTeam, 0.0f, 2.0f);
        for (int32_t i = 1; i < c.crowd; ++i)
            add_fighter(kEnemyTeam, 3.0f, 1.0f + 0.5f * static_cast<float>(i));
        soldier.ai.behaviour = kBehaviourMelee;
        soldier.ai.combat_target = enemy.id();
        soldier.ai.melee_phase = 0;
        soldier.ai.last_melee_phase = c.last_melee_phase;
        soldier.ai.retreat_urge = 10.0f;
        soldier.ai.move_flags = 0;
        soldier.update_ai_movement();
        ASSERT_EQ(soldier.ai.melee_phase, 1) << c.what << ": the urge is full";
        EXPECT_EQ(soldier.ai.move_flags & kMoveToAgent, c.falls_back ? 0 : kMoveToAgent) << c.what;
        int32_t fall_backs = 0;
        for (int32_t i = 0; i < 8; ++i) {
            const core::Vec4 before = soldier.ai.move_target_position;
            const int32_t flags_before = soldier.ai.move_flags;
            soldier.update_ai_movement();
            ASSERT_EQ(soldier.ai.melee_phase, 1) << c.what << ": only a selection resets the phase";
            if ((soldier.ai.move_flags & kMoveToPosition) != 0 &&
                ((flags_before & kMoveToPosition) == 0 || !(before == soldier.ai.move_target_position))) {
                ++fall_backs;
                EXPECT_LT(soldier.ai.move_target_position.y, -5.0f) << c.what << ": away from the enemies";
            }
        }
        if (c.falls_back) {
            EXPECT_EQ(fall_backs, 1) << c.what;
        } else {
            EXPECT_EQ(fall_backs, 0) << c.what;
            EXPECT_EQ(soldier.ai.move_flags & kMoveToAgent, kMoveToAgent) << c.what;
            EXPECT_EQ(soldier.ai.followed_agent, enemy.id()) << c.what;
        }
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiMovementTest, AFullBattleAiNeedsMoreUpdatesThanAReducedOne)
{
    int32_t updates[2] = {};
    for (int32_t reduce : {0, 2}) {
        config::settings::battle_ai.iReduceBattleAi = reduce;
        core::crt_srand(7);
        Agent& soldier = add_fighter(kOwnTeam, 0.0f, 0.0f);
        add_fighter(kEnemyTeam, 0.0f, 2.0f);
        soldier.ai.behaviour = kBehaviourMelee;
        soldier.ai.retreat_urge_scale = 100.0f;
        while (soldier.ai.melee_phase == 0 && updates[reduce / 2] < 100000) {
            soldier.update_ai_movement();
            ++updates[reduce / 2];
        }
        the_mission().agent_pool.clear();
    }
    EXPECT_GT(updates[0], updates[1]);
}

TEST_F(AiMovementTest, NoFallBackValueOrScriptedDestinationKeepsTheUrgeAtZero)
{
    struct Case {
        const char* what;
        int32_t no_fall_back;
        int32_t scripted_move_mode;
    };
    const Case cases[] = {
        {"no fall-back value", 1, 0},
        {"scripted destination, mode 1", 0, 1},
        {"scripted destination, mode 4", 0, 4},
    };
    for (const Case& c : cases) {
        Agent& soldier = add_fighter(kOwnTeam, 0.0f, 0.0f);
        add_fighter(kEnemyTeam, 0.0f, 2.0f);
        soldier.ai.behaviour = kBehaviourMelee;
        soldier.ai.no_fall_back = c.no_fall_back;
        soldier.ai.scripted_move_mode = c.scripted_move_mode;
        soldier.ai.scripted_destination.origin = core::Vec4{30.0f, 30.0f, 0.0f, 0.0f};
        for (int32_t i = 0; i < 200; ++i) {
            soldier.update_ai_movement();
            ASSERT_EQ(soldier.ai.retreat_urge, 0.0f) << c.what;
            ASSERT_EQ(soldier.ai.melee_phase, 0) << c.what;
        }
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiMovementTest, AMeleeAgentTakesItsAttackerThenAnyEnemyAndWithoutOneStopsLooking)
{
    Agent& soldier = add_fighter(kOwnTeam, 0.0f, 0.0f);
    soldier.ai.behaviour = kBehaviourMelee;
    soldier.ai.look_flags = kLookAtTarget;
    soldier.update_ai_movement();
    EXPECT_EQ(soldier.ai.combat_target, -1);
    EXPECT_EQ(soldier.ai.look_flags, 0);

    const Agent& far = add_fighter(kEnemyTeam, 0.0f, 40.0f);
    const Agent& attacker = add_fighter(kEnemyTeam, 0.0f, 60.0f);
    soldier.ai.last_attacker = attacker.id();
    soldier.update_ai_movement();
    EXPECT_EQ(soldier.ai.combat_target, attacker.id()) << "the attacker before any other enemy";
    EXPECT_EQ(soldier.ai.move_flags & kMoveToAgent, kMoveToAgent);
    EXPECT_EQ(soldier.ai.followed_agent, attacker.id());
    EXPECT_FLOAT_EQ(soldier.ai.arrival_distance, 0.5f) << "no item in hand";

    soldier.ai.last_attacker = -1;
    soldier.ai.combat_target = -1;
    soldier.update_ai_movement();
    EXPECT_EQ(soldier.ai.combat_target, far.id()) << "the nearest enemy within 300 m";
}

TEST_F(AiMovementTest, ARiderThatPassedItsTargetManoeuvresForOneAndAHalfToTwoAndAHalfSeconds)
{
    Agent& rider = add_fighter(kOwnTeam, 0.0f, 0.0f);
    mount(rider);
    rider.facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    const Agent& behind = add_fighter(kEnemyTeam, 0.0f, -5.0f);
    rider.ai.behaviour = kBehaviourChargeHorseback;
    rider.ai.behaviour_target_agent = behind.id();
    rider.update_ai_movement();
    EXPECT_EQ(rider.ai.behaviour, kBehaviourManeuverHorseback);
    EXPECT_GE(rider.ai.behaviour_period, 1.5f);
    EXPECT_LT(rider.ai.behaviour_period, 2.5f);

    Agent& on_foot = add_fighter(kOwnTeam, 10.0f, 0.0f);
    on_foot.ai.behaviour = kBehaviourChargeHorseback;
    on_foot.ai.behaviour_period = 3.0f;
    on_foot.update_ai_movement();
    EXPECT_EQ(on_foot.ai.behaviour, kBehaviourChargeHorseback);
    EXPECT_EQ(on_foot.ai.behaviour_period, 0.0f) << "a charge needs a horse";
}

TEST_F(AiMovementTest, ARunawayHorseRarelyHeadsForTheNearestEdgeAndOtherwiseGallopsAhead)
{
    the_mission().outer_bounds = {0.0f, 0.0f, 200.0f, 100.0f};
    struct Case {
        const char* what;
        float x;
        float y;
        core::Vec4 away;
    };
    const Case cases[] = {
        {"near the low x edge", 10.0f, 50.0f, {-1, 0, 0, 0}},
        {"near the high y edge", 100.0f, 95.0f, {0, 1, 0, 0}},
        {"a tie goes to the later edge", 50.0f, 50.0f, {0, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Agent& horse = add_agent(kAgentHorse, 7);
        horse.controller = kControllerAi;
        horse.position = core::Vec4{c.x, c.y, 0.0f, 0.0f};
        horse.facing = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        horse.ai.behaviour = kBehaviourHorseRunAway;
        int32_t to_edge = 0;
        int32_t ahead = 0;
        const int32_t kUpdates = 4000;
        for (int32_t i = 0; i < kUpdates; ++i) {
            horse.ai.move_target_position = horse.position;
            horse.update_ai_movement();
            const core::Vec4 d = horse.ai.move_target_position - horse.position;
            if (d.to_vec3().length() < 1.0f)
                continue;
            // 25 m towards the edge scattered by 5, or 20 m ahead scattered by 15.
            if ((d.x * c.away.x + d.y * c.away.y) > 19.0f)
                ++to_edge;
            else if (d.x > 4.0f)
                ++ahead;
        }
        EXPECT_GT(to_edge, 0) << c.what;
        EXPECT_LT(to_edge, kUpdates / 50) << c.what << ": about once a hundred updates";
        EXPECT_GT(ahead, to_edge) << c.what;
        EXPECT_EQ(horse.ai.combat_target, -1) << c.what;
        EXPECT_FLOAT_EQ(horse.ai.arrival_distance, 3.0f) << c.what;
        the_mission().agent_pool.clear();
    }
}

}  // namespace
}  // namespace zyn::mission
