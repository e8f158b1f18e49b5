// What the attacker adds to a hit's raw damage: proficiency, the power
// skills, strength, riding, a shield in the other hand and rain; the
// adjusted sweet spot and crush-through rules; the overswing bonus, a mounted
// victim's reference speed and bare fists.

#include <gtest/gtest.h>

#include <cmath>

#include "config/battle_settings.h"
#include "mission/hits/hit_damage.h"
#include "mission/missiles/missile.h"
#include "mission/mission_fixture.h"
#include "scene/lighting/weather.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// The constant is written as 1ull because bit 32 lies outside a 32-bit int. Only the two great
// weapons carry it.
constexpr uint64_t kMayCrush = 1ull << 32;
constexpr uint64_t kTwoHandedProperty = 0x200000;
constexpr int32_t kSwingLeft = 2;
constexpr int32_t kOverswing = 3;
constexpr int32_t kThrust = 0;
constexpr int32_t kSwingRight = 1;

// The troop's proficiencies by index: one-handed, two-handed, polearm, bow,
// crossbow, thrown; its strength and the four skills the damage reads.
constexpr int32_t kStrength = 15;
constexpr int32_t kHorseArchery = 4;  // skill 23
// One level more than the difficulty 0 bow allows (0 + 4), yet within the 6 allowed by the bow of
// difficulty 2, so the two bows give different damage: 1 + 4 x 0.14 = 1.56 against 1 + 5 x 0.14 =
// 1.7.
constexpr int32_t kPowerDraw = 5;     // skill 33
constexpr int32_t kPowerThrow = 3;    // skill 34
constexpr int32_t kPowerStrike = 6;   // skill 35

class HitDamageAttackerTest : public MissionTest {
protected:
    // The values serve as item indices, so their order must be that of the list given to
    // load_item_kinds in SetUp. A kind added in the middle of one must go to the same place in the
    // other.
    enum Kind : int32_t {
        kSword,
        kGreat,
        kGreatProperty,
        kPole,
        kPoleProperty,
        kBow,
        kEasyBow,
        kJavelin,
        kCrossbow,
        kShield,
        kClub
    };

    void SetUp() override
    {
        MissionTest::SetUp();
        // The weapons share their damage, speed and weight, so rows that differ only in the weapon
        // differ through its type, property flags or difficulty. The swing damage of 30 is the
        // base of the 37.5 in the melee tests, and the weight of 3 enters the crush-through
        // ratios.
        const auto weapon = [](const char* id, uint64_t flags, int32_t difficulty = 0) {
            script::ItemText item;
            item.id = id;
            item.flags = flags;
            item.swing_damage = 30;
            item.thrust_damage = 20;
            item.speed_rating = 100;
            item.difficulty = difficulty;
            item.weight = 3.0f;
            return item;
        };
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.weight = 4.0f;
        shield.hit_points = 100;
        load_item_kinds({weapon("itm_sword", script::kItemTypeOneHanded),
                         weapon("itm_great", script::kItemTypeTwoHanded | kMayCrush),
                         weapon("itm_great_property", script::kItemTypeTwoHanded | kMayCrush | kTwoHandedProperty),
                         weapon("itm_pole", script::kItemTypePolearm),
                         weapon("itm_pole_property", script::kItemTypePolearm | kTwoHandedProperty),
                         weapon("itm_bow", script::kItemTypeBow, 2), weapon("itm_easy_bow", script::kItemTypeBow, 0),
                         weapon("itm_javelin", script::kItemTypeThrown),
                         weapon("itm_crossbow", script::kItemTypeCrossbow), shield,
                         weapon("itm_club", script::kItemTypeOneHanded)});
        script::TroopText troop;
        troop.attributes[script::kAttributeStrength] = kStrength;
        // The first six differ, so reading the wrong index changes the result. The expected
        // factors follow 0.85 + 0.0015 x proficiency: 60 gives 0.94, 40 gives 0.91, 80 gives 0.97.
        // The crossbow's 90 would give 0.985, which its expected 30 shows is not applied.
        const int32_t proficiencies[7] = {60, 40, 80, 120, 90, 140, 0};
        for (int32_t i = 0; i < 7; ++i)
            troop.proficiencies[i] = proficiencies[i];
        troop.skills = {{23, kHorseArchery}, {33, kPowerDraw}, {34, kPowerThrow}, {35, kPowerStrike}};
        set_all_skill_max_levels(10);
        // The only troop loaded, so its index is 0, the one face_off gives to an attacker with a
        // troop.
        load_troops(troop.text(), 1);
    }

