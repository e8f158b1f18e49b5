// The defender's answer to a blocked blow, the kick's rules and the speed
// of off-hand actions, on agents under scripted state: a blow far stronger
// than the blocking item gives the heavy reaction on a plain block, every
// other block or parry the light one, and the next attack waits; a kick is
// chosen by the agent's own pace and refused once a shield is raised far
// enough; an off-hand action with a free shield hand plays at the weapon's
// speed on every side.

#include <gtest/gtest.h>

#include <cmath>

#include "core/context/game_context.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"

namespace zyn::mission {
namespace {

constexpr int32_t kShieldReady = 319;  // the shield's block without a direction
constexpr int32_t kLightReaction = 321;
constexpr int32_t kHeavyReaction = 323;

class AgentBlockReactionTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        script::ItemText sword;
        sword.flags = script::kItemTypeOneHanded;
        sword.weight = 1.0f;
        sword.speed_rating = 80;
        script::ItemText great_axe;
        great_axe.flags = script::kItemTypeTwoHanded;
        great_axe.weight = 3.0f;
        great_axe.speed_rating = 90;
        script::ItemText shield;
        shield.flags = script::kItemTypeShield;
        shield.weight = 3.0f;
        shield.weapon_length = 50;  // resistance (0.35 + 0.9 + 1) x 1.8 = 4.05
        shield.hit_points = 100;
        load_items({sword, great_axe, shield});
    }
    static constexpr int32_t kSword = 0, kGreatAxe = 1, kShield = 2;

    // A defender holding the shield block, its next attack free to start.
    Agent& add_defender()
    {
        Agent& defender = add_human(1);
        wield(defender, 0, 0, kSword);
        wield(defender, 1, 1, kShield);
        defender.melee.current_defend = {kShieldReady, kShieldReady + 1};
        (void)defender.set_action(kUpperChannel, kShieldReady + 1);
        defender.melee_timers[2].reset();
        return defender;
    }
};

