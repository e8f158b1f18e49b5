// The melee decisions of an AI swordsman facing an enemy swordsman: what
// it does from a free stance by where the enemy stands and what its attack
// does, how a readied attack is let go, how parries and blocks end, and a
// parry raised through the defence machine in the direction of the
// enemy's attack.

#include <gtest/gtest.h>

#include <string>

#include "mission/agent/combat/combat_controls.h"
#include "mission/ai/ai_decision_fixture.h"

namespace zyn::mission {
namespace {

class AiMeleeDecisionTest : public AiDecisionTest {
protected:
    // A veteran swordsman at the origin and an enemy swordsman `distance`
    // ahead of it, turned towards it or away.
    void SetUp() override
    {
        AiDecisionTest::SetUp();
        fighter = &add_ai(0, core::Vec4{}, kVeteran);
        wield(*fighter, 0, 0, kSword);
    }

    Agent& place_enemy(float distance, bool facing_fighter, int32_t team = 1)
    {
        Agent& enemy = add_ai(team, core::Vec4{0.0f, distance, 0.0f, 0.0f}, kNovice);
        wield(enemy, 0, 0, kSword);
        enemy.set_facing_vector(core::Vec3{0.0f, facing_fighter ? -1.0f : 1.0f, 0.0f});
        enemy.look.set_vector(enemy.facing);
        face(*fighter, enemy);
        fighter->look.set_vector(fighter->facing);
        set_on(*fighter, enemy);
        return enemy;
    }