    // An attacker at the origin facing +y, a victim 1 m ahead, the swing
    // halfway through (the sweet spot), held for a factor of 1.5.
    void face_off(int32_t direction, bool with_troop)
    {
        // A new pair is added at each call, so a mount or shield given to an earlier row's
        // attacker does not reach the next row. Whatever a test changes on the two must therefore
        // come after this call.
        m_attacker = &add_agent(kAgentHuman, 0);
        m_victim = &add_agent(kAgentHuman, 1);
        m_victim->position = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        // With -1 the attacker has no troop, and the expected values then hold no proficiency,
        // skill or strength share: a plain swing stays at 37.5.
        m_attacker->troop = with_troop ? 0 : -1;
        m_attacker->attack.direction = direction;
        m_attacker->attack.power = 1.0f;
        m_attacker->attack.hold_time = 0.5f;
        // The frame is taken as a local copy, turned to lie along +x, across the line to the
        // victim, and has to be written back to take effect.
        core::Position blade = m_attacker->attack.blade_frame();
        blade.f = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        m_attacker->attack.set_blade_frame(blade);
        m_attacker->channels[kUpperChannel].progress = 0.5f;
    }
    static Agent& mount_under(Agent& rider)
    {
        // The link is made from both sides, the rider's mount and the horse's rider. The horse is
        // returned so that a caller can give it a speed.
        Agent& horse = add_agent(kAgentHorse, rider.team);
        horse.position = rider.position;
        rider.mount = horse.id();
        horse.rider = rider.id();
        return horse;
    }
    void hold_shield() const
    {
        // The shield goes into item slot 1, and the second hand is then pointed at that slot. The
        // weapon needs no slot, because melee passes it in directly.
        m_attacker->items[1] = script::ItemSlot(kShield, 100);
        m_attacker->wielded[1] = 1;
    }
    float melee(int32_t kind) const
    {
        // The expected values are positive, so a raw damage left unwritten at -1 fails the
        // comparison. The thrust result is not checked.
        float raw = -1.0f;
        uint8_t thrust = 9;
        // The null missile makes this a melee blow. A kind of -1 stands for bare fists.
        compute_hit_damage(script::ItemSlot(kind, 0), nullptr, raw, thrust, m_attacker->id(), m_victim->id(),
                           m_attacker->attack, false);
        return raw;
    }
    // A missile of base damage 30 that strikes the standing victim at its
    // launch speed: before the attacker's share its damage is 30.
    float missile(int32_t launcher) const
    {
        Missile flying;
        flying.launcher = script::ItemSlot(launcher, 0);
        flying.speed = 40.0f;
        flying.base_damage = 30.0f;
        flying.previous_sample = 0;
        flying.next_sample = 1;
        flying.path[0] = core::Vec4{};
        // The two samples lie 0.8 m apart, which is 0.02 s of flight at 40 m/s, so the speed along
        // the path equals the launch speed.
        flying.path[1] = core::Vec4{0.0f, 40.0f * 0.02f, 0.0f, 0.0f};
        // A separate state is passed in place of the attacker's own, which face_off gave a hold
        // time of 0.5. The expected values start from 30, not 37.5.
        AttackState attack;
        attack.power = 1.0f;
        float raw = -1.0f;
        uint8_t thrust = 0;
        compute_hit_damage(flying.launcher, &flying, raw, thrust, m_attacker->id(), m_victim->id(), attack, false);
        return raw;
    }

