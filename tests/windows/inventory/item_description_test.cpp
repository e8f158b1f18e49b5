// The item description on the UI manager's tooltip panel, line by line in
// the Sample's English, for one item of every type it tells apart: the
// class header (both modes of a two-mode weapon), the count or hit points,
// the price of a script's share (free at 0, integer division at 150), the
// weight, armour, damage, accuracy, speed, a shield's one or two sizes, a
// horse's values with its hit points twice, the property lines, and the
// requirement, coloured for the player, only for items in a pane.

#include "campaign/economy/item_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "core/text/attribute_names.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "windows/inventory/inventory_window_fixture.h"

namespace zyn::windows {

namespace {

using Lines = std::vector<std::string>;

// Builds on the inventory fixture for its item table and English texts, and calls the description
// function directly, without the inventory window in between.
class ItemDescriptionTest : public InventoryWindowTest {
protected:
    // The function under test returns nothing; it fills the UI manager's tooltip panel, and the
    // lines are read back from there. The position is a fixed one that no check depends on.
    static Lines describe(const script::ItemSlot& slot, const campaign::ItemDescriptionPlace& place)
    {
        campaign::show_item_description(slot, core::Vec2(0.5f, 0.4f), place);
        return tooltip_lines();
    }
    // The pane is left at its default, which stands for a description asked for by a script, and
    // percent is the share of the item's worth that is charged.
    static Lines describe_for_script(int32_t kind, int32_t percent, uint32_t word = 0)
    {
        campaign::ItemDescriptionPlace place;
        place.percent = percent;
        script::ItemSlot slot(kind);
        // The slot's constructor has already set the word of a new item, which for a shield is its
        // full hit points. Zero therefore keeps that value: the tall shield reads 300 / 300,
        // whereas a word of 120 makes the wide shield read 120 / 200.
        if (word != 0)
            slot.word = word;
        return describe(slot, place);
    }
};

TEST_F(ItemDescriptionTest, EveryItemTypeShowsItsLinesInOrder)
{
    struct Case {
        int32_t kind;
        uint32_t word;  // 0: the item as new
        Lines lines;
    };
    // The count line reads the word in two ways: as the amount used for ammunition and goods (5 on
    // the bolts gives 15 / 20, 10 on the grain gives 40 / 50) and as the hit points left for
    // shields. A two-mode weapon repeats its damage and speed under each mode's header. The bow's
    // accuracy field is 0 and shows as 99, while the wide shield's speed of 0 is printed as it is.
    const Case cases[] = {
        {kItemSword,
         0,
         {"sword", "One-handed", "Buying price: 101", "Weight: 1.50", "Swing: 26c", "Thrust: 20p", "Speed rating: 99",
          "Weapon reach: 95"}},
        {kItemGreatAxe,
         0,
         {"great axe", "Two-handed", "Buying price: 300", "Weight: 4.00", "Swing: 40c", "Speed rating: 85",
          "Weapon reach: 120", "Bonus against shields", "Cannot be used to block", "Cannot be used on horseback",
          "Unbalanced", "Can crush through blocks"}},
        {kItemPike,
         0,
         {"pike", "Polearm, no shield", "Buying price: 200", "Weight: 3.00", "Thrust: 30p", "Speed rating: 80",
          "Weapon reach: 250", "Cannot be used on horseback"}},
        {kItemBastardSword,
         0,
         {"bastard sword", "One- or two-handed/One-handed", "Buying price: 400", "Weight: 2.25", "One- or two-handed",
          "Swing: 34c", "Thrust: 23p", "Speed rating: 94", "One-handed", "Swing: 30c", "Thrust: 21p",
          "Speed rating: 98", "Weapon reach: 110"}},
        {kItemBow, 0, {"bow", "Buying price: 150", "Weight: 1.00", "Damage: 20p", "Accuracy: 99", "Speed rating: 95"}},
        {kItemCrossbow,
         0,
         {"crossbow", "Buying price: 210", "Weight: 2.50", "Damage: 50p", "Accuracy: 85", "Speed rating: 45"}},
        {kItemArrows, 0, {"arrows", "(30 / 30)", "Buying price: 60", "Weight: 3.00", "Damage: 2p"}},
        {kItemBolts, 5, {"bolts", "(15 / 20)", "Buying price: 70", "Weight: 2.00", "Damage: 4b"}},
        {kItemBullets, 0, {"bullets", "(10 / 10)", "Buying price: 40", "Weight: 1.00", "Damage: 30b"}},
        {kItemJavelins,
         0,
         {"javelins", "Thrown or Polearm", "(4 / 4)", "Buying price: 130", "Weight: 2.00", "Ranged damage: 27p",
          "Speed rating: 90", "Polearm", "Thrust: 16p", "Speed rating: 95"}},
        {kItemTallShield,
         0,
         {"tall shield", "(300 / 300)", "Buying price: 110", "Weight: 3.50", "Resistance: 10", "Size: 60x105",
          "Speed rating: 80"}},
        {kItemWideShield,
         120,
         {"wide shield", "(120 / 200)", "Buying price: 150", "Weight: 5.00", "Resistance: 16", "Size: 120",
          "Speed rating: 0"}},
        {kItemHelmet, 0, {"helmet", "Buying price: 80", "Weight: 1.00", "+20 to head armor"}},
        {kItemMail, 0, {"mail", "Buying price: 400", "Weight: 12.00", "+30 to body armor", "+10 to leg armor"}},
        {kItemBoots, 0, {"boots", "Buying price: 55", "Weight: 1.50", "+12 to leg armor"}},
        {kItemGloves, 0, {"gloves", "Buying price: 30", "Weight: 0.50", "+3 to body armor"}},
        {kItemHorse,
         0,
         {"horse", "Buying price: 260", "Weight: 200.00", "Armor: 15", "Speed: 42", "Maneuver: 40", "Charge: 20",
          "Hit points: 100/100"}},
        {kItemGrain, 10, {"grain", "(40 / 50)", "Buying price: 30", "Weight: 20.00"}},
        {kItemBook, 0, {"book", "Buying price: 300", "Weight: 2.00"}},
    };
    // At 100 percent the price is the plain worth, such as 101 for the sword. Whole lists are
    // compared, so a missing line, an extra one or a changed order fails as well as a wrong text.
    for (const Case& c : cases)
        EXPECT_EQ(describe_for_script(c.kind, 100, c.word), c.lines) << "item kind " << c.kind;
}

TEST_F(ItemDescriptionTest, AScriptsShareOfTheWorthIsFreeAtZeroAndDividedAfterMultiplying)
{
    const Lines free = describe_for_script(kItemSword, 0);
    // The indices below would run past the end of a shorter list, so the test stops here first.
    ASSERT_GE(free.size(), 4u);
    // At a share of 0 this extra line comes before the price and pushes it from index 2 to index
    // 3.
    EXPECT_EQ(free[2], "Default item");
    EXPECT_EQ(free[3], "Buying price: free");
    const Lines dearer = describe_for_script(kItemSword, 150);
    ASSERT_GE(dearer.size(), 3u);
    // 101 x 150 is 15150, and the integer division by 100 gives 151. Dividing first would lose the
    // fraction and give 150 or 101.
    EXPECT_EQ(dearer[2], "Buying price: 151") << "101 x 150 / 100";
}

// Two choices make up the price line. The pane decides the side, with buying and reclaiming in the
// other pane and selling and returning in the player's; the traded mark decides the price, the
// stored one for an item already traded and the trade price otherwise.
TEST_F(ItemDescriptionTest, AnItemInAPaneShowsItsPriceThereAndTheRequirementForThePlayer)
{
    struct Case {
        int32_t pane;
        bool traded;
        std::string price_line;
    };
    const Case cases[] = {
        {campaign::ItemDescriptionPlace::kOtherPane, false, "Buying price: 77"},
        {campaign::ItemDescriptionPlace::kOtherPane, true, "Reclaim price: 55"},
        {0, false, "Sell price: 77"},
        {2, true, "Return price: 55"},
        {3, false, "Sell price: 77"},
    };
    // Taken from the same name table as the description, so the expected line follows the loaded
    // language.
    const std::string strength = core::get_attribute_name(script::kAttributeStrength).c_str();
    for (const Case& c : cases) {
        campaign::ItemDescriptionPlace place;
        place.pane = c.pane;
        place.traded = c.traded;
        // The two prices differ from each other and from the sword's worth of 101, so the number
        // shown tells which value was used.
        place.stored_price = 55;
        place.trade_price = 77;
        const Lines lines = describe(script::ItemSlot(kItemSword), place);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[2], c.price_line) << "pane " << c.pane;
        // The requirement is the last line in all the panes, the other side's included.
        EXPECT_EQ(lines.back(), "Requires " + strength + ": 3") << "pane " << c.pane;
    }
    // A script's description names no requirement.
    const Lines script_lines = describe_for_script(kItemSword, 100);
    // The list ends with the sword's last property instead, as in the table of all item types.
    EXPECT_EQ(script_lines.back(), "Weapon reach: 95");
}

TEST_F(ItemDescriptionTest, AnEmptySlotOrAnUnknownKindShowsNothing)
{
    // Fills the panel with the sword's 8 lines first, so that a call which does nothing can be
    // told from one that clears the panel.
    campaign::show_item_description(script::ItemSlot(kItemSword), core::Vec2(0.5f, 0.4f), {});
    ASSERT_GT(ui::ui_manager().get_tooltip_line_count(), 0);
    // An empty slot's kind, the first index past the end of the table and one far beyond it.
    for (const int32_t kind : {-1, static_cast<int32_t>(kInventoryTestItemCount), 100000}) {
        campaign::show_item_description(script::ItemSlot(kind, 0), core::Vec2(0.5f, 0.4f), {});
        // The call returns without touching the panel, so the sword's 8 lines remain. Hiding an
        // old description is therefore up to the caller, as when the mouse moves onto an empty
        // slot of the window.
        EXPECT_EQ(ui::ui_manager().get_tooltip_line_count(), 8) << "kind " << kind << " leaves the panel as it was";
    }
}

TEST_F(ItemDescriptionTest, TheModulesExtraTextAddsALineWhereItGivesOne)
{
    // The hook gives a text for its second line (index 1) only.
    core::script_registers().string_registers[1] = "Forged in Westmarch";
    // The script stores its second parameter, the line's index, in a local and goes on only if it
    // equals 1; it then sets the result and names string register 1 as the text. For any other
    // index the comparison fails and nothing is given.
    load_scripts("1\ngame_get_item_extra_text 0\n" +
                 script::block_text({{script::kOpStoreParameter, {test_support::local(0), 2}},
                                     {test_support::kTestEquals, {test_support::local(0), 1}},
                                     {test_support::kTestSetResult, {0x3366FF}},
                                     {test_support::kTestSetResultText, {1}}}));
    const Lines lines = describe_for_script(kItemBook, 100);
    // The text appears although index 0 gave none, so an empty answer does not end the questions
    // to the hook. It comes after the item's own lines.
    EXPECT_EQ(lines, (Lines{"book", "Buying price: 300", "Weight: 2.00", "Forged in Westmarch"}));
}

}  // namespace
}  // namespace zyn::windows