    Agent* fighter = nullptr;
};

TEST_F(AiMeleeDecisionTest, AFreeFighterAttacksAnOpenEnemyAndDefendsAgainstAThreat)
{
    struct Case {
        const char* what;
        float distance;
        bool enemy_faces;
        int32_t enemy_phase;
        bool shield;
        int32_t enemy_team;
        int32_t state;         // the combat state after one decision
        uint32_t defend_bits;  // pressed in that decision
    };
    const Case cases[] = {
        {"enemy open, in reach: attack", 1.5f, true, kAttackIdle, false, 1, kCombatReadying, 0},
        {"enemy readying, in its reach only: parry", 3.0f, true, kAttackReadying, false, 1, kCombatParrying, 0},
        {"enemy releasing, in its reach only: parry", 3.0f, true, kAttackReleasing, false, 1, kCombatParrying, 0},
        {"enemy readying but turned away: wait", 3.0f, false, kAttackReadying, false, 1, kCombatFree, 0},
        {"enemy releasing at a shield: block", 3.0f, true, kAttackReleasing, true, 1, kCombatBlocking,
         kInputDefendHold},
        {"enemy readying at a veteran's shield: shield up, no block yet", 3.0f, true, kAttackReadying, true, 1,
         kCombatFree, kInputDefendHold},
        {"enemy out of every reach: wait", 6.0f, true, kAttackReadying, false, 1, kCombatFree, 0},
        // In its own reach a fighter still meets a blow on its way rather than strike.
        {"enemy releasing in reach, at a shield: block", 1.5f, true, kAttackReleasing, true, 1, kCombatBlocking,
         kInputDefendHold},
        {"enemy releasing in reach: parry", 1.5f, true, kAttackReleasing, false, 1, kCombatParrying, 0},
        {"enemy readying in reach at a veteran's shield: attack, shield up", 1.5f, true, kAttackReadying, true, 1,
         kCombatReadying, kInputDefendHold},
        {"a friend: no fight", 1.5f, true, kAttackIdle, false, 0, kCombatFree, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& enemy = place_enemy(c.distance, c.enemy_faces, c.enemy_team);
        enemy.attack.attack_phase = c.enemy_phase;
        if (c.shield)
            wield(*fighter, 1, 1, kShield);
        else
            fighter->wielded[1] = -1;
        fighter->ai.combat_state = kCombatFree;
        fighter->ai.melee_timer.reset_delayed(-1.0f);
        decide(*fighter);
        EXPECT_EQ(fighter->ai.combat_state, c.state);
        EXPECT_EQ(fighter->ai.decision_word & kInputAnyDefend, c.defend_bits);
        EXPECT_EQ(fighter->ai.decision_word & kInputAnyAttack, 0u);
        remove(enemy);
    }
}

TEST_F(AiMeleeDecisionTest, AReadiedAttackIsPressedThenLetGoInReach)
{
    Agent& enemy = place_enemy(1.5f, true);
    fighter->ai.combat_state = kCombatReadying;
    fighter->ai.aim_timer.reset_delayed(1.0f);
    decide(*fighter);
    const uint32_t pressed = fighter->ai.decision_word & kInputAnyAttack;
    EXPECT_NE(pressed, 0u) << "the attack is readied in a direction";
    EXPECT_EQ(fighter->ai.combat_state, kCombatReadying);
    // Once readying and the timer has passed, in reach: released.
    fighter->attack.attack_phase = kAttackReadying;
    fighter->ai.aim_timer.reset();
    decide(*fighter, fighter->ai.decision_word);
    EXPECT_EQ(fighter->ai.combat_state, kCombatReleasing);
    EXPECT_EQ(fighter->ai.decision_word & kInputAnyAttack, 0u) << "the key is let go";
    EXPECT_LT(fighter->ai.aim_timer.get_elapsed_seconds(), 0.0f);
    // Held too long out of reach: given up with a defence press.
    enemy.position.y = 30.0f;
    fighter->ai.combat_state = kCombatReadying;
    fighter->ai.aim_timer.reset();
    decide(*fighter, pressed);
    EXPECT_EQ(fighter->ai.combat_state, kCombatFree);
    EXPECT_EQ(fighter->ai.decision_word & kInputDefendHold, kInputDefendHold);
}

TEST_F(AiMeleeDecisionTest, ParriesAndBlocksEndWithTheEnemysAttack)
{
    Agent& enemy = place_enemy(3.0f, true);
    struct Case {
        int32_t state;
        int32_t enemy_phase;
        float timer_left;  // seconds on the melee timer
        bool may_stay;     // the state may go on
    };
    const Case cases[] = {
        {kCombatParrying, kAttackReleasing, 0.5f, true},
        {kCombatParrying, kAttackReleasing, -0.1f, false},  // timer passed
        {kCombatBlocking, kAttackReadying, 1.0f, true},
        {kCombatBlocking, kAttackIdle, 1.0f, false},  // the attack is over
        {kCombatBlocking, kAttackReadying, -0.1f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + ", enemy phase " + std::to_string(c.enemy_phase));
        enemy.attack.attack_phase = c.enemy_phase;
        fighter->ai.combat_state = c.state;
        fighter->ai.melee_timer.reset_delayed(c.timer_left);
        decide(*fighter);
        EXPECT_EQ(fighter->ai.decision_word & kInputDefendHold, kInputDefendHold);
        if (c.may_stay)
            EXPECT_EQ(fighter->ai.combat_state, c.state);
        else if (c.enemy_phase == kAttackIdle)
            EXPECT_TRUE(fighter->ai.combat_state == kCombatFree || fighter->ai.combat_state == kCombatReadying);
        else
            EXPECT_EQ(fighter->ai.combat_state, kCombatFree);
    }
}

TEST_F(AiMeleeDecisionTest, AFighterLosingItsTargetCancelsItsAttack)
{
    Agent& enemy = place_enemy(1.5f, true);
    fighter->ai.combat_state = kCombatReadying;
    enemy.status = kAgentKilled;
    decide(*fighter, kInputAttackRight);
    EXPECT_EQ(fighter->ai.combat_state, kCombatFree);
    EXPECT_EQ(fighter->ai.decision_word & kInputDefendHold, kInputDefendHold);
    decide(*fighter, kInputAttackRight | kInputDefendHold);
    EXPECT_EQ(fighter->ai.decision_word & kInputDefendHold, 0u) << "an attack already cancelled needs no cancel";
}

TEST_F(AiMeleeDecisionTest, AParryIsRaisedInTheDirectionOfTheEnemysAttack)
{
    for (const int32_t direction : {kDirectionRight, kDirectionLeft, kDirectionOverswing}) {
        SCOPED_TRACE(direction);
        Agent& enemy = place_enemy(2.5f, true);
        // The enemy readies a real attack through its melee machine.
        enemy.controller = kControllerLocalPlayer;
        for (int32_t frame = 0; frame < 5; ++frame) {
            enemy.action_controls = attack_direction_to_bit(direction);
            step(enemy);
        }
        ASSERT_EQ(enemy.attack.attack_phase, kAttackReadying);
        fighter->ai.combat_state = kCombatFree;
        fighter->ai.melee_timer.reset_delayed(-1.0f);
        fighter->attack.reset();
        fighter->channels[kUpperChannel].reset();
        decide(*fighter);
        ASSERT_EQ(fighter->ai.combat_state, kCombatParrying);
        decide(*fighter);
        ASSERT_EQ(fighter->ai.decision_word & kInputDefendHold, kInputDefendHold);
        // The decision reaches the fighter's controls; its defence machine blocks.
        fighter->action_controls = fighter->ai.decision_word;
        step(*fighter);
        EXPECT_NE(fighter->attack.defend_phase, 0);
        EXPECT_EQ(fighter->melee.current_defend, fighter->choose_defend_actions(defend_direction_to_bit(direction)));
        remove(enemy);
    }
}

// From a free stance, with no one moving: the sword of 95 cm reaches
// 0.95 + 1.1 m (0.3 less riding, 0.7 more at a rider); the enemy's sword
// threatens within (0.95 + 1.9) x 1.3 m; bare hands reach 2.5 m and keep
// the guard up within 2.8 m. A rider's gap that does not close counts
// 0.2 m more.
TEST_F(AiMeleeDecisionTest, ReachAndThreatDistancesFromAFreeStance)
{
    struct Case {
        const char* what;
        float distance;
        bool enemy_rides;
        bool fighter_rides;
        bool unarmed;  // both
        int32_t enemy_phase;
        int32_t state;
        uint32_t defend_bits;
    };
    const Case cases[] = {
        {"just in reach", 2.0f, false, false, false, kAttackIdle, kCombatReadying, 0},
        {"just out of reach", 2.1f, false, false, false, kAttackIdle, kCombatFree, 0},
        {"a rider in reach further out", 2.7f, true, false, false, kAttackIdle, kCombatReadying, 0},
        {"a rider just out of reach", 2.8f, true, false, false, kAttackIdle, kCombatFree, 0},
        {"riding, the reach is shorter", 1.5f, false, true, false, kAttackIdle, kCombatReadying, 0},
        {"riding, out of the shorter reach", 1.6f, false, true, false, kAttackIdle, kCombatFree, 0},
        {"within the enemy's threat: parry", 3.6f, false, false, false, kAttackReadying, kCombatParrying, 0},
        {"outside the enemy's threat", 3.8f, false, false, false, kAttackReadying, kCombatFree, 0},
        {"bare hands within 2.8 m: guard up", 2.7f, false, false, true, kAttackIdle, kCombatFree, kInputDefendHold},
        {"bare hands beyond 2.8 m", 2.9f, false, false, true, kAttackIdle, kCombatFree, 0},
        {"bare hands in reach", 2.4f, false, false, true, kAttackIdle, kCombatReadying, kInputDefendHold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& enemy = place_enemy(c.distance, true);
        enemy.attack.attack_phase = c.enemy_phase;
        Agent* enemy_horse = nullptr;
        Agent* fighter_horse = nullptr;
        if (c.enemy_rides) {
            enemy_horse = &add_agent(kAgentHorse, 1);
            enemy_horse->position = enemy.position;
            enemy.mount = enemy_horse->id();
            enemy_horse->rider = enemy.id();
        }
        if (c.fighter_rides) {
            fighter_horse = &add_agent(kAgentHorse, 0);
            fighter->mount = fighter_horse->id();
            fighter_horse->rider = fighter->id();
        }
        if (c.unarmed) {
            fighter->wielded[0] = -1;
            enemy.wielded[0] = -1;
        }
        fighter->ai.combat_state = kCombatFree;
        fighter->ai.melee_timer.reset_delayed(-1.0f);
        decide(*fighter);
        EXPECT_EQ(fighter->ai.combat_state, c.state);
        EXPECT_EQ(fighter->ai.decision_word & kInputAnyDefend, c.defend_bits);
        fighter->mount = -1;
        wield(*fighter, 0, 0, kSword);
        remove(enemy);
        for (Agent* horse : {enemy_horse, fighter_horse}) {
            if (horse) {
                horse->status = kAgentLeft;
                (void)the_mission().agent_pool.free(horse->id());
            }
        }
    }
}

// A readied attack in reach is let go after (4.9 / (level + 40) + 0.25 x
// the AI reduction + 0.6) x 100 / speed rating seconds; out of reach it is
// given up beyond four reaches, or after 8 s of holding.
TEST_F(AiMeleeDecisionTest, TheReleaseWaitAndWhenAReadiedAttackIsGivenUp)
{
    Agent& enemy = place_enemy(1.5f, true);
    fighter->attack.attack_phase = kAttackReadying;
    fighter->ai.combat_state = kCombatReadying;
    fighter->ai.aim_timer.reset();
    decide(*fighter, kInputAttackOverswing);
    ASSERT_EQ(fighter->ai.combat_state, kCombatReleasing);
    const float wait = 4.9f / (30.0f + 40.0f) + 0.25f * 2.0f + 0.6f;
    EXPECT_NEAR(-fighter->ai.aim_timer.get_elapsed_seconds(), wait, 1e-4f);

    struct Case {
        float distance;
        float held;
        int32_t state;
    };
    const Case cases[] = {
        {8.0f, 0.0f, kCombatReadying},  // within 4 x 2.05 m
        {8.4f, 0.0f, kCombatFree},
        {5.0f, 7.9f, kCombatReadying},
        {5.0f, 8.1f, kCombatFree},
    };
    for (const Case& c : cases) {
        enemy.position.y = c.distance;
        fighter->ai.combat_state = kCombatReadying;
        fighter->ai.aim_timer.reset_delayed(-c.held);
        decide(*fighter, kInputAttackOverswing);
        EXPECT_EQ(fighter->ai.combat_state, c.state) << c.distance << " " << c.held;
    }
}

}  // namespace
}  // namespace zyn::mission