    Agent* m_attacker = nullptr;
    Agent* m_victim = nullptr;
};

// The sword on foot gives 37.5 x 0.94 x 1.48 + 3 = 55.17. The penalties for riding or a shield
// multiply the sum after strength is added, so the two-handed weapon with a shield gives 55.17 x
// 0.85 = 46.89.
TEST_F(HitDamageAttackerTest, AMeleeBlowTakesTheAttackersProficiencyPowerStrikeStrengthAndPenalties)
{
    // 30 x 1.25 (hold factor 1.5) = 37.5 before the attacker's share; power
    // strike 6 gives 1 + 6 x 0.08 = 1.48, strength 15 adds 3.
    struct Case {
        const char* name;
        int32_t kind;
        bool riding;
        bool shield;
        float expected;
    };
    const Case cases[] = {
        {"one-handed on foot", kSword, false, false, 37.5f * 0.94f * 1.48f + 3.0f},
        {"one-handed riding: no penalty", kSword, true, false, 37.5f * 0.94f * 1.48f + 3.0f},
        {"two-handed on foot", kGreat, false, false, 37.5f * 0.91f * 1.48f + 3.0f},
        {"two-handed property on foot", kGreatProperty, false, false, 37.5f * 0.91f * 1.48f + 3.0f},
        {"two-handed with a shield: one-handed proficiency", kGreat, false, true,
         (37.5f * 0.94f * 1.48f + 3.0f) * 0.85f},
        {"two-handed property with a shield", kGreatProperty, false, true,
         (37.5f * 0.94f * 1.48f + 3.0f) * 0.85f * 0.9f},
        {"two-handed riding", kGreat, true, false, (37.5f * 0.91f * 1.48f + 3.0f) * 0.85f},
        {"two-handed property riding", kGreatProperty, true, false, (37.5f * 0.91f * 1.48f + 3.0f) * 0.85f * 0.9f},
        {"polearm on foot", kPole, false, false, 37.5f * 0.97f * 1.48f + 3.0f},
        {"polearm riding", kPole, true, false, (37.5f * 0.97f * 1.48f + 3.0f) * 0.85f * 0.85f},
        {"polearm property riding", kPoleProperty, true, false, (37.5f * 0.97f * 1.48f + 3.0f) * 0.85f * 0.85f * 0.9f},
        {"polearm with a shield", kPole, false, true, (37.5f * 0.97f * 1.48f + 3.0f) * 0.85f * 0.85f},
        {"polearm property with a shield and riding: the mount's penalties", kPoleProperty, true, true,
         (37.5f * 0.97f * 1.48f + 3.0f) * 0.85f * 0.85f * 0.9f},
    };
    for (const Case& c : cases) {
        face_off(kSwingLeft, true);
        if (c.riding)
            (void)mount_under(*m_attacker);
        if (c.shield)
            hold_shield();
        EXPECT_NEAR(melee(c.kind), c.expected, 1e-3f) << c.name;
    }
}

