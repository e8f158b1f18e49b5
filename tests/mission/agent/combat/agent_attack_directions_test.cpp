// Attack and defence directions: which directions a weapon allows on foot
// and mounted, the bits of a direction, the choice when the weapon allows
// none, the attack pairs, and the searches for an attacking enemy (the
// agent grid's wrapped aliases excluded) and a horse to mount.

#include <gtest/gtest.h>

#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/agent_combat_fixture.h"

namespace zyn::mission {
namespace {

class AgentAttackDirectionsTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        for (int32_t team = 0; team < kRelationTeamCount; ++team)
            the_mission().get_team_relations(team).reset(team);
    }

    // A horse under the agent.
    Agent& mount_on_horse(Agent& rider)
    {
        Agent& horse = add_agent(kAgentHorse, rider.team);
        horse.rider = rider.id();
        rider.mount = horse.id();
        return horse;
    }

    test_support::SettingsGuard<config::settings::BattleAiSettings> m_ai{config::settings::battle_ai};
};

TEST_F(AgentAttackDirectionsTest, TheCapabilityTableDecidesEachDirection)
{
    struct Case {
        const char* what;
        uint64_t capabilities;  // low half C, high half H
        bool shield;
        bool mounted;
        bool allowed[4];  // thrust, right, left, overswing
    };
    const Case cases[] = {
        {"one-handed swings without a shield", 0x40, false, false, {false, true, false, false}},
        {"one-handed swings with a shield", 0x40, true, false, {false, false, false, false}},
        {"swings that need no free hand", 0x4 | 0x8, true, false, {false, true, true, false}},
        {"thrust with a free hand", 0x10, false, false, {true, false, false, false}},
        {"thrust 0x100 needs the free hand", 0x100, true, false, {false, false, false, false}},
        {"plain thrust", 0x1, true, false, {true, false, false, false}},
        {"couched-style thrust", 0x4000000, true, false, {true, false, false, false}},
        {"high thrust bit", 0x800000ull << 32, true, false, {true, false, false, false}},
        {"overswing 0x20 free", 0x20, false, false, {false, false, false, true}},
        {"overswing 0x2", 0x2, true, false, {false, false, false, true}},
        {"high overswing needs a free hand", 0x200000ull << 32, true, false, {false, false, false, false}},
        {"high overswing 0x400000", 0x400000ull << 32, true, false, {false, false, false, true}},
        {"mounted swings", 0x800000 | 0x1000000, true, true, {false, true, true, false}},
        {"mounted ignores the foot bits", 0x40 | 0x80 | 0x10, false, true, {false, false, false, false}},
        {"mounted thrust and overswing", 0x1 | 0x2, false, true, {true, false, false, true}},
    };
    script::ItemText shield;
    shield.flags = script::kItemTypeShield;
    std::vector<script::ItemText> kinds{shield};
    for (const Case& c : cases) {
        script::ItemText weapon;
        weapon.flags = script::kItemTypeOneHanded;
        weapon.capabilities = c.capabilities;
        kinds.push_back(weapon);
    }
    load_items(kinds);
    int32_t kind = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Agent& agent = add_human();
        wield(agent, 0, 0, kind++);
        if (c.shield)
            wield(agent, 1, 1, 0);
        if (c.mounted)
            mount_on_horse(agent);
        for (int32_t d = 0; d < kDirectionCount; ++d) {
            EXPECT_EQ(agent.can_attack_in_direction(d), c.allowed[d]) << "direction " << d;
            EXPECT_EQ(agent.choose_direction_attack_actions(d).ready != -1, c.allowed[d]) << "direction " << d;
        }
        EXPECT_FALSE(agent.can_attack_in_direction(4));
    }
}

TEST_F(AgentAttackDirectionsTest, FistsAllowEveryDirectionAndDirectionsMapToTheirBits)
{
    Agent& agent = add_human();
    const ActionPair fists[] = {{215, 216}, {200, 201}, {205, 206}, {210, 211}};
    const uint32_t attack_bits[] = {0x1000, 0x400, 0x200, 0x800};
    const uint32_t defend_bits[] = {0x10000, 0x4000, 0x2000, 0x8000};
    for (int32_t d = 0; d < kDirectionCount; ++d) {
        EXPECT_TRUE(agent.can_attack_in_direction(d));
        EXPECT_EQ(agent.choose_attack_actions(d), fists[d]);
        EXPECT_EQ(attack_direction_to_bit(d), attack_bits[d]);
        EXPECT_EQ(defend_direction_to_bit(d), defend_bits[d]);
        EXPECT_EQ(attack_direction_of_bits(attack_bits[d]), d);
        EXPECT_EQ(decode_attack_action(fists[d].ready), (ActionPhase{0, d}));
    }
    EXPECT_EQ(attack_direction_to_bit(4), 0u);
    EXPECT_EQ(attack_direction_to_bit(kNoAttackDirection), 0u);
    EXPECT_EQ(defend_direction_to_bit(4), 0u);
}

