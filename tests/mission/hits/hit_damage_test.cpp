// The raw damage of a melee blow, the sweet spot and crush-through.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_lines.h"
#include "mission/hits/hit_damage.h"
#include "mission/mission_fixture.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

// Checks how a melee blow turns into raw damage, and when such a blow crushes through a block.
// face_off places an attacker and a victim and readies the attack, damage runs the computation for
// that pair and hands back the raw value, and the tests then vary the victim's speed, the victim's
// bearing, the progress of the attack or the weapon. The item kinds loaded in SetUp are addressed
// by their load order. face_off has to run before damage, because both agent pointers are null
// until then.
constexpr uint64_t kHitDamageMayCrush = 1ull << 32;
constexpr uint64_t kBreaksBlocks = 1ull << 61;

class HitDamageTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        sword.swing_damage = 30;
        // The low eight bits hold 20 and the next bit is set, so the stored word is 276.
        sword.thrust_damage = 20 | (1 << 8);
        sword.speed_rating = 100;
        script::ItemText great;
        great.id = "itm_great";
        great.flags = script::kItemTypeTwoHanded | kHitDamageMayCrush;
        great.weight = 3.0f;
        great.swing_damage = 40;
        script::ItemText shield;
        shield.id = "itm_shield";
        shield.flags = script::kItemTypeShield;
        shield.weight = 4.0f;
        shield.hit_points = 100;
        // The maul and the club start as copies of the great weapon and keep its weight of 3 and
        // swing of 40, so a different crush result comes from their flags alone.
        script::ItemText maul = great;
        maul.id = "itm_maul";
        maul.flags = script::kItemTypeTwoHanded | kBreaksBlocks;
        script::ItemText club = great;
        club.id = "itm_club";
        club.flags = script::kItemTypeOneHanded;
        load_item_kinds({sword, great, shield, maul, club});
    }
    // These indices must follow the order of the list given to load_item_kinds; inserting a kind
    // in the middle of that list shifts every later one.
    static constexpr int32_t kSword = 0, kGreat = 1, kShield = 2, kMaul = 3, kClub = 4;

    // An attacker at the origin facing +y and a victim 1 m ahead.
    void face_off(int32_t direction)
    {
        // Each call adds a fresh pair and moves both pointers to it, so a loop that calls this per
        // case starts without state left from the case before. The attacker's address is kept
        // while the victim is added, which relies on add_agent leaving earlier agents in place.
        m_attacker = &add_agent(kAgentHuman, 0);
        m_victim = &add_agent(kAgentHuman, 1);
        m_victim->position = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        m_attacker->attack.direction = direction;
        m_attacker->attack.power = 1.0f;
        m_attacker->attack.hold_time = 0.5f;  // hold factor 1.5
        // The frame is read, given a blade axis along +x and written back, since the strike
        // direction depends on that axis.
        core::Position blade = m_attacker->attack.blade_frame();
        blade.f = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
        m_attacker->attack.set_blade_frame(blade);
        m_attacker->channels[kUpperChannel].progress = 0.5f;
    }
    float damage(const script::ItemSlot& weapon)
    {
        // Neither start value is a possible result, so a computation that left the raw damage
        // untouched would return -1 and fail the comparisons.
        float raw = -1.0f;
        uint8_t thrust = 9;
        compute_hit_damage(weapon, nullptr, raw, thrust, m_attacker->id(), m_victim->id(), m_attacker->attack, false);
        return raw;
    }
    Agent* m_attacker = nullptr;
    Agent* m_victim = nullptr;
};

TEST_F(HitDamageTest, ASwingStraightAheadDoes37AndAHalf)
{
    face_off(2);
    EXPECT_NEAR(get_sweet_spot_factor(m_attacker->id(), m_victim->id(), false), 1.0f, 1e-6f);
    // That is 1.25 times the sword's swing of 30; with a sweet spot of 1 and nobody moving, the
    // speed multiplier is 1 and adds nothing.
    EXPECT_NEAR(damage(script::ItemSlot(kSword, 0)), 37.5f, 1e-4f);
}

TEST_F(HitDamageTest, AVictimRunningIntoTheSwingGetsTheSpeedBonus)
{
    face_off(2);  // swing left: strike direction (0, -1, 0) for a blade along +x
    m_victim->local_speed = {0.0f, 5.0f};
    // 5 / 19.5 is 0.256, and 1.256 squared is 1.579, so the 37.5 of the standing case grows to
    // about 59.2. With the sign turned it is 0.744 squared, 0.553, leaving about 20.7.
    const float p = std::pow(1.0f + 5.0f / 19.5f, 2.0f);
    EXPECT_NEAR(p, 1.578f, 0.001f);
    EXPECT_NEAR(damage(script::ItemSlot(kSword, 0)), 37.5f * p, 1e-3f);
    // Adding a half before floor rounds to the nearest whole for both signs: 57.86 becomes 58, and
    // -44.7 becomes -45 where plain truncation would give -44.
    EXPECT_EQ(static_cast<int32_t>(std::floor((p - 1.0f) * 100.0f + 0.5f)), 58);
    // Running away from it weakens the blow.
    m_victim->local_speed = {0.0f, -5.0f};
    EXPECT_NEAR(damage(script::ItemSlot(kSword, 0)), 37.5f * std::pow(1.0f - 5.0f / 19.5f, 2.0f), 1e-3f);
}