// The skill, riding and rain factors multiply before strength is added: the bow on foot gives 30 x
// 1.03 x 1.7 + 3 = 55.53, and in rain 52.53 x 0.9 + 3 = 50.28. The crossbow gets no strength
// either, so rain leaves 22.5.
TEST_F(HitDamageAttackerTest, AMissileTakesTheShootersSkillsRidingAndRain)
{
    // Base 30 at launch speed. Bow proficiency 120: 0.85 + 0.18 = 1.03;
    // power draw 5 within difficulty + 4: 1 + 5 x 0.14; horse archery 4:
    // 0.8 + 4 x 0.019 = 0.876; thrown proficiency 140: 1.06, power
    // throw 3: 1.3. A crossbow takes none of them, only the rain.
    struct Case {
        const char* name;
        int32_t launcher;
        bool riding;
        bool rain;
        float expected;
    };
    const Case cases[] = {
        {"bow on foot", kBow, false, false, 30.0f * 1.03f * 1.7f + 3.0f},
        {"bow of difficulty 0: power draw up to 4", kEasyBow, false, false,
         30.0f * 1.03f * (1.0f + 4.0f * 0.14f) + 3.0f},
        {"bow riding", kBow, true, false, 30.0f * 1.03f * 1.7f * 0.876f + 3.0f},
        {"bow in rain", kBow, false, true, 30.0f * 1.03f * 1.7f * 0.9f + 3.0f},
        {"thrown on foot", kJavelin, false, false, 30.0f * 1.06f * 1.3f + 3.0f},
        {"thrown riding", kJavelin, true, false, 30.0f * 1.06f * 1.3f * 0.876f + 3.0f},
        {"thrown in rain: no rain penalty", kJavelin, false, true, 30.0f * 1.06f * 1.3f + 3.0f},
        {"crossbow", kCrossbow, false, false, 30.0f},
        {"crossbow riding", kCrossbow, true, false, 30.0f},
        {"crossbow in rain", kCrossbow, false, true, 30.0f * 0.75f},
    };
    for (const Case& c : cases) {
        face_off(kSwingLeft, true);
        if (c.riding)
            (void)mount_under(*m_attacker);
        // The mission is shared by the rows, so a dry row must set -1 itself or it would keep the
        // rain of the row before.
        the_mission().weather.precipitation = c.rain ? scene::Weather::kPrecipitationRain : -1;
        EXPECT_NEAR(missile(c.launcher), c.expected, 1e-3f) << c.name;
    }
}

TEST_F(HitDamageAttackerTest, FistsOverswingsAndAMountedVictimsReferenceSpeed)
{
    // Fists: strength 15 x 0.3 + 2 = 6.5, no weapon share.
    face_off(kSwingLeft, true);
    EXPECT_NEAR(melee(-1), 6.5f, 1e-4f);
    // An overswing without the thrust capability hits 1.1 times as hard.
    face_off(kOverswing, false);
    EXPECT_NEAR(melee(kSword), 37.5f * 1.1f, 1e-4f);
    // A victim riding into the swing at 5 m/s: the reference speed is 15.5, not 19.5.
    face_off(kSwingLeft, false);
    Agent& horse = mount_under(*m_victim);
    // The speed belongs to the horse, not to its rider. The expected value is 37.5 x 1.3226
    // squared, about 65.6; a reference of 19.5 would give about 59.2, so the two cannot be
    // confused.
    horse.local_speed = {0.0f, 5.0f};
    EXPECT_NEAR(melee(kSword), 37.5f * std::pow(1.0f + 5.0f / 15.5f, 2.0f), 1e-3f);
}