TEST_F(AgentAttackDirectionsTest, AWeaponThatAllowsNoDirectionGivesNoAttack)
{
    script::ItemText useless;
    useless.flags = script::kItemTypeOneHanded;
    useless.thrust_damage = 20;
    useless.swing_damage = 25;
    load_items({useless});
    for (bool by_damage : {false, true}) {
        SCOPED_TRACE(by_damage);
        config::settings::battle_ai.bAiDecideDirectionAccordingToDamage = by_damage;
        Agent& agent = add_human();
        agent.controller = kControllerAi;
        wield(agent, 0, 0, 0);
        const int32_t direction = agent.choose_attack_direction();
        EXPECT_EQ(direction, kNoAttackDirection);
        EXPECT_EQ(attack_direction_to_bit(direction), 0u);
        EXPECT_EQ(agent.choose_attack_actions(direction), ActionPair{});
    }
}

TEST_F(AgentAttackDirectionsTest, ARandomPickLandsOnAnAllowedDirection)
{
    script::ItemText swinger;
    swinger.flags = script::kItemTypeOneHanded;
    swinger.capabilities = 0x4 | 0x8;  // swings only
    load_items({swinger});
    Agent& agent = add_human();
    agent.controller = kControllerAi;
    wield(agent, 0, 0, 0);
    core::crt_srand(7);
    for (int32_t i = 0; i < 50; ++i) {
        const int32_t d = agent.choose_attack_direction();
        EXPECT_TRUE(d == kDirectionRight || d == kDirectionLeft) << d;
    }
}

TEST_F(AgentAttackDirectionsTest, TheAttackingEnemyIsFoundInsideTheSquareOnly)
{
    Agent& defender = add_human(0, core::Vec4{});
    defender.look.direction = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    // An enemy readying a right swing 384 m away shares the defender's grid cell.
    Agent& far = add_human(1, core::Vec4{384.0f, 0.0f, 0.0f, 0.0f});
    far.channels[kUpperChannel].action = 200;
    far.look.direction = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(defender.find_attacking_enemy(), -1);
    EXPECT_EQ(defender.choose_defend_bit(0), kInputDefendThrust);

    Agent& near = add_human(1, core::Vec4{2.0f, 0.0f, 0.0f, 0.0f});
    near.channels[kUpperChannel].action = 200;  // swing right: blocked with 0x4000
    near.look.direction = core::Vec4{-1.0f, 0.0f, 0.0f, 0.0f};
    EXPECT_EQ(defender.find_attacking_enemy(), near.id());
    EXPECT_EQ(defender.choose_defend_bit(0), kInputDefendLeft);

    // A friend attacking is no threat.
    near.team = 0;
    EXPECT_EQ(defender.find_attacking_enemy(), -1);
}

TEST_F(AgentAttackDirectionsTest, AHorseAheadIsChosenToMountUnlessTooDifficult)
{
    script::ItemText horse_kind;
    horse_kind.flags = script::kItemTypeHorse;
    horse_kind.difficulty = 3;
    load_items({horse_kind});
    Agent& rider = add_human(0, core::Vec4{});
    Agent& horse = add_agent(kAgentHorse, 0);
    horse.position = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    horse.horse_item = script::ItemSlot(0, 0);
    horse.grid_cell = the_mission().agent_grid.add(&horse, horse.position);
    // Without a troop the riding skill is 0: difficulty 3 is too much.
    EXPECT_EQ(rider.find_horse_to_mount(), -1);
    script::TroopText troop;
    troop.skills = {{script::kSkillRiding, 3}};
    set_all_skill_max_levels(10);
    load_troops(troop.text(), 1);
    rider.troop = 0;
    EXPECT_EQ(rider.find_horse_to_mount(), horse.id());
}

}  // namespace
}  // namespace zyn::mission