// The single player reads the speed bonus of his blows (+58 for a victim
// running into the swing at 5 m/s, (1 - 5/19.5)^2 - 1 = -44.7, so -45, for one
// running away) and the couched lance he delivered or received.
TEST_F(HitDamageTest, ThePlayersBlowShowsItsSpeedBonusAndCouchedLance)
{
    test_support::SettingsGuard<config::settings::MessagesSettings> messages{config::settings::messages};
    enum Player { attacker, victim, neither };
    struct Case {
        const char* name;
        float victim_speed;
        Player player;
        bool couching;
        bool show_messages;
        bool show_damage;
        std::vector<test_support::ScreenMessage> lines;
    };
    // A couched lance replaces the speed line: its rows also have a victim at 5 m/s, yet expect
    // the lance line alone. A speed of 0 gives a multiplier of 1, a bonus of 0 and no line.
    const Case cases[] = {
        {"running into the swing", 5.0f, attacker, false, true, true, {{"Speed bonus: +58%", kSpeedBonusColour}}},
        {"running away from it", -5.0f, attacker, false, true, true, {{"Speed bonus: -45%", kSpeedBonusColour}}},
        {"standing: no bonus", 0.0f, attacker, false, true, true, {}},
        {"the player is struck", 5.0f, victim, false, true, true, {}},
        {"the sweep asks for no lines", 5.0f, attacker, false, false, true, {}},
        {"damage lines off", 5.0f, attacker, false, true, false, {}},
        {"the player's couched lance",
         5.0f,
         attacker,
         true,
         true,
         true,
         {{"Delivered couched lance damage!", kCouchedLanceColour}}},
        {"a couched lance at the player",
         5.0f,
         victim,
         true,
         true,
         true,
         {{"Received couched lance damage!", kCouchedLanceColour}}},
        {"others' couched lances", 5.0f, neither, true, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new attacker drops the couching action that an earlier case may have set.
        face_off(2);
        m_victim->local_speed = {0.0f, c.victim_speed};
        if (c.couching) {
            m_attacker->channels[kUpperChannel].action = 132;
            m_attacker->upper_blend_weight = 1.0f;
        }
        the_mission().player_agent = c.player == attacker ? m_attacker->id() : c.player == victim ? m_victim->id() : -1;
        config::settings::messages.bShowDamage = c.show_damage;
        // Without this the screen would still hold the lines of the earlier cases.
        clear_log();
        float raw = -1.0f;
        uint8_t thrust = 9;
        compute_hit_damage(script::ItemSlot(kSword, 0), nullptr, raw, thrust, m_attacker->id(), m_victim->id(),
                           m_attacker->attack, c.show_messages);
        EXPECT_EQ(m_log->screen(), c.lines);
    }
    the_mission().player_agent = -1;
}

TEST_F(HitDamageTest, ReferenceSpeedsAndTheSpeedMultiplier)
{
    struct Case {
        bool rides;
        int32_t rating;
        bool thrust;
        float reference;
    };
    // A thrust takes 0.93 of the swing's reference (19.5 x 0.93 = 18.135), and the rating scales
    // it in proportion (19.5 x 0.8 = 15.6).
    const Case cases[] = {{false, 100, false, 19.5f},
                          {false, 100, true, 18.135f},
                          {true, 100, false, 15.5f},
                          {false, 80, false, 15.6f}};
    for (const Case& c : cases)
        EXPECT_NEAR(melee_reference_speed(c.rides, c.rating, c.thrust), c.reference, 1e-4f);
    EXPECT_FLOAT_EQ(melee_speed_multiplier(1.0f, 0.0f, 19.5f), 1.0f);
    EXPECT_FLOAT_EQ(melee_speed_multiplier(2.0f, 0.0f, 19.5f), 1.44f);    // the sweet spot is capped at 1.2
    // With a sweet spot of 1, q is 1 - speed / reference. A speed of -100 gives 6.1, cut to 3 and
    // squared to 9; a speed of +100 gives -4.1, which is held at 0 rather than squared into a
    // large bonus.
    EXPECT_FLOAT_EQ(melee_speed_multiplier(1.0f, -100.0f, 19.5f), 9.0f);  // q at most 3
    EXPECT_FLOAT_EQ(melee_speed_multiplier(1.0f, 100.0f, 19.5f), 0.0f);
}

TEST_F(HitDamageTest, SweetSpotFactors)
{
    struct Case {
        int32_t direction;
        float progress;
        float victim_x;  // the victim at (x, 1 - |x|)
        float factor;
    };
    // A thrust rises to its peak at 0.45 and falls from 0.7 to nothing at 0.85: progress 0.2 gives
    // 0.444, progress 0.8 gives 0.333.
    const Case cases[] = {
        {0, 0.2f, 0.0f, 0.2f / 0.45f}, {0, 0.8f, 0.0f, (0.8f - 0.85f) / (0.7f - 0.85f)},
        {0, 0.95f, 0.0f, 0.0f},        {3, 0.95f, 0.0f, 1.0f},  // an overswing does not fall off
        {1, 0.5f, 1.0f, 0.0f},                                  // a swing at a victim 90 degrees aside
        {1, 0.5f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        face_off(c.direction);
        // This has to come after face_off, which sets the progress to 0.5 and the victim straight
        // ahead.
        m_attacker->channels[kUpperChannel].progress = c.progress;
        m_victim->position = core::Vec4{c.victim_x, 1.0f - std::fabs(c.victim_x), 0.0f, 0.0f};
        EXPECT_NEAR(get_sweet_spot_factor(m_attacker->id(), m_victim->id(), false), c.factor, 1e-5f)
            << c.direction << " at " << c.progress;
    }
    face_off(1);
    m_victim->position = core::Vec4{1.0f, 0.0f, 0.0f, 0.0f};
    // The sweet spot is 0 for a victim right beside the attacker, and the squared multiplier takes
    // the whole damage to 0 with it.
    EXPECT_FLOAT_EQ(damage(script::ItemSlot(kSword, 0)), 0.0f);
    EXPECT_FLOAT_EQ(get_sweet_spot_factor(-1, -1, false), 1.0f);
}

TEST_F(HitDamageTest, FistsAndClamps)
{
    face_off(2);
    EXPECT_NEAR(damage(script::ItemSlot()), 10.0f, 1e-4f);  // without a troop: 10, then the speed multiplier 1
    m_attacker->factors[kFactorMeleeDamage] = 100.0f;
    // A factor of 100 carries the 37.5 far past the upper limit, so the limit itself is what comes
    // back.
    EXPECT_FLOAT_EQ(damage(script::ItemSlot(kSword, 0)), 500.0f);
}

TEST_F(HitDamageTest, CrushThroughRatios)
{
    AttackState swing;
    swing.direction = 1;
    const script::ItemKind* great = script::find_item_kind(kGreat);
    const script::ItemKind* shield = script::find_item_kind(kShield);
    // 50 x 0.02 x 2 x 2 x 7/5 = 5.6 against 4 x 0.2 + 5 = 5.8.
    EXPECT_NEAR(crushthrough_ratio(50.0f, 0, great, swing, shield), 0.9655f, 1e-3f);
    AttackState thrust = swing;
    thrust.direction = 0;
    thrust.power = 1.3f;
    // Compared with the swing, the thrust keeps 1.3 x 0.5 = 0.65 of the ratio, about 0.63.
    EXPECT_NEAR(crushthrough_ratio(50.0f, 0, great, thrust, shield), 0.9655f * 1.3f * 0.5f, 1e-3f);
    // Without a shield the product, 8.4, is the ratio itself.
    EXPECT_NEAR(crushthrough_ratio(50.0f, 2, great, swing, nullptr), 50.0f * 0.02f * 3.0f * 2.0f * 1.4f, 1e-3f);
    EXPECT_LT(crushthrough_ratio(500.0f, 0, script::find_item_kind(kClub), swing, shield), 0.0f);  // never crushes
}

TEST_F(HitDamageTest, ABlockBreaksOnlyAboveTheThreshold)
{
    face_off(3);
    m_victim->items[1] = script::ItemSlot(kShield, 100);
    m_victim->wielded[1] = 1;
    Hit hit;
    hit.attacker = m_attacker->id();
    hit.weapon = script::ItemSlot(kGreat, 0);
    // The ratio grows in proportion to the raw damage: 50 gives about 0.97, 130 gives 2.6 times as
    // much.
    hit.raw_damage = 50.0f;
    EXPECT_FALSE(check_crushthrough(m_victim->id(), hit, m_attacker->attack));
    hit.raw_damage = 130.0f;  // ratio 2.51
    EXPECT_TRUE(check_crushthrough(m_victim->id(), hit, m_attacker->attack));
    hit.weapon = script::ItemSlot(kClub, 0);
    hit.raw_damage = 500.0f;
    EXPECT_FALSE(check_crushthrough(m_victim->id(), hit, m_attacker->attack));
}

}  // namespace

}  // namespace zyn::mission
