// Armour, body parts and shields against a blow.

#include <gtest/gtest.h>

#include <cmath>

#include "config/battle_settings.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"
#include "mission/agent/combat/agent_combat_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

// With all three draws at 1 the raw damage, soak and reduction keep their full size, so the
// expected values can be worked out by hand; the default ArmourDraws{} gives the low end instead.
constexpr ArmourDraws kHighestDraws{1.0f, 1.0f, 1.0f};

TEST(HitArmour, SoakAndReduceByDamageType)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    struct Case {
        float raw;
        int32_t type;
        float armour;
        // Whole points: the absorbed amount is rounded before it is taken off, so 26.98 absorbed
        // counts as 27 and leaves exactly 3 of 30.
        int32_t soaked;
        // May be negative, because the soak is not capped at the raw damage: 30 - 32 = -2.
        // Bringing that to zero is left to clamp_armoured_damage.
        float damage;
    };
    const Case cases[] = {
        // Pierce on 40: soak 26, reduce 20: 26 + 4 x (1 - e^-0.28).
        {30.0f, 1, 40.0f, 27, 3.0f},
        // Cut on 40: soak 32 swallows 30 whole.
        {30.0f, 0, 40.0f, 32, -2.0f},
        // Blunt on 10: soak 5, reduce 7.5: 5 + 25 x (1 - e^-0.105) = 7.49.
        {30.0f, 2, 10.0f, 7, 23.0f},
        // Falls and bumps pass every armour.
        {30.0f, 3, 40.0f, 0, 30.0f},
        // No armour, nothing absorbed.
        {30.0f, 0, 0.0f, 0, 30.0f},
    };
    for (const Case& c : cases) {
        const ArmourOutcome outcome = soak_damage(c.raw, c.type, c.armour, false, kHighestDraws);
        EXPECT_EQ(outcome.soaked, c.soaked) << c.type << " on " << c.armour;
        EXPECT_FLOAT_EQ(outcome.damage, c.damage) << c.type << " on " << c.armour;
    }
}

TEST(HitArmour, TheLowestDrawsAndTheSteadyRule)
{
    // The steady rule is switched on halfway through and never switched back here, so putting the
    // global setting right is left to this guard.
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    // raw 100 x 0.9 = 90; cut soak 40 x 0.8 x 0.45 = 14.4; reduce 40 x 0.45 = 18.
    ArmourOutcome low = soak_damage(100.0f, 0, 40.0f, false, ArmourDraws{});
    const float absorbed = 14.4f + (90.0f - 14.4f) * (1.0f - std::exp(-18.0f * 0.014f));
    // Adding 0.5 before the floor rounds to the nearest point: 14.4 + 75.6 x 0.223 = 31.2, so 31.
    EXPECT_EQ(low.soaked, static_cast<int32_t>(std::floor(absorbed + 0.5f)));
    config::settings::battle.bReduceDamageRandomness = true;
    // soak 32 x 0.7 = 22.4, reduce 40 x 0.7 = 28.
    low = soak_damage(100.0f, 0, 40.0f, false, ArmourDraws{});
    // The steady rule raises the lowest armour factor from 0.45 to 0.7 but leaves the raw draw at
    // 0.9, hence 90 - 22.4 = 67.6 past the soak. The total is about 44.3, so the same blow now
    // loses 44 instead of 31.
    EXPECT_EQ(low.soaked, static_cast<int32_t>(std::floor(22.4f + 67.6f * (1.0f - std::exp(-28.0f * 0.014f)) + 0.5f)));
}

