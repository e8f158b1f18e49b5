// The Sample's weapons and shield in an agent's hands, read from the shipped
// item file: each goes to its hand, and the attack and block actions the
// melee and defence machines choose follow the weapon's kind and whether
// the shield hand is free.

#include <gtest/gtest.h>

#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "script/loading/module_record_files.h"

namespace zyn::mission {
namespace {

constexpr int32_t kNone = -1;

class SampleWeaponsTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        ASSERT_GT(script::load_item_kinds_file(sample_module_path(), core::EngineString("item_kinds1.txt")), 0);
    }

    // A human with the weapon in slot 0 and, when asked, the shield in
    // slot 1, wielding them as the wield requests do.
    Agent& arm(const char* weapon, bool shield)
    {
        Agent& agent = add_human();
        agent.items[0] = script::ItemSlot(script::find_item_kind_by_id(weapon));
        agent.wield_item_slot(0);
        if (shield) {
            agent.items[1] = script::ItemSlot(script::find_item_kind_by_id("itm_round_shield"));
            agent.wield_item_slot(1);
        }
        return agent;
    }
};

TEST_F(SampleWeaponsTest, EachWeaponAndTheShieldGoToTheirHand)
{
    struct Case {
        const char* weapon;
        int32_t shield_slot;    // what the shield hand wields once the shield is asked for
        bool shield_hand_free;  // the weapon takes both hands
    };
    const Case cases[] = {
        {"itm_arming_sword", 1, false},
        {"itm_bearded_axe", -1, true},
        {"itm_ash_spear", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        Agent& agent = arm(c.weapon, true);
        EXPECT_EQ(agent.hand_for_slot(0, false), 0);
        EXPECT_EQ(agent.wielded[0], 0);
        EXPECT_EQ(agent.wielded[1], c.shield_slot);
        EXPECT_EQ(agent.shield_hand_free != 0, c.shield_hand_free);
    }
}

TEST_F(SampleWeaponsTest, TheAttackOfEachDirectionFollowsTheWeaponAndTheShieldHand)
{
    struct Case {
        const char* weapon;
        bool shield;
        int32_t ready[kDirectionCount];  // thrust, right, left, overswing
    };
    const Case cases[] = {
        {"itm_arming_sword", false, {295, 305, 300, 290}},  {"itm_arming_sword", true, {240, 255, 260, 265}},
        {"itm_bearded_axe", false, {kNone, 220, 225, 235}}, {"itm_ash_spear", false, {295, kNone, kNone, 290}},
        {"itm_ash_spear", true, {240, kNone, kNone, 265}},
    };
    for (const Case& c : cases) {
        Agent& agent = arm(c.weapon, c.shield);
        for (int32_t direction = 0; direction < kDirectionCount; ++direction) {
            SCOPED_TRACE(std::string(c.weapon) + (c.shield ? " with the shield" : "") + ", direction " +
                         std::to_string(direction));
            const int32_t ready = c.ready[direction];
            EXPECT_EQ(agent.can_attack_in_direction(direction), ready != kNone);
            const ActionPair pair = agent.choose_attack_actions(direction);
            EXPECT_EQ(pair.ready, ready);
            EXPECT_EQ(pair.release, ready == kNone ? kNone : ready + 1);
        }
    }
}

TEST_F(SampleWeaponsTest, TheBlockOfEachDirectionFollowsTheWeaponOrTheShield)
{
    struct Case {
        const char* weapon;
        bool shield;
        int32_t ready[kDirectionCount];  // blocking a thrust, a right, a left swing, an overswing
    };
    const Case cases[] = {
        {"itm_arming_sword", false, {344, 354, 359, 349}},
        {"itm_arming_sword", true, {319, 319, 319, 319}},
        {"itm_bearded_axe", false, {kNone, 354, 359, 349}},
        {"itm_ash_spear", false, {344, kNone, kNone, 349}},
    };
    const uint32_t bits[kDirectionCount] = {kInputDefendThrust, kInputDefendRight, kInputDefendLeft,
                                            kInputDefendOverswing};
    for (const Case& c : cases) {
        Agent& agent = arm(c.weapon, c.shield);
        for (int32_t direction = 0; direction < kDirectionCount; ++direction) {
            SCOPED_TRACE(std::string(c.weapon) + (c.shield ? " with the shield" : "") + ", direction " +
                         std::to_string(direction));
            const ActionPair pair = agent.choose_defend_actions(bits[direction]);
            EXPECT_EQ(pair.ready, c.ready[direction]);
            EXPECT_EQ(pair.release, c.ready[direction] == kNone ? kNone : c.ready[direction] + 1);
        }
    }
}

}  // namespace
}  // namespace zyn::mission
