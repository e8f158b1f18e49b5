/*
 * Checks how an item slot turns a kind number and one packed word into prices, damage, amounts,
 * names and random modifiers. The fixture loads a small table of item kinds before each test; a
 * slot finds its kind there by number, and its modifier's price factor and name pattern in a
 * shared table of 43 entries. Several tests write to these shared tables first, so the expected
 * numbers rest on both the fixture's fields and the lines at the head of the test. The last test
 * reads the modifier table from a file and then from a text that is too short.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "config/battle_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"

namespace zyn::script {

namespace {

// The values double as indexes into the table that SetUp loads, so this order and the order of the
// list given to load_item_kinds must stay the same; kSword, for example, is 1 and must find
// itm_sword there.
enum Kind : int32_t {
    kEmptyItem,
    kSword,
    kHorse,
    kPlainHorse,
    kArrows,
    kShield,
    kHelmet,
    kBow,
    kGoods,
    kKeepsAmount,
};

class ItemSlotTest : public RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        ItemText empty;
        empty.id = "itm_no_item";
        ItemText sword;
        sword.id = "itm_sword";
        sword.name = "Sword";
        sword.flags = kItemTypeOneHanded;
        sword.price = 125;
        sword.head_armor = 2;
        sword.difficulty = 9;
        sword.speed_rating = 95;
        // The low byte holds the amount 3, and the 0x100 bit lies above it. The thrust case with
        // modifier 1 expects 3 - 5 = -2, so the extra bit must not leak into the damage.
        sword.thrust_damage = 0x100 | 3;
        sword.swing_damage = 27;
        ItemText horse;
        horse.id = "itm_horse";
        horse.flags = kItemTypeHorse;
        horse.difficulty = 2;
        // Horses reuse the weapon columns: the cases below read speed_rating 40 as maneuver,
        // missile_speed 38 as speed and thrust_damage 12 as charge.
        horse.speed_rating = 40;
        horse.missile_speed = 38;
        horse.thrust_damage = 12;
        ItemText plain_horse = horse;
        plain_horse.id = "itm_plain_horse";
        // The zeros make this copy the edge case for modifiers that would add to a base of 0:
        // speed and charge must stay 0.
        plain_horse.speed_rating = 0;
        plain_horse.missile_speed = 0;
        plain_horse.thrust_damage = 0;
        ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = kItemTypeArrows;
        arrows.max_ammo = 20;
        ItemText shield;
        shield.id = "itm_shield";
        shield.flags = kItemTypeShield;
        shield.hit_points = 300;
        ItemText helmet;
        helmet.id = "itm_helmet";
        helmet.flags = kItemTypeHeadArmor;
        helmet.hit_points = 0;
        ItemText bow;
        bow.id = "itm_bow";
        bow.flags = kItemTypeBow;
        // Accuracy comes from leg_armor: the bow reads back 91, while the sword, which leaves the
        // field alone, reads 99.
        bow.leg_armor = 91;
        ItemText goods;
        goods.id = "itm_goods";
        goods.flags = kItemTypeGoods;
        goods.max_ammo = 10;
        ItemText keeps = arrows;
        keeps.id = "itm_keeps";
        keeps.flags = kItemTypeArrows | kItemFlagKeepsAmount;
        load_item_kinds({empty, sword, horse, plain_horse, arrows, shield, helmet, bow, goods, keeps});
    }

    // Puts the modifier in the top byte and clears the rest of the word, so 13 gives 0x0D000000.
    // The cast comes before the shift because 200 << 24 does not fit a signed 32-bit integer.
    static ItemSlot slot(int32_t kind, int32_t modifier = 0)
    {
        ItemSlot result(kind, 0);
        result.word = static_cast<uint32_t>(modifier) << 24;
        return result;
    }
};

TEST_F(ItemSlotTest, ModifiersChangeTheItemKindsValues)
{
    item_modifiers()[13].price_factor = 1.5f;
    config::settings::battle.iTimidModifierSpeedBonus = 3;
    using Accessor = std::function<int32_t(const ItemSlot&)>;
    const Accessor price = [](const ItemSlot& s) { return s.get_price(); };
    const Accessor max_ammo = [](const ItemSlot& s) { return s.get_max_ammo(); };
    const Accessor hit_points = [](const ItemSlot& s) { return s.get_hit_points(); };
    const Accessor head_armor = [](const ItemSlot& s) { return s.get_head_armor(); };
    const Accessor thrust = [](const ItemSlot& s) { return s.get_damage(true); };
    const Accessor swing = [](const ItemSlot& s) { return s.get_damage(false); };
    const Accessor difficulty = [](const ItemSlot& s) { return s.get_difficulty(); };
    const Accessor speed = [](const ItemSlot& s) { return s.get_speed_rating(); };
    const Accessor maneuver = [](const ItemSlot& s) { return s.get_horse_maneuver(); };
    const Accessor horse_speed = [](const ItemSlot& s) { return s.get_horse_speed(); };
    const Accessor charge = [](const ItemSlot& s) { return s.get_horse_charge(); };
    const Accessor accuracy = [](const ItemSlot& s) { return s.get_accuracy(); };
    struct Case {
        ItemSlot slot;
        Accessor accessor;
        int32_t expected;
        const char* what;
    };
    const ItemSlot ten_goods = slot(kGoods, 42);
    // Rounding and limits differ by getter: a price drops its fraction (187.5 gives 187) while
    // ammunition rounds (22.6 gives 23), and head armor stops at 0 while thrust may go negative.
    // The same modifier can also act on one type only: 17 adds 4 to the sword's difficulty and
    // nothing to the horse's.
    const Case cases[] = {
        {slot(kSword, 13), price, 187, "125 x 1.5 = 187.5 rounds down"},
        {slot(kSword), price, 125, "plain price"},
        {slot(kArrows, 42), max_ammo, 23, "20 + 2.6 rounded"},
        {ten_goods, max_ammo, 11, "10 + at least 1"},
        {slot(kSword, 42), max_ammo, 0, "no ammunition stays 0"},
        {slot(kPlainHorse), hit_points, 100, "a horse without hit points has 100"},
        {slot(kPlainHorse, 32), hit_points, 105, "and 105 when stubborn"},
        {slot(kHelmet), hit_points, 0, "other items without hit points have none"},
        {slot(kShield, 1), hit_points, 244, "300 - 56"},
        {slot(kSword, 1), head_armor, 0, "2 - 4 stops at 0"},
        {slot(kSword, 1), thrust, -2, "3 - 5, no clamp"},
        {slot(kSword, 17), swing, 32, "27 + 5"},
        {slot(kSword, 6), swing, 27, "modifier without effects"},
        {slot(kSword, 200), swing, 27, "a modifier byte above 42 has no effect"},
        {slot(kSword, 200), price, 125, "and prices as plain"},
        {slot(kSword, 17), difficulty, 13, "9 + 4"},
        {slot(kHorse, 17), difficulty, 2, "horses have their own difficulty column"},
        {slot(kHorse, 36), difficulty, 4, "2 + 2"},
        {slot(kSword, 13), speed, 98, "95 + 3"},
        {slot(kHorse, 30), maneuver, 35, "40 - 5"},
        {slot(kHorse, 30), horse_speed, 28, "38 - 10"},
        {slot(kHorse, 33), horse_speed, 41, "timid: + the configured bonus"},
        {slot(kPlainHorse, 36), horse_speed, 0, "base 0 stays 0"},
        {slot(kHorse, 18), charge, 16, "12 + 4"},
        {slot(kPlainHorse, 18), charge, 0, "a charge below 1 is returned unchanged"},
        {slot(kBow, 17), accuracy, 91, "accuracy ignores the modifier"},
        {slot(kSword), accuracy, 99, "no accuracy reads 99"},
        {ItemSlot(), hit_points, 1, "empty slot: 1 hit point"},
        {ItemSlot(), speed, 100, "empty slot: speed 100"},
        {ItemSlot(), accuracy, 100, "empty slot: accuracy 100"},
        {ItemSlot(), price, 0, "empty slot: price 0"},
        {ItemSlot(), max_ammo, 0, "empty slot: no ammunition"},
        {slot(999), hit_points, 1, "a kind past the table reads as empty"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.accessor(c.slot), c.expected) << c.what;
}

// The calls on one slot build on each other, so their order matters. For arrows the slot stores
// units used, and the amount left is the maximum minus that; for the shield the low 16 bits hold
// the hit points left, so a full refill means 0 stored for the one and 300 for the other.
TEST_F(ItemSlotTest, AmountsCountUnitsUsedOrHitPointsLeft)
{
    ItemSlot arrows(kArrows);
    EXPECT_EQ(arrows.get_ammo_left(), 20);
    arrows.set_ammo_left(-1);
    EXPECT_EQ(arrows.get_ammo_left(), 0) << "a negative amount leaves none";
    arrows.set_ammo_left(25);
    EXPECT_EQ(arrows.get_ammo_left(), 20) << "at most the maximum";
    EXPECT_EQ(arrows.add_amount(7), 20);
    EXPECT_EQ(arrows.get_ammo_left(), 13);
    // 7 - 50 would be -43 used, which becomes 0 used rather than more arrows than the maximum.
    arrows.add_amount(-50);
    EXPECT_EQ(arrows.get_ammo_left(), 20) << "below 0 used resets to full";
    arrows.add_amount(50);
    EXPECT_EQ(arrows.get_ammo_left(), 0) << "used stops at the maximum";
    arrows.refill_amount(5);
    EXPECT_EQ(arrows.get_ammo_left(), 5);
    arrows.refill_amount(0);
    EXPECT_EQ(arrows.get_ammo_left(), 20) << "0 refills completely";

    arrows.set_modifier(42);
    EXPECT_EQ(arrows.get_modifier(), 42);
    EXPECT_EQ(arrows.get_ammo_left(), 23) << "a new modifier re-initialises the amount";

    ItemSlot shield(kShield);
    // The mask cuts off the modifier byte in bits 24 to 31 and leaves the amount.
    EXPECT_EQ(shield.word & 0xFFFF, 300u);
    shield.set_hit_points(120);
    EXPECT_EQ(shield.word & 0xFFFF, 120u);
    shield.set_hit_points(5000);
    EXPECT_EQ(shield.word & 0xFFFF, 300u) << "at most the maximum";
    shield.set_hit_points(-4);
    EXPECT_EQ(shield.word & 0xFFFF, 0u);
    shield.refill_amount(0);
    EXPECT_EQ(shield.word & 0xFFFF, 300u);

    // The start value 7 is neither 0 nor the maximum of 20, so a reset by init_amount would show.
    ItemSlot keeps(kKeepsAmount, 7);
    keeps.init_amount();
    EXPECT_EQ(keeps.word, 7u) << "flag bit 34 keeps the amount";
    ItemSlot empty_item(kEmptyItem, 7);
    empty_item.init_amount();
    EXPECT_EQ(empty_item.word, 7u) << "kind 0 carries no amount";
    EXPECT_EQ(empty_item.refill_amount(0), 0);
}

TEST_F(ItemSlotTest, TypeTestsOnTheSlotsKind)
{
    struct Case {
        ItemSlot slot;
        bool ammo_count;
        bool shield;
    };
    const Case cases[] = {
        {ItemSlot(kArrows), true, false},
        {ItemSlot(kShield), false, true},
        {ItemSlot(kSword), false, false},
        {ItemSlot(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.slot.has_ammo_count(), c.ammo_count) << c.slot.kind;
        EXPECT_EQ(c.slot.is_type_7(), c.shield) << c.slot.kind;
        EXPECT_FALSE(c.slot.has_flag_bit14());
        EXPECT_FALSE(c.slot.has_flag_bit31());
    }
}

TEST_F(ItemSlotTest, DisplayNameFillsTheModifiersPattern)
{
    item_modifiers()[2].name = "Corroded %s";
    // Only %s is filled in; the lone percent sign and %d must come through as they stand, so the
    // pattern cannot be handed to a printf-style formatter.
    item_modifiers()[3].name = "100% %s, %d off";
    struct Case {
        ItemSlot slot;
        const char* expected;
    };
    const Case cases[] = {
        {slot(kSword), "Sword"},     {slot(kSword, 2), "Corroded Sword"}, {slot(kSword, 3), "100% Sword, %d off"},
        {slot(kSword, 77), "Sword"}, {ItemSlot(), "ERROR: INVALID ITEM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.slot.get_name(), c.expected);
}

TEST_F(ItemSlotTest, RandomModifierFollowsQualityAndTheItemsMask)
{
    // Equal rarities leave the price factor and the item's mask as the only differences set up
    // between modifiers.
    for (int32_t i = 0; i < kItemModifierCount; ++i) {
        item_modifiers()[static_cast<size_t>(i)].price_factor = 0.5f + 0.05f * static_cast<float>(i);
        item_modifiers()[static_cast<size_t>(i)].rarity = 1.0f;
    }
    // The sword may become 2 (factor 0.6) or 40 (factor 2.5); the arrows allow none.
    get_item_kind(kSword).modifiers = (1ull << 2) | (1ull << 40);

    auto count_choices = [](int32_t kind, float quality, uint32_t seed) {
        // Seeding at the start of each run makes its counts independent of earlier draws, which
        // the repeat check at the end relies on.
        core::crt_srand(seed);
        std::map<int32_t, int32_t> counts;
        for (int32_t i = 0; i < 2000; ++i) {
            ItemSlot item(kind);
            item.choose_random_modifier(quality);
            ++counts[item.get_modifier()];
        }
        return counts;
    };
    const std::map<int32_t, int32_t> unmasked = count_choices(kArrows, 2.5f, 7);
    EXPECT_EQ(unmasked.size(), 1u);
    EXPECT_EQ(unmasked.begin()->first, 0) << "an empty mask keeps the slot plain";

    // Both runs use the same seed, so the shift between the two modifiers comes from the quality
    // alone.
    const std::map<int32_t, int32_t> high = count_choices(kSword, 2.5f, 7);
    const std::map<int32_t, int32_t> low = count_choices(kSword, 0.6f, 7);
    // The map holds only modifiers that were drawn, and at() throws for a missing key, hence the
    // count() test for the one that may not come up.
    EXPECT_GT(high.at(40), high.count(2) != 0 ? high.at(2) : 0) << "a high quality favours the dear modifier";
    EXPECT_GT(low.at(2), low.count(40) != 0 ? low.at(40) : 0) << "a low quality favours the cheap one";
    EXPECT_EQ(count_choices(kSword, 2.5f, 7), high) << "the same seed gives the same modifiers";

    // Any draw would move the generator's state on from the seed 11.
    core::crt_srand(11);
    ItemSlot empty;
    empty.choose_random_modifier(2.0f);
    EXPECT_EQ(core::crt_rand_state(), 11u) << "an empty slot draws nothing";
}

TEST_F(ItemSlotTest, ModifierFileHoldsExactlyFortyThreeRecords)
{
    load_item_modifiers_file(sample_module_path());
    EXPECT_EQ(get_item_modifier(0).id, "mod_plain");
    EXPECT_EQ(get_item_modifier(42).id, "mod_full_quiver");
    EXPECT_EQ(get_item_modifier(2).name, "Corroded %s") << "underscores become blanks";
    EXPECT_FLOAT_EQ(get_item_modifier(42).price_factor, 1.5f);
    EXPECT_EQ(&get_item_modifier(43), &get_item_modifier(0)) << "ids past the table read as plain";

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string short_file;
    // Records 0 to 41 make 42, one short of the 43 the reader expects, so it meets the end of the
    // text while looking for the last one.
    for (int32_t i = 0; i < 42; ++i)
        short_file += "mod_" + std::to_string(i) + " %s 1 1\n";
    core::TextFileReader reader;
    open_text(reader, short_file);
    EXPECT_EXIT(read_item_modifiers(reader), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Unexpected End of File while reading file");
}

}  // namespace

}  // namespace zyn::script