TEST(HitArmour, BodyPartFactors)
{
    struct Case {
        bool human;
        int32_t bone;
        bool ranged;
        float factor;
    };
    // The head is bone 9 on a human but bone 7 on other bodies, so bone 9 of a non-human earns no
    // bonus. Only a ranged head hit gets 2.1; the same hit in melee gets 1.2.
    const Case cases[] = {
        {true, 9, true, 2.1f},  {true, 9, false, 1.2f}, {false, 7, true, 2.1f}, {false, 9, false, 1.0f},
        {true, 1, false, 0.9f}, {true, 6, true, 0.9f},  {true, 0, false, 1.0f}, {true, 12, true, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(body_part_damage_factor(c.human, c.bone, c.ranged), c.factor) << c.human << " " << c.bone;
}

// Below 0 and above 500 the damage counts as none.
TEST(HitArmour, DamageOutside0To500CountsAsNone)
{
    struct Case {
        float damage;
        float kept;
    };
    // Both ends belong to the range, and a value above it falls to 0 rather than to 500: 500 is
    // kept whole while 500.5 counts for nothing.
    const Case cases[] = {{-3.0f, 0.0f},    {0.0f, 0.0f},   {499.0f, 499.0f},
                          {500.0f, 500.0f}, {500.5f, 0.0f}, {2400.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(clamp_armoured_damage(c.damage), c.kept) << c.damage;
}

TEST(HitArmour, ShieldDamageByArmourAndSkill)
{
    test_support::SettingsGuard<config::settings::BattleSettings> battle{config::settings::battle};
    EXPECT_EQ(shield_damage_taken(40, 10, 5), 18);  // trunc(30 x 0.6)
    // A blow weaker than the shield's armour costs nothing; 8 - 10 does not turn into a repair.
    EXPECT_EQ(shield_damage_taken(8, 10, 0), 0);
    config::settings::battle.bAdjustedShieldSkillDamage = true;
    EXPECT_EQ(shield_damage_taken(40, 10, 5), 18);  // round(30 x 0.6)
    // Here the rounding shows, since truncating 27.9 would give 27. The adjusted rule also takes a
    // tenth off at skill 0.
    EXPECT_EQ(shield_damage_taken(41, 10, 0), 28);  // round(31 x 0.9) = round(27.9)
}

class AgentArmourTest : public AgentCombatTest {
protected:
    void SetUp() override
    {
        AgentCombatTest::SetUp();
        set_all_skill_max_levels(10);
        script::ItemText helmet;
        helmet.id = "itm_helmet";
        helmet.flags = script::kItemTypeHeadArmor;
        helmet.head_armor = 40;
        helmet.body_armor = 5;
        script::ItemText mail;
        mail.id = "itm_mail";
        mail.flags = script::kItemTypeBodyArmor;
        mail.body_armor = 30;
        mail.leg_armor = 12;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.body_armor = 10;
        shield.hit_points = 12;
        shield.weight = 3.0f;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        // The order of this list fixes the kind numbers, so it must stay in step with kHelmet to
        // kBow below.
        load_item_kinds({helmet, mail, shield, bow});
        script::TroopText troop;
        // Level 5 in this skill is what makes a blow of 40 cost troop 0's shield 18 points.
        troop.skills = {{26, 5}};
        load_troops(troop.text(), 1);
    }
    static constexpr int32_t kHelmet = 0, kMail = 1, kShield = 2, kBow = 3;
};

TEST_F(AgentArmourTest, TheStruckRegionChoosesTheArmour)
{
    Agent& agent = add_agent();
    agent.items[script::kEquipmentHead] = script::ItemSlot(kHelmet, 0);
    agent.items[script::kEquipmentBody] = script::ItemSlot(kMail, 0);
    EXPECT_EQ(agent.get_armour_value(0), 40);
    // Armour adds up over the worn pieces: the mail's 30 and the helmet's 5.
    EXPECT_EQ(agent.get_armour_value(1), 35);
    EXPECT_EQ(agent.get_armour_value(2), 12);
    // A ranged pierce hit of 30 on the head: armour 40 soaks 26..27 and at
    // most 4 passes, x 2.1.
    Hit hit;
    hit.raw_damage = 30.0f;
    hit.damage_type = 1;
    hit.bone = 9;
    // The bow is what marks this hit as ranged; with a melee weapon bone 9 would only give 1.2.
    hit.weapon = script::ItemSlot(kBow, 0);
    agent.apply_armour(hit);
    EXPECT_GE(hit.damage, 0.0f);
    // The draws are not fixed here, so only a bound can be checked. The raw draw can only lower
    // the 30, which makes 30 less the soaked points the most that can pass.
    EXPECT_LE(hit.damage, (30.0f - static_cast<float>(hit.soaked)) * 2.1f + 0.001f);
    EXPECT_GT(hit.soaked, 0);
}

TEST_F(AgentArmourTest, AHeldShieldBreaksAt18AndTheBackShieldIsFound)
{
    Agent& agent = add_agent();
    agent.troop = 0;
    // The two shields differ by one hit point so that the search below shows which slot it
    // returned.
    agent.items[0] = script::ItemSlot(kShield, 12);
    agent.items[2] = script::ItemSlot(kShield, 11);
    // Holds an index into items, and -1 once the hand is empty.
    agent.wielded[1] = 0;
    EXPECT_EQ(agent.find_back_shield().word, 11u);  // the held one does not count
    agent.take_shield_damage(40);
    // The 18 points exceed the 12 left, so the slot is emptied and the hand let go; the shield in
    // slot 2 is not taken up in its place.
    EXPECT_TRUE(agent.items[0].is_empty());
    EXPECT_EQ(agent.wielded[1], -1);
    EXPECT_EQ(agent.channels[kUpperChannel].requested, 390);

    // Skill 5 takes 40% off what passes the shield's armour: 30 - 18 = 12 left.
    agent.items[1] = script::ItemSlot(kShield, 30);
    agent.wielded[1] = 1;
    agent.take_shield_damage(40);
    EXPECT_EQ(agent.items[1].get_current_hit_points(), 12);
    // Without this flag the next 18 points would break the shield, which has only 12 left.
    agent.shield_invulnerable = 1;
    agent.take_shield_damage(40);
    EXPECT_EQ(agent.items[1].get_current_hit_points(), 12);
}

}  // namespace

}  // namespace zyn::mission
