// The AI's weapon choice: by the distance to the target, the behaviour,
// the division's weapon and fire orders and the saddle, the class chosen
// and the slot wielded; what a weapon is worth; which classes are usable.

#include <gtest/gtest.h>

#include <vector>

#include "mission/agent/agent.h"
#include "mission/ai/ai_fixture.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"

namespace zyn::mission {
namespace {

// Drives an agent's weapon choice and the functions it rests on with a small set of made-up items
// whose values can be worked out by hand. SetUp loads the items, equip() fills an agent's slots
// and empties its hands, and a test then sets a target, a behaviour and the division's orders
// before calling choose_ai_weapon(). The outcome is read from the agent: the class chosen, the
// slot wielded and the switch timer. The remaining tests call the value, usability and range
// functions directly, so a wrong choice can be told from a wrong number. Agents come from the
// mission's shared pool, which the table loops that add agents clear after each case.
constexpr uint64_t kMeleeUsable = 1ull << 22;
// The damage type sits above the low byte of a damage number, so it is or-ed onto the amount: 20 |
// kPierce is 276, an amount of 20 with type 1. An amount without a type is a cut.
constexpr int32_t kPierce = 1 << 8;
constexpr int32_t kBlunt = 2 << 8;

class AiWeaponChoiceTest : public AiTest {
protected:
    // Item kinds are known by their place in the list given to load_item_kinds(), so these numbers
    // must keep the order used at the end of SetUp().
    static constexpr int32_t kSword = 0, kBow = 1, kArrows = 2, kMace = 3, kSpear = 4, kJavelin = 5;

    void SetUp() override
    {
        AiTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded | kMeleeUsable;
        sword.speed_rating = 100;
        sword.swing_damage = 30;  // cut: 3000
        sword.weapon_length = 90;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        bow.speed_rating = 100;
        // Piercing damage counts 1.3 times: 20 becomes 26, and the speed rating of 100 makes it
        // 2600, below the sword's 3000. Distance must therefore lift the bow before it can win.
        bow.thrust_damage = 20 | kPierce;  // 26 x 100 = 2600
        bow.missile_speed = 50;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        script::ItemText mace;
        mace.id = "itm_mace";
        mace.flags = script::kItemTypeOneHanded | kMeleeUsable;
        mace.speed_rating = 90;
        // Blunt damage also counts 1.3 times, yet 2340 stays below the sword, so the mace is
        // picked only when an order rules the sword out.
        mace.swing_damage = 20 | kBlunt;  // 26 x 90 = 2340
        mace.weapon_length = 70;
        script::ItemText spear;
        spear.id = "itm_spear";
        spear.flags = script::kItemTypePolearm | kMeleeUsable;
        spear.speed_rating = 90;
        // 30 x 1.3 is 39, times 90 gives 3510. That is above the sword, but halved to 1755 on foot
        // against a man on foot it falls below.
        spear.thrust_damage = 30 | kPierce;
        spear.weapon_length = 200;
        script::ItemText javelin;
        javelin.id = "itm_javelin";
        javelin.flags = script::kItemTypeThrown;
        javelin.max_ammo = 3;
        // For missile weapons leg_armor is read as the accuracy; the range test sets the bow's
        // through the same field.
        javelin.leg_armor = 100;
        load_item_kinds({sword, bow, arrows, mace, spear, javelin});
    }

