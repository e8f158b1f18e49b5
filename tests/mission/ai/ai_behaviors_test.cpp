// Behaviour selection: the periods behaviours keep, the horse's rules,
// scripted destinations, orders, the enemy list, the alarm, and the choice
// itself with ties going to the lower behaviour.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "mission/ai/ai_behavior_scores.h"
#include "mission/ai/ai_think_fixture.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"

namespace zyn::mission {
namespace {

// Places agents in a test mission, sets their AI state, orders, scripted destination or
// surroundings, and checks which behaviour selection leaves in `agent.ai`. Many tests walk a table
// of cases in a loop within one mission, so agents, division orders and template values from one
// case are still there in the next unless the test overwrites them, kills them or clears them.
// Selection returns the behaviour held before the call, so the new one has to be read from
// `agent.ai.behaviour`.
class AiBehaviorsTest : public AiThinkTest {
protected:
    // Mission templates are global and one test loads its own, so they are dropped here, before
    // the base fixture tears down the mission.
    void TearDown() override
    {
        script::clear_mission_templates();
        AiThinkTest::TearDown();
    }
    // Returns a reference, so an order written through it lands in the agent's own division
    // record.
    static Division& division_of(Agent& agent) { return agent.get_division_record(); }
    // Sets the flag directly and leaves the other AI flags alone, so selection takes the alarmed
    // rules without any enemy having to be seen.
    static void alarm(Agent& agent) { agent.ai.ai_flags |= kAiFlagAlarmed; }
};

TEST_F(AiBehaviorsTest, EachBehaviourKeepsAPeriodAroundItsOwnBase)
{
    struct Case {
        int32_t behavior;
        float base;
    };
    const Case cases[] = {{kBehaviorHold, 5},
                          {kBehaviorMelee, 8},
                          {kBehaviorRanged, 10},
                          {kBehaviorChargeHorseback, 9},
                          {kBehaviorManeuverHorseback, 2},
                          {kBehaviorPatrol, 10},
                          {kBehaviorHorseRunAway, 10},
                          {kBehaviorRunAway, 5}};
    Agent& agent = place(0.0f, 0.0f);
    for (const Case& c : cases) {
        // Both extremes start outside any possible period, so the first draw replaces them.
        float low = 1e9f;
        float high = 0.0f;
        // The period is drawn at random on each switch. For melee, base 8, it must lie from 6 up
        // to but not including 10, and 200 draws must reach below 6.4 and above 9.6. Far fewer
        // draws could miss those outer bands by chance.
        for (int32_t i = 0; i < 200; ++i) {
            agent.set_ai_behavior(c.behavior);
            low = std::min(low, agent.ai.behaviour_period);
            high = std::max(high, agent.ai.behaviour_period);
        }
        EXPECT_EQ(agent.ai.behaviour, c.behavior);
        EXPECT_GE(low, 0.75f * c.base) << c.behavior;
        EXPECT_LT(high, 1.25f * c.base) << c.behavior;
        EXPECT_LT(low, 0.8f * c.base) << c.behavior << ": the draw spreads the period";
        EXPECT_GT(high, 1.2f * c.base) << c.behavior;
    }
}

TEST_F(AiBehaviorsTest, ABehaviourNumberOutsideTheTableChangesNothing)
{
    Agent& agent = place(0.0f, 0.0f);
    agent.set_ai_behavior(kBehaviorMelee);
    const float period = agent.ai.behaviour_period;
    // One below the table, the first number past its end, and one far beyond.
    for (const int32_t wrong : {-1, kBehaviorCount, 1000}) {
        agent.set_ai_behavior(wrong);
        EXPECT_EQ(agent.ai.behaviour, kBehaviorMelee);
        // Exact equality is meant: a rejected number must not even redraw the period.
        EXPECT_EQ(agent.ai.behaviour_period, period);
    }
}

// An order's request to choose weapons again is honoured (and forgotten)
// on the next switch, unless scripts turned weapon re-choice off.
TEST_F(AiBehaviorsTest, AWeaponRequestIsTakenOnTheNextSwitchWhenReChoiceIsOn)
{
    for (const uint8_t rechoice : {uint8_t{1}, uint8_t{0}}) {
        Agent& agent = place(0.0f, 0.0f);
        agent.ai.weapon_rechoice = rechoice;
        agent.order_flag = 1;
        agent.set_ai_behavior(kBehaviorPatrol);
        // With re-choice on, the switch uses up the request and the flag drops to 0; with it off,
        // the request stays at 1. The cast makes a failure print a number instead of a character.
        EXPECT_EQ(agent.order_flag, rechoice != 0 ? 0 : 1) << int{rechoice};
    }
}

TEST_F(AiBehaviorsTest, AHorseHoldsUnlessScriptedOrFrightenedAndBoltsOnlyWhenForcedLate)
{
    struct Case {
        const char* what;
        bool try_running_away;
        bool rider;
        bool frightened;
        bool scripted;
        float since_selection;  // seconds on the behaviour timer at selection
        int32_t expected;
        // The flag is read back after selection because bolting sets it: the last case starts calm
        // and ends frightened.
        bool frightened_after;
    };
    // The first case is both scripted and frightened, which shows the script taking precedence.
    // The two 500 s cases are well past the 121 s at which a free horse bolts, so it is the
    // setting or the rider that holds them, not the time.
    const Case cases[] = {
        {"scripted destination", true, false, true, true, 0.0f, kBehaviorGoToPosition, true},
        {"frightened", false, false, true, false, 0.0f, kBehaviorHorseRunAway, true},
        {"running away is off", false, false, false, false, 500.0f, kBehaviorHorseHold, false},
        {"a rider keeps it", true, true, false, false, 500.0f, kBehaviorHorseHold, false},
        {"the scheduler's selection", true, false, false, false, 0.0f, kBehaviorHorseHold, false},
        {"not yet a minute", true, false, false, false, 59.0f, kBehaviorHorseHold, false},
        {"forced after two minutes", true, false, false, false, 121.0f, kBehaviorHorseRunAway, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::settings::battle.bHorsesTryRunningAway = c.try_running_away;
        Agent& horse = place(0.0f, 0.0f, -1, kAgentHorse);
        // The link is written on both sides, horse to rider and rider to horse. `horse` is still
        // used after the second `place`, so placing an agent must not move the ones already in the
        // pool.
        if (c.rider) {
            Agent& rider = place(0.0f, 0.0f);
            horse.rider = rider.id();
            rider.mount = horse.id();
        }
        horse.frightened = c.frightened ? 1 : 0;
        if (c.scripted) {
            horse.ai.scripted_move_mode = kScriptedMoveGo;
            horse.ai.scripted_destination.origin = core::Vec4{7.0f, 8.0f, 0.0f, 0.0f};
        }
        // Winds the timer forward, as if the present behaviour had been chosen that long ago.
        horse.ai.behaviour_timer.set_elapsed(c.since_selection);
        (void)horse.score_ai_behaviors();
        EXPECT_EQ(horse.ai.behaviour, c.expected);
        EXPECT_EQ(horse.frightened != 0, c.frightened_after);
        if (c.scripted) {
            EXPECT_EQ(horse.ai.behaviour_target_position, (core::Vec4{7.0f, 8.0f, 0.0f, 0.0f}));
        }
    }
}

TEST_F(AiBehaviorsTest, ACalmHumanPatrolsUnlessAScriptSendsItSomewhere)
{
    for (const int32_t mode : {0, kScriptedMoveGo, kScriptedMoveGoNoFight, 2}) {
        Agent& agent = place(0.0f, 0.0f);
        agent.ai.scripted_move_mode = mode;
        // The destination is filled in for all four modes, so the mode alone decides whether it is
        // followed.
        agent.ai.scripted_destination.origin = core::Vec4{3.0f, 4.0f, 0.0f, 0.0f};
        (void)agent.score_ai_behaviors();
        const bool scripted = mode == kScriptedMoveGo || mode == kScriptedMoveGoNoFight;
        EXPECT_EQ(agent.ai.behaviour, scripted ? kBehaviorGoToPosition : kBehaviorPatrol) << mode;
        if (scripted) {
            EXPECT_EQ(agent.ai.behaviour_target_position, (core::Vec4{3.0f, 4.0f, 0.0f, 0.0f}));
            // A scripted destination has its own arrival distance; a place given by an order uses
            // 1 m on foot and 3 m mounted, as the orders test below checks.
            EXPECT_FLOAT_EQ(agent.ai.arrival_distance, 1.75f);
        }
    }
}

// The scores themselves, before the noise: a scripted destination scores 10
// whatever the enemies do and skips every other rule.
TEST_F(AiBehaviorsTest, AnAlarmedAgentWithAScriptedDestinationScoresOnlyGoingThere)
{
    Agent& agent = place(0.0f, 0.0f, 0);
    alarm(agent);
    // An enemy 2 m away and the stand order below are there to tempt other rules into scoring.
    place(0.0f, 2.0f, 1);
    division_of(agent).movement_order = kOrderStand;
    agent.ai.scripted_move_mode = kScriptedMoveGoNoFight;
    agent.ai.scripted_destination.origin = core::Vec4{30.0f, 0.0f, 0.0f, 0.0f};
    BehaviorScores scores;
    // Calls the scoring step directly, before noise is added, which is why the scores can be
    // compared exactly with 10 and 0.
    score_alarmed_behaviors(agent, -1, scores);
    for (int32_t b = 0; b < kBehaviorCount; ++b)
        EXPECT_EQ(scores[b], b == kBehaviorGoToPosition ? 10.0f : 0.0f) << b;
    EXPECT_EQ(scores.position[kBehaviorGoToPosition], (core::Vec4{30.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(agent.ai.enemy_count, 1) << "the enemy list is rebuilt first";
}

// Nothing scores: every behaviour ties at 0 and the lowest, "hold", wins;
// with enemy reinforcements still to come, "no enemies" wins with 1000.
TEST_F(AiBehaviorsTest, TiesGoToTheLowerBehaviourAndPendingEnemiesWin)
{
    core::TextFileReader reader;
    // The template needs two groups: the cases below use group 1 as the enemy of team 0, and the
    // end of the test uses group 0 as its friend.
    open_text(reader, "1\nmt_battle Battle 2 0 Battle\n2\n0 4098 0 0 2 0\n1 8193 0 0 2 0\n0\n");
    script::read_mission_templates(reader);
    Mission& m = the_mission();
    m.template_no = 0;
    struct Case {
        const char* what;
        uint32_t template_flags;
        int32_t pending;  // agents the enemy group has still to spawn
        int32_t expected;
    };
    const Case cases[] = {
        {"nothing scores", 0x2, 0, kBehaviorHold},
        {"enemies to come", 0x2, 3, kBehaviorNoEnemies},
        {"the template does not wait for them", 0x0, 3, kBehaviorHold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Bit 0x2 makes pending enemies matter: the same 3 pending agents give "no enemies" with
        // it and "hold" without it.
        m.template_flags = c.template_flags;
        script::get_mission_template(0).groups[1].pending_count = c.pending;
        Agent& agent = place(0.0f, 0.0f, 0);
        alarm(agent);
        // Starting from patrol makes every case a real change, so the resets checked below must
        // happen, and the returned old behaviour differs from the new one.
        agent.ai.behaviour = kBehaviorPatrol;
        EXPECT_EQ(agent.score_ai_behaviors(), kBehaviorPatrol) << "the previous behaviour";
        EXPECT_EQ(agent.ai.behaviour, c.expected);
        EXPECT_EQ(agent.ai.movement_period, 0.0f) << "a new behaviour moves in the next frame";
        EXPECT_EQ(agent.ai.last_melee_phase, -1);
    }
    // A friendly group's reinforcements do not count.
    m.template_flags = 0x2;
    // The last case left the flag off and 3 enemies pending. With the flag on again and the enemy
    // group at 0, the friendly group's 5 are all that could give a true answer.
    script::get_mission_template(0).groups[1].pending_count = 0;
    script::get_mission_template(0).groups[0].pending_count = 5;
    Agent& agent = place(0.0f, 0.0f, 0);
    EXPECT_FALSE(agent.has_pending_enemy_reinforcements());
}

TEST_F(AiBehaviorsTest, AnAgentRunningAwayIsNeverSwitchedBySelection)
{
    Agent& agent = place(0.0f, 0.0f);
    agent.ai.behaviour = kBehaviorRunAway;
    // A known value, so that an unchanged period shows no switch took place, not even one back to
    // the same behaviour.
    agent.ai.behaviour_period = 4.0f;
    agent.ai.last_attacker = 3;
    agent.ai.ranged_failed = 1;
    EXPECT_EQ(agent.score_ai_behaviors(), kBehaviorRunAway);
    EXPECT_EQ(agent.ai.behaviour, kBehaviorRunAway);
    EXPECT_EQ(agent.ai.behaviour_period, 4.0f);
    // Selection uses up the one-time notes, the last attacker and the failed shot, even when it
    // keeps the behaviour.
    EXPECT_EQ(agent.ai.last_attacker, -1) << "the attacker is taken anyway";
    EXPECT_EQ(agent.ai.ranged_failed, 0);
}

TEST_F(AiBehaviorsTest, OrdersSendAnAlarmedAgentToItsPlaceToStandOrOffItsHorse)
{
    struct Case {
        const char* what;
        int32_t movement_order;
        int32_t riding_order;
        bool crouching;
        bool mounted;
        int32_t expected;
    };
    // The last two cases share the dismount order and the horse; adding the stand order and
    // crouching turns the result from dismounting to going to the position.
    const Case cases[] = {
        {"charge: nothing scores", 0, 0, false, false, kBehaviorHold},
        {"stand where you are", kOrderStand, 0, false, false, kBehaviorGoToPosition},
        {"hold at a point", kOrderHold, 0, false, false, kBehaviorGoToPosition},
        {"dismount", 0, 2, false, true, kBehaviorDismount},
        {"crouching under a hold order outweighs dismounting", kOrderStand, 2, true, true, kBehaviorGoToPosition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = place(5.0f, 6.0f, 0);
        alarm(agent);
        agent.crouching = c.crouching ? 1 : 0;
        if (c.mounted) {
            Agent& horse = place(5.0f, 6.0f, -1, kAgentHorse);
            agent.mount = horse.id();
            horse.rider = agent.id();
        }
        Division& division = division_of(agent);
        division.movement_order = c.movement_order;
        division.riding_order = c.riding_order;
        division.last_commander = -1;
        (void)agent.score_ai_behaviors();
        EXPECT_EQ(agent.ai.behaviour, c.expected);
        if (c.expected == kBehaviorGoToPosition) {
            EXPECT_NE(agent.ai.move_flags & 0x20, 0) << "it runs there";
            // A mounted agent counts as arrived from farther off, 3 m against 1 m on foot.
            EXPECT_FLOAT_EQ(agent.ai.arrival_distance, c.mounted ? 3.0f : 1.0f);
        }
        // Standing takes the agent's own position as the target. The agent is at (5, 6), so a
        // target left at zero would fail here.
        if (c.movement_order == kOrderStand) {
            EXPECT_EQ(agent.ai.behaviour_target_position, agent.position);
        }
        // Orders belong to the division and not to the agent, so they are put back to 0 before the
        // next case.
        division.movement_order = 0;
        division.riding_order = 0;
    }
}

// A hero ordered to mount takes the nearest free horse it can ride within 60 m.
TEST_F(AiBehaviorsTest, AMountOrderSendsAHeroToTheNearestHorseItCanRide)
{
    struct Case {
        const char* what;
        float distance;
        bool ridden;
        int32_t difficulty;  // of the horse item
        bool takes;
    };
    // 50 m and 70 m lie on either side of the 60 m limit. The last two horses are well within it,
    // so the rider or the difficulty must be what rules them out.
    const Case cases[] = {
        {"a free horse near", 50.0f, false, 0, true},
        {"too far", 70.0f, false, 0, false},
        {"already ridden", 20.0f, true, 0, false},
        {"too hard to ride", 20.0f, false, 4, false},
    };
    script::ItemText easy;
    easy.id = "itm_easy_horse";
    easy.flags = script::kItemTypeHorse;
    script::ItemText hard = easy;
    hard.id = "itm_hard_horse";
    hard.difficulty = 4;
    // The order matters: the easy horse becomes item 0 and the hard one item 1, and the cases pick
    // between them by that index.
    load_item_kinds({easy, hard});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& hero = place(0.0f, 0.0f, 0);
        hero.troop = kHero;
        alarm(hero);
        Agent& horse = place(0.0f, c.distance, -1, kAgentHorse);
        horse.horse_item = script::ItemSlot(c.difficulty > 0 ? 1 : 0, 0u);
        if (c.ridden)
            horse.rider = place(0.0f, c.distance, 0).id();  // a friend: no enemy in the list
        // Riding order 1 is to mount; 2, used in the test above, is to dismount.
        division_of(hero).riding_order = 1;
        (void)hero.score_ai_behaviors();
        EXPECT_EQ(hero.ai.behaviour, c.takes ? kBehaviorMount : kBehaviorHold);
        if (c.takes) {
            EXPECT_EQ(hero.ai.behaviour_target_agent, horse.id());
        }
        // Left alive, the free horse at 50 m from the first case would be taken in the second,
        // where the hero must find none.
        horse.status = kAgentKilled;  // out of the next case's way
        if (c.ridden)
            the_mission().get_agent(horse.rider).status = kAgentKilled;
        division_of(hero).riding_order = 0;
    }
}

TEST_F(AiBehaviorsTest, TheEnemyListKeepsTheSixteenNearestEnemyHumansNearestFirst)
{
    Agent& agent = place(0.0f, 0.0f, 0);
    place(0.0f, 1.0f, 0);                        // a friend
    place(0.0f, 1.5f, 1, kAgentHorse);           // a horse
    place(0.0f, 2.0f, 1).status = kAgentKilled;  // dead
    std::vector<int32_t> enemies;
    // Index i stands at 30 - i metres, so `enemies[0]` is the farthest at 30 m, `enemies[18]` is
    // at 12 m and `enemies[19]` the nearest at 11 m.
    for (int32_t i = 0; i < 20; ++i)
        enemies.push_back(place(0.0f, 30.0f - static_cast<float>(i), 1).id());  // 30 m down to 11 m
    const int32_t level = place(0.0f, -12.0f, 1).id();  // as far as the 12 m one, listed later in the pool
    agent.collect_nearby_enemies();
    ASSERT_EQ(agent.ai.enemy_count, 16);
    // Of the two at 12 m, the one found later in the pool goes before the one already listed.
    const int32_t later = std::max(level, enemies[18]);
    const int32_t earlier = std::min(level, enemies[18]);
    // In metres: 11, 12, 12, 13.
    const int32_t expected_first[] = {enemies[19], later, earlier, enemies[17]};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(agent.ai.enemies[i].agent, expected_first[i]) << i;
    for (int32_t i = 1; i < 16; ++i)
        EXPECT_LE(agent.ai.enemies[i - 1].squared_distance, agent.ai.enemies[i].squared_distance);
    // Of 21 living enemies, 16 fit: one at 11 m, two at 12 m and one at each metre from 13 to 25.
    // Those from 26 to 30 m are dropped.
    EXPECT_FLOAT_EQ(agent.ai.enemies[15].squared_distance, 25.0f * 25.0f) << "the farther ones fall off";
    // The sign of the offset tells the two at 12 m apart, since their squared distances are equal.
    EXPECT_EQ(agent.ai.enemies[1].delta.y, later == level ? -12.0f : 12.0f);
    // `find` gives the place in the list, or -1 for an agent not on it, such as the one at 30 m.
    EXPECT_EQ(agent.ai.enemy_list().find(later), 1);
    EXPECT_EQ(agent.ai.enemy_list().find(enemies[0]), -1);
}

TEST_F(AiBehaviorsTest, AnAgentIsAlarmedBySeeingAnEnemyOrByAnAlarmedFriendBesideIt)
{
    struct Case {
        const char* what;
        float friend_distance;  // an alarmed friend; 0 none
        float enemy_distance;   // an enemy human ahead; 0 none
        bool alarmed;
    };
    const Case cases[] = {
        {"nobody", 0.0f, 0.0f, false},
        {"an alarmed friend within 10 m", 9.5f, 0.0f, true},
        {"an alarmed friend farther", 10.5f, 0.0f, false},
        {"an enemy in sight", 0.0f, 250.0f, true},
        {"an enemy out of sight", 0.0f, 305.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An alarmed friend or a visible enemy left from an earlier case would alarm this agent
        // too.
        kill_everyone();
        Agent& agent = place(0.0f, 0.0f, 0);
        // Starts above zero so that the reset to 0 by an alarm can be seen, and so can its
        // absence.
        agent.ai.behaviour_period = 5.0f;
        if (c.friend_distance > 0.0f)
            alarm(place(c.friend_distance, 0.0f, 0));
        if (c.enemy_distance > 0.0f)
            place(0.0f, c.enemy_distance, 1);
        // Runs the alarm check alone, without a selection, so the period seen below is the one the
        // alarm left.
        agent.update_ai_alarm();
        EXPECT_EQ((agent.ai.ai_flags & kAiFlagAlarmed) != 0, c.alarmed);
        EXPECT_EQ(agent.ai.behaviour_period, c.alarmed ? 0.0f : 5.0f) << "an alarm selects in the next frame";
    }
}

}  // namespace
}  // namespace zyn::mission