TEST_F(AgentBlockReactionTest, APlainBlockOfAFarStrongerBlowGivesTheHeavyReactionAndTheLongerDelay)
{
    struct Case {
        const char* what;
        int32_t weapon;
        int32_t direction;
        float power;
        float hold_time;
        bool plain_block;
        int32_t outcome;
        int32_t reaction;  // -1: none
    };
    // The great axe's overswing, held to the peak: blow 1.3 x (1.3 x 1.4 x 2 x 2) x 1.5 = 14.2, 3.5 times the shield.
    const Case cases[] = {
        {"a held overswing of the great axe on a plain block", kGreatAxe, 3, 1.3f, 0.55f, true, kSweepBlocked,
         kHeavyReaction},
        {"the same blow not marked a plain block", kGreatAxe, 3, 1.3f, 0.55f, false, kSweepBlocked, kLightReaction},
        {"the same blow met by a timed parry", kGreatAxe, 3, 1.3f, 0.55f, true, kSweepTimedParry, kLightReaction},
        {"a thrust of the great axe carries no blow", kGreatAxe, 0, 1.3f, 0.55f, true, kSweepBlocked, kLightReaction},
        {"a blow released at once (hold factor 1.0)", kGreatAxe, 3, 1.3f, 0.0f, true, kSweepBlocked, kLightReaction},
        {"a sword's swing is too light", kSword, 1, 1.3f, 0.55f, true, kSweepBlocked, kLightReaction},
        {"a chamber block plays no reaction", kGreatAxe, 3, 1.3f, 0.55f, true, kSweepChamberBlock, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& defender = add_defender();
        AttackState attack;
        attack.reset();
        attack.direction = c.direction;
        attack.power = c.power;
        attack.hold_time = c.hold_time;
        attack.plain_block = c.plain_block ? 1 : 0;
        Hit hit;
        hit.weapon = script::ItemSlot(c.weapon, 0);
        hit.damage_type = 0;
        EXPECT_EQ(defender.play_block_reaction(hit, attack, c.outcome), c.reaction);
        if (c.reaction < 0) {
            EXPECT_EQ(defender.channels[kUpperChannel].requested, kShieldReady + 1);
            EXPECT_GE(defender.melee_timers[2].get_elapsed_seconds(), 0.0f) << "the next attack is not delayed";
            continue;
        }
        EXPECT_EQ(defender.channels[kUpperChannel].requested, c.reaction);
        const float delay = c.reaction == kHeavyReaction ? 0.52f : 0.02f;
        EXPECT_NEAR(defender.melee_timers[2].get_elapsed_seconds(), -delay, 1e-4f);
    }
}

TEST_F(AgentBlockReactionTest, BluntBlowsAndHeavyWeaponsWeighMoreAgainstTheBlockingItem)
{
    AttackState attack;
    attack.reset();
    attack.direction = 1;
    attack.power = 1.0f;
    attack.hold_time = 0.55f;  // hold factor 1.5
    const script::ItemSlot axe(kGreatAxe, 0);
    EXPECT_FLOAT_EQ(block_blow(attack, 0, axe), 1.0f * 1.4f * 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(block_blow(attack, 2, axe), 1.5f * 1.4f * 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(block_blow(attack, 2, script::ItemSlot()), 1.5f * 1.5f);  // fists: no weapon factors
    attack.hold_time = 0.1f;                                                  // hold factor 1.1: no blow at all
    EXPECT_FLOAT_EQ(block_blow(attack, 2, axe), 0.0f);

    EXPECT_NEAR(block_resistance(script::ItemSlot(kShield, 0)), 4.05f, 1e-4f);
    EXPECT_NEAR(block_resistance(script::ItemSlot(kSword, 0)), 1.0f * (100.0f / 80.0f) * (100.0f / 80.0f) * 1.5f,
                1e-4f);
    EXPECT_NEAR(block_resistance(script::ItemSlot(kGreatAxe, 0)),
                2.0f * (100.0f / 90.0f) * (100.0f / 90.0f) * 1.5f * 1.3f, 1e-4f);
    EXPECT_FLOAT_EQ(block_resistance(script::ItemSlot()), 1.0f);
}

TEST_F(AgentBlockReactionTest, TheKickFollowsTheAgentsOwnPaceAndARaisedShieldRefusesIt)
{
    struct PaceCase {
        const char* what;
        float side;
        float forward;
        float world_x;  // how fast the world carries the agent along x
        int32_t action;
    };
    const PaceCase paces[] = {
        {"standing still on a moving floor", 0.0f, 0.0f, 4.0f, 24},
        {"walking 1.2 m/s aside", 1.2f, 0.0f, 0.0f, 23},
        {"running forward 3.2 m/s (4.8 with the forward share)", 0.0f, 3.2f, 0.0f, 21},
        {"forward 1.6 m/s counts 2.4", 0.0f, 1.6f, 0.0f, 22},
        {"forward 0.3 m/s gets no share", 0.0f, 0.3f, 0.0f, 24},
    };
    for (const PaceCase& c : paces) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        agent.local_speed = {c.side, c.forward};
        agent.velocity = {c.world_x, 0.0f, 0.0f};
        EXPECT_EQ(agent.choose_kick_action(), c.action);
    }

    struct ShieldCase {
        const char* what;
        float block_weight;
        int32_t defend_phase;
        bool allowed;
    };
    const ShieldCase shields[] = {
        {"a shield barely raised", 0.19f, 1, true},
        {"a shield raised a fifth of the way", 0.2f, 0, false},
        {"a shield lowered again while the block is still held", 0.0f, 2, true},
    };
    for (const ShieldCase& c : shields) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        wield(agent, 1, 1, kShield);
        advance(kFrame);  // past the cooldown the spawn restarted
        agent.melee.block_weight = c.block_weight;
        agent.attack.defend_phase = c.defend_phase;
        EXPECT_EQ(agent.can_kick(), c.allowed);
    }
}

TEST_F(AgentBlockReactionTest, AnOffHandActionWithAFreeShieldHandPlaysAtTheWeaponsSpeedOnEverySide)
{
    constexpr int32_t kOffHandAction = 100;
    action_table().actions[kOffHandAction].channel_flags = 10 | kChannelOffHandSpeed;
    struct Case {
        const char* what;
        bool shield;
        float speed;
    };
    // The sword's 80 with no proficiency: 0.8 x 0.93; the shield's 100 with no skill: 1.0.
    const Case cases[] = {
        {"an empty shield hand takes the weapon's speed", false, 0.8f * 0.93f},
        {"a shield in hand takes its own", true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script::get_item_kind(kShield).speed_rating = 100;
        Agent& server_side = add_human();
        wield(server_side, 0, 0, kSword);
        if (c.shield)
            wield(server_side, 1, 1, kShield);
        ASSERT_TRUE(server_side.set_action(kUpperChannel, kOffHandAction));
        // What a client plays for the same request (its replicated-action step takes this rule).
        EXPECT_NEAR(server_side.get_off_hand_speed_factor(), c.speed, 1e-4f);
        EXPECT_NEAR(server_side.channels[kUpperChannel].speed, c.speed, 1e-4f);
    }
}

}  // namespace
}  // namespace zyn::mission