    // Puts the kinds into the slots in list order, so a slot number is a place in the list and not
    // a kind. Pass at most kWeaponSlotCount kinds, as only that many slots are emptied first.
    static void equip(Agent& agent, const std::vector<int32_t>& kinds)
    {
        // A reused pool record keeps its items: every weapon slot is set.
        for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot)
            agent.items[static_cast<size_t>(slot)] = script::ItemSlot();
        // With both hands empty, a later choice counts as a change of weapon, which the check on
        // the switch timer relies on.
        agent.wielded = {-1, -1};
        int32_t slot = 0;
        for (const int32_t kind : kinds)
            agent.items[static_cast<size_t>(slot++)] = script::ItemSlot(kind);
    }
    // Turns the weapon hand's slot number into an item kind. An empty hand is negative and must be
    // caught before it is used as an index; it gives -1.
    [[nodiscard]] static int32_t wielded_kind(const Agent& agent)
    {
        return agent.wielded[0] < 0 ? -1 : agent.items[static_cast<size_t>(agent.wielded[0])].kind;
    }
};

TEST_F(AiWeaponChoiceTest, TheClassFollowsDistanceBehaviourOrdersAndSaddle)
{
    // The cases are filled by position, so the order of the fields matters, above all for the two
    // bools side by side. The horse archer case shows why saddles are listed: at 10 m the bow is
    // worth 2600 x 10/3, about 8667 against 3000, so only the riding rule can keep it away.
    struct Case {
        const char* what;
        std::vector<int32_t> kinds;
        int32_t behaviour;
        float distance;
        // 0 allows any weapon, 1 blunt ones only, 2 forbids missiles and 3 puts missiles first.
        int32_t weapon_order;
        // 1 holds fire, which takes the bow out of the choice; 0 gives no order.
        int32_t fire_order;
        bool rides;
        bool target_rides;
        int32_t weapon_class;
        int32_t kind;
    };
    // Values: the sword 3000, the bow 2600 (times the distance over 3), the
    // mace 2340, the spear 3510 halved on foot against a man on foot.
    const Case cases[] = {
        {"far: the bow (h = 2600 x 10 against 3000)",
         {kSword, kBow, kArrows},
         kBehaviourGoToPosition,
         30,
         0,
         0,
         false,
         false,
         kAiWeaponMissile,
         kBow},
        {"within 3 m missiles are not considered",
         {kSword, kBow, kArrows},
         kBehaviourGoToPosition,
         2.5f,
         0,
         0,
         false,
         false,
         kAiWeaponMelee,
         kSword},
        {"at 4 m the sword's close value beats the bow's 2600 x 4/3",
         {kSword, kBow, kArrows},
         kBehaviourGoToPosition,
         4,
         0,
         0,
         false,
         false,
         kAiWeaponMelee,
         kSword},
        {"at 6 m the bow's 2600 x 2 beats the sword's 3000",
         {kSword, kBow, kArrows},
         kBehaviourGoToPosition,
         6,
         0,
         0,
         false,
         false,
         kAiWeaponMissile,
         kBow},
        {"melee behaviours leave missiles out",
         {kSword, kBow, kArrows},
         kBehaviourMelee,
         30,
         0,
         0,
         false,
         false,
         kAiWeaponMelee,
         kSword},
        {"missiles first even in melee",
         {kSword, kBow, kArrows},
         kBehaviourMelee,
         30,
         3,
         0,
         false,
         false,
         kAiWeaponMissile,
         kBow},
        {"ranged behaviours leave melee weapons out",
         {kSword, kBow, kArrows},
         kBehaviourRanged,
         30,
         0,
         0,
         false,
         false,
         kAiWeaponMissile,
         kBow},
        {"no missiles", {kSword, kBow, kArrows}, kBehaviourRanged, 30, 2, 0, false, false, kAiWeaponMelee, kSword},
        {"hold fire removes the bow",
         {kSword, kBow, kArrows},
         kBehaviourGoToPosition,
         30,
         0,
         1,
         false,
         false,
         kAiWeaponMelee,
         kSword},
        {"a bow without arrows",
         {kSword, kBow},
         kBehaviourGoToPosition,
         30,
         0,
         0,
         false,
         false,
         kAiWeaponMelee,
         kSword},
        {"blunt only: the mace", {kSword, kMace}, kBehaviourMelee, 2, 1, 0, false, false, kAiWeaponMelee, kMace},
        {"any weapon: the sword over the mace",
         {kSword, kMace},
         kBehaviourMelee,
         2,
         0,
         0,
         false,
         false,
         kAiWeaponMelee,
         kSword},
        {"a poor horse archer keeps the bow away within 15 m",
         {kSword, kBow, kArrows},
         kBehaviourGoToPosition,
         10,
         0,
         0,
         true,
         false,
         kAiWeaponMelee,
         kSword},
        {"a spear against a rider: the best melee weapon",
         {kSword, kSpear},
         kBehaviourMelee,
         10,
         0,
         0,
         false,
         true,
         kAiWeaponMelee,
         kSpear},
        {"a galloping rider couches the spear as a polearm",
         {kSword, kSpear},
         kBehaviourMelee,
         10,
         0,
         0,
         true,
         false,
         kAiWeaponPolearm,
         kSpear},
        {"on foot against a man on foot the sword",
         {kSword, kSpear},
         kBehaviourMelee,
         10,
         0,
         0,
         false,
         false,
         kAiWeaponMelee,
         kSword},
    };
    for (const Case& c : cases) {
        Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
        equip(agent, c.kinds);
        if (c.rides) {
            mount(agent);
            // The target stands along +y, so this speed points straight at it. The couching case
            // needs it: a rider's spear is then chosen as a polearm and not as a melee weapon.
            agent.smoothed_velocity = {0.0f, 5.0f, 0.0f};  // galloping at the target
        }
        Agent& target = add_fighter(kEnemyTeam, 0.0f, c.distance);
        if (c.target_rides)
            mount(target);
        Division& division = agent.get_division_record();
        division.weapon_order = c.weapon_order;
        division.fire_order = c.fire_order;
        agent.ai.behaviour = c.behaviour;
        agent.ai.combat_target = target.id();
        agent.choose_ai_weapon();
        EXPECT_EQ(agent.ai_target_value, c.weapon_class) << c.what;
        EXPECT_EQ(wielded_kind(agent), c.kind) << c.what;
        EXPECT_EQ(agent.ai.combat_state, 0) << c.what;
        // The timer is set to start about ten seconds ahead, so the elapsed time is negative until
        // the wait is over.
        EXPECT_LT(agent.ai.weapon_switch_timer.get_elapsed_seconds(), -9.9f)
            << c.what << ": the new weapon is kept a while";
        // The orders live in the division's record and not in the agent, so they are put back by
        // hand before the next case.
        division.weapon_order = 0;
        division.fire_order = 0;
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiWeaponChoiceTest, KeepingTheWeaponInHandStartsNoWait)
{
    Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
    equip(agent, {kSword, kBow, kArrows});
    Agent& target = add_fighter(kEnemyTeam, 0.0f, 2.0f);
    agent.ai.behaviour = kBehaviourMelee;
    agent.ai.combat_target = target.id();
    agent.choose_ai_weapon();
    // Stops the test here if the sword is not in hand, since the second choice would then be a
    // real change and prove nothing.
    ASSERT_EQ(wielded_kind(agent), kSword);
    // The first choice pushed the timer into the future. Starting it afresh brings the elapsed
    // time to 0, so a negative reading after the second choice could only come from that choice.
    agent.ai.weapon_switch_timer.reset();
    agent.choose_ai_weapon();
    EXPECT_EQ(wielded_kind(agent), kSword);
    EXPECT_GE(agent.ai.weapon_switch_timer.get_elapsed_seconds(), 0.0f);
}

TEST_F(AiWeaponChoiceTest, WeaponValuesByDamageSpeedAndSaddle)
{
    Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
    // Slots and kinds differ here: slot 2 holds the mace (kind 3) and slot 3 the spear (kind 4).
    equip(agent, {kSword, kBow, kMace, kSpear});
    struct Case {
        const char* what;
        int32_t slot;
        bool target_rides;
        bool blunt_only;
        float value;
    };
    // The distance passed is 10 throughout, yet the bow is expected at its plain 2600, so the
    // growth with distance is not part of weapon_quality(). Against a rider, the sword's 90 gives
    // 1.4 and the spear's 200 gives 2.5, both (length + 50) / 100. The spear then comes to 3510 x
    // 2.5 x 0.75 x 3, about 19744, against 3150 for the sword.
    const Case cases[] = {
        {"a cutting sword: speed x damage", 0, false, false, 3000.0f},
        {"a piercing bow counts 1.3 times its damage", 1, false, false, 2600.0f},
        {"blunt only: the sword is worth nothing", 0, false, true, 0.0f},
        {"blunt only: the mace keeps its value", 2, false, true, 2340.0f},
        {"against a rider the sword's length counts", 0, true, false, 3000.0f * 1.4f * 0.75f},
        {"a spear on foot against a man on foot counts half", 3, false, false, 90.0f * 39.0f * 0.5f},
        {"a spear against a rider counts three times", 3, true, false, 90.0f * 39.0f * 2.5f * 0.75f * 3.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(agent.weapon_quality(10.0f, c.slot, c.target_rides, c.blunt_only), c.value, 0.05f) << c.what;
    EXPECT_TRUE(agent.has_usable_weapon(kAiWeaponMelee));
    EXPECT_TRUE(agent.has_usable_weapon(kAiWeaponPolearm));
    EXPECT_FALSE(agent.has_usable_weapon(kAiWeaponMissile)) << "no arrows";
    // Starts as true so that the false expected below shows the call wrote it: the best weapon,
    // the sword, is not in the still empty hand.
    bool wielded = true;
    EXPECT_NEAR(agent.best_weapon_quality(10.0f, kAiWeaponMelee, false, false, wielded), 3000.0f, 0.05f);
    EXPECT_FALSE(wielded);
}

TEST_F(AiWeaponChoiceTest, MissileRangeByWeaponTypeAccuracyAndSaddle)
{
    struct Case {
        const char* what;
        int32_t accuracy;  // of the bow; -1: the javelin
        bool rides;
        // For a bow this is 0.9 times the square of accuracy / 100: 50 gives a quarter and 99
        // gives 0.9801. Riding takes off another tenth.
        float factor;  // of twice the missile speed
    };
    const Case cases[] = {
        {"a bow of full accuracy", 100, false, 0.9f},
        {"half the accuracy, a quarter of the range", 50, false, 0.9f * 0.25f},
        {"an accuracy of 0 counts as 99", 0, false, 0.9f * 0.9801f},
        {"from the saddle", 100, true, 0.9f * 0.9f},
        {"a thrown weapon", -1, false, 0.65f},
    };
    for (const Case& c : cases) {
        Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
        if (c.accuracy >= 0) {
            // Changes the loaded item kind itself, which outlives the agent, so each bow case sets
            // its own accuracy.
            script::get_item_kind(kBow).leg_armor = c.accuracy;
            equip(agent, {kBow, kArrows});
        } else {
            equip(agent, {kJavelin});
        }
        if (c.rides)
            mount(agent);
        // No choice is made in this test, so the weapon is put in hand directly; asking for slot
        // -1 depends on it.
        agent.wielded[0] = 0;
        // The range is measured against the agent's own missile speed, so the case fixes the
        // factor alone and holds whatever that speed is.
        EXPECT_NEAR(agent.get_missile_range(0), 2.0f * agent.get_missile_speed() * c.factor, 1e-3f) << c.what;
        EXPECT_NEAR(agent.get_missile_range(-1), agent.get_missile_range(0), 1e-6f)
            << c.what << ": -1 is the weapon hand's";
        the_mission().agent_pool.clear();
    }
}

}  // namespace
}  // namespace zyn::mission
