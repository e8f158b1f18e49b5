// What scripts read of an item kind loaded from its module text, through the
// real executor: its values (the fixed-point ones through the multiplier),
// its damage words split into amount and type, and the tests of its flag
// words, its modifiers and its factions.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_kind.h"

namespace zyn::operations {
namespace {

constexpr int32_t kLance = 0;
constexpr int32_t kPebble = 1;  // no weapon length
// Only the count is set, with no faction records loaded: ids 0 to 3 are accepted and 9 is refused.
constexpr int32_t kItemFactionCount = 4;
// Lies above bit 31, so it is lost if the flags are cut to 32 bits anywhere between the module
// text and the test.
constexpr uint64_t kUpperFlag = uint64_t{1} << 40;

class ItemKindPropertiesTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // The armour, difficulty, hit point, speed and ammunition values run from 11 to 17 without
        // repeats, so a getter that reads a neighbouring field gives a wrong number.
        script::ItemText lance;
        lance.id = "itm_lance";
        lance.flags = 0x4 | kUpperFlag;
        lance.capabilities = 0x1000;
        lance.price = 420;
        // The modifiers are a set of bits: 8 is 1 << 3, so modifier 3 is the only member.
        lance.modifiers = 8;
        lance.weight = 1.5f;
        lance.abundance = 60;
        lance.head_armor = 11;
        lance.body_armor = 12;
        lance.leg_armor = 13;
        lance.difficulty = 14;
        lance.hit_points = 15;
        lance.speed_rating = 16;
        lance.missile_speed = 250;
        lance.weapon_length = 95;
        lance.max_ammo = 17;
        // The amount is in the low eight bits and the type starts at bit 8, so the word is 30 +
        // 256 = 286 and its getters must give 30 and 1.
        lance.thrust_damage = 30 | 1 << 8;  // 30 pierce
        lance.swing_damage = 22 | 2 << 8;   // 22 blunt
        lance.factions = {2};
        script::ItemText pebble;
        pebble.id = "itm_pebble";
        load_item_kinds({lance, pebble});
        // Follows the two kinds just loaded, which makes 7 an invalid id in the tests below.
        script::script_record_counts().item_kinds = script::item_kind_count();
        script::script_record_counts().factions = kItemFactionCount;
    }
    void TearDown() override
    {
        (void)run(script::kOpSetFixedPointMultiplier, {100});
        MissionOperationTest::TearDown();
    }
    // Runs a getter on register 0 after marking it, so a getter that succeeds without storing
    // anything returns kUntouched and fails the comparison.
    int64_t value_of(uint32_t opcode, int32_t kind)
    {
        reg(0) = kUntouched;
        EXPECT_TRUE(run(opcode, {test_support::reg(0), kind})) << opcode;
        return reg(0);
    }
};

TEST_F(ItemKindPropertiesTest, EachValueOfTheKindIsStored)
{
    // Several opcodes give the same value, and each is run on its own. At a multiplier of 100 the
    // scaled length and missile speed equal the plain ones; the next test separates them. The
    // weight 1.5 is stored as 150.
    const std::vector<std::pair<uint32_t, int64_t>> cases = {
        {script::kOpStoreItemWeight, 150},
        {script::kOpStoreItemPrice, 420},
        {script::kOpStoreItemDifficulty, 14},
        {script::kOpStoreItemHeadArmour, 11},
        {script::kOpStoreItemBodyArmour, 12},
        {script::kOpStoreItemLegArmour, 13},
        {script::kOpStoreItemHitPoints, 15},
        {script::kOpStoreItemWeaponLength, 95},
        {script::kOpStoreItemSpeedRating, 16},
        {script::kOpStoreItemMissileSpeed, 250},
        {script::kOpStoreItemMaxAmmo, 17},
        {script::kOpStoreItemLegArmourAgain, 13},
        {script::kOpStoreItemMissileSpeedScaled, 250},
        {script::kOpStoreItemLengthScaled, 95},
        {script::kOpStoreItemMissileSpeedAgain, 250},
        {script::kOpStoreItemSpeedRatingAgain, 16},
        {script::kOpStoreItemHeadArmourAgain, 11},
        {script::kOpStoreItemAbundance, 60},
        {script::kOpStoreItemThrustDamage, 30},
        {script::kOpStoreItemThrustDamageType, 1},
        {script::kOpStoreItemSwingDamage, 22},
        {script::kOpStoreItemSwingDamageType, 2},
        {script::kOpStoreItemThrustDamageAgain, 30},
    };
    for (const auto& [opcode, expected] : cases)
        EXPECT_EQ(value_of(opcode, kLance), expected) << opcode;
    expect_refused({script::kOpStoreItemPrice, {test_support::reg(0), 7}, "Invalid Item Kind ID: 7"});
}

TEST_F(ItemKindPropertiesTest, TheFixedPointValuesFollowTheMultiplierAndALengthOfZeroCountsAsOneUnit)
{
    // A length of zero counts as one whole unit, so the result is the multiplier itself: 100 here,
    // and 1000 once it has been raised. This line has to come before the change.
    EXPECT_EQ(value_of(script::kOpStoreItemLengthScaled, kPebble), 100);
    ASSERT_TRUE(run(script::kOpSetFixedPointMultiplier, {1000}));
    EXPECT_EQ(value_of(script::kOpStoreItemWeight, kLance), 1500);
    // The stored length is in hundredths of a unit: 95 * 1000 / 100 = 950. The missile speed goes
    // the same way, from 250 to 2500.
    EXPECT_EQ(value_of(script::kOpStoreItemLengthScaled, kLance), 950);
    EXPECT_EQ(value_of(script::kOpStoreItemLengthScaled, kPebble), 1000);
    EXPECT_EQ(value_of(script::kOpStoreItemMissileSpeedScaled, kLance), 2500);
}

TEST_F(ItemKindPropertiesTest, TheTestsReadFlagsCapabilitiesModifiersAndFactions)
{
    struct Case {
        uint32_t opcode;
        int64_t operand;
        bool expected;
    };
    // Flags and capabilities are given as masks, but a modifier is given as a bit number and a
    // faction as an id. Modifier 259 passes because 259 & 0xFF is 3.
    const std::vector<Case> cases = {
        {script::kOpItemHasFlags, 0x4, true},
        {script::kOpItemHasFlags, 0x2, false},
        {script::kOpItemHasFlags, static_cast<int64_t>(kUpperFlag), true},  // a bit of the upper word
        {script::kOpItemHasFlags, int64_t{1} << 41, false},
        {script::kOpItemHasCapabilities, 0x1000, true},
        {script::kOpItemHasCapabilities, 0x2000, false},
        {script::kOpItemHasModifier, 3, true},  // modifier set 8
        {script::kOpItemHasModifier, 2, false},
        {script::kOpItemHasModifier, 64, false},
        {script::kOpItemHasModifier, 256 + 3, true},  // the shift count is the low 8 bits
        {script::kOpItemHasFaction, 2, true},
        {script::kOpItemHasFaction, 1, false},
    };
    // The answer of a test operation is its own success or failure, so the return value of run is
    // compared directly.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.opcode, {kLance, c.operand}), c.expected) << c.opcode << " " << c.operand;
    // Faction 1 above is a valid id that the lance lacks and simply fails; 9 is past the count of
    // 4 and is also reported.
    expect_refused({script::kOpItemHasFaction, {kLance, 9}, "Invalid Faction ID: 9"});
}

}  // namespace
}  // namespace zyn::operations