TEST_F(HitDamageAttackerTest, AdjustedSweetSpots)
{
    // Switched on before the loop, since the expected factors belong to the adjusted rule.
    config::settings::battle.bAdjustedSweetSpot = true;
    struct Case {
        const char* name;
        int32_t direction;
        float progress;
        float facing;  // the victim's direction from the attacker, as a cosine of its angle
        bool riding;
        // A ramp is written as (progress - start) / (end - start), so an overswing at 0.32 gives
        // 0.02 / 0.05 = 0.4. In the falling thrust both differences are negative, and -0.05 /
        // -0.15 gives a third.
        float factor;
    };
    const Case cases[] = {
        {"overswing rising", kOverswing, 0.32f, 1.0f, false, (0.32f - 0.3f) / (0.35f - 0.3f)},
        {"overswing late: no fall", kOverswing, 0.99f, 1.0f, false, 1.0f},
        {"thrust rising", kThrust, 0.2f, 1.0f, false, (0.2f - 0.15f) / (0.4f - 0.15f)},
        {"thrust falling", kThrust, 0.7f, 1.0f, false, (0.7f - 0.75f) / (0.6f - 0.75f)},
        {"swing straight ahead, early", kSwingRight, 0.15f, 1.0f, false, (0.15f - 0.1f) / (0.2f - 0.1f)},
        {"swing at a victim aside: the facing cap", kSwingRight, 0.5f, 0.4f, false, (0.4f - 0.1f) / 0.45f},
        {"swing at a victim nearly ahead: no cap", kSwingRight, 0.5f, 0.9f, false, 1.0f},
        {"swing riding", kSwingRight, 0.3f, 0.0f, true, (0.3f - 0.2f) / (0.45f - 0.2f)},
    };
    for (const Case& c : cases) {
        face_off(c.direction, false);
        // This must follow face_off, which sets the progress to 0.5.
        m_attacker->channels[kUpperChannel].progress = c.progress;
        // The attacker faces +y, so the cosine is the y coordinate and the sine the x, which keeps
        // the victim 1 m away. A facing of 0.4 puts him at about (0.917, 0.4) and caps the factor
        // at 0.3 / 0.45 = 0.667; 0.9 would give 1.78, above the full factor, so nothing is capped.
        m_victim->position = core::Vec4{std::sqrt(1.0f - c.facing * c.facing), c.facing, 0.0f, 0.0f};
        if (c.riding)
            (void)mount_under(*m_attacker);
        EXPECT_NEAR(get_sweet_spot_factor(m_attacker->id(), m_victim->id(), false), c.factor, 1e-4f) << c.name;
    }
}

TEST_F(HitDamageAttackerTest, AdjustedCrushThroughRatios)
{
    config::settings::battle.bAdjustedCrushthrough = true;
    // The ratio is computed from the swing and the item kinds alone, so this test adds no agents.
    AttackState swing;
    swing.direction = kSwingRight;
    swing.hold_time = 0.5f;  // hold factor 1.5, raised to 1.5
    // About 1.837. Against the shield, 2 x 1.3 = 2.6 cancels the divisor 4 x 0.4 + 1 = 2.6, so the
    // expected ratio is this number itself. Against the club the divisor is 4.5 and the ratio
    // falls to about 1.06.
    const float held = std::pow(1.5f, 1.5f);
    // Raw 60 cut: (60 + 40) / 40 x 0.4 x 2 = 2; a weapon of weight 3: x 1.3.
    struct Case {
        const char* name;
        int32_t weapon;
        int32_t damage_type;
        int32_t defender;  // -1 none
        float ratio;
    };
    const Case cases[] = {
        {"against a shield of weight 4", kGreat, 0, kShield, 2.0f * 1.3f * held / (4.0f * 0.4f + 1.0f)},
        {"against a weapon of weight 3", kGreat, 0, kClub, 2.0f * 1.3f * held / (3.0f * 0.5f + 3.0f)},
        {"against a two-handed property weapon", kGreat, 0, kGreatProperty,
         2.0f * 1.3f * held / ((3.0f * 0.5f + 3.0f) * 1.2f)},
        {"two-handed property weapon", kGreatProperty, 0, kShield, 2.0f * 1.5f * 1.3f * held / 2.6f},
        {"blunt, nothing to block with", kGreat, 2, -1, 3.0f * 1.3f * held},
    };
    for (const Case& c : cases) {
        // A defender of -1 becomes a null kind, and the expected ratio then has no divisor.
        const script::ItemKind* defender = c.defender >= 0 ? script::find_item_kind(c.defender) : nullptr;
        EXPECT_NEAR(crushthrough_ratio(60.0f, c.damage_type, script::find_item_kind(c.weapon), swing, defender),
                    c.ratio, 1e-3f)
            << c.name;
    }
}

}  // namespace

}  // namespace zyn::mission
