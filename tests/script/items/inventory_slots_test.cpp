/*
 * Checks sorting, clearing and searching of inventory slot arrays. Sorting depends on the price
 * factors in the shared modifier table, which SetUp() adjusts before each test. Slots are compared
 * whole, kind and word, so both a wrong order and a damaged word show up.
 */
#include <gtest/gtest.h>

#include <array>

#include "script/items/inventory_slots.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "script/record_fixture.h"

namespace zyn::script {

namespace {

class InventorySlotsTest : public RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // Plain items sort between these two: modifier 9 comes before them and modifier 4 after.
        item_modifiers()[9].price_factor = 1.5f;
        item_modifiers()[4].price_factor = 0.8f;
    }

    // The modifier fills the top byte and the amount the bits below, so item(3, 2, 5) has the word
    // 0x02000005. An amount of 2^24 or more would spill into the modifier.
    static ItemSlot item(int32_t kind, int32_t modifier = 0, uint32_t amount = 0)
    {
        return {kind, (static_cast<uint32_t>(modifier) << 24) | amount};
    }
};

TEST_F(InventorySlotsTest, SortOrdersByKindThenModifierPrice)
{
    std::array<ItemSlot, 4> slots = {item(3), ItemSlot(), item(7), item(3, 9)};
    // Higher kinds come first and empty slots last.
    sort_inventory(slots.data(), 4);
    const std::array<ItemSlot, 4> expected = {item(7), item(3, 9), item(3), ItemSlot()};
    EXPECT_EQ(slots, expected);

    // Equal kinds and equal price factors keep their order: the words tell them apart.
    std::array<ItemSlot, 5> ties = {item(2, 0, 1), item(2, 4), item(2, 0, 2), item(5), item(2, 0, 3)};
    sort_inventory(ties.data(), 5);
    const std::array<ItemSlot, 5> expected_ties = {item(5), item(2, 0, 1), item(2, 0, 2), item(2, 0, 3), item(2, 4)};
    EXPECT_EQ(ties, expected_ties);

    // A modifier byte past the table sorts as plain.
    std::array<ItemSlot, 3> stray = {item(1, 250, 1), item(1, 9), item(1, 0, 2)};
    sort_inventory(stray.data(), 3);
    const std::array<ItemSlot, 3> expected_stray = {item(1, 9), item(1, 250, 1), item(1, 0, 2)};
    EXPECT_EQ(stray, expected_stray);
}

TEST_F(InventorySlotsTest, ALengthBelowOneSortsAll96Slots)
{
    std::array<ItemSlot, kInventorySlotCount> slots;
    slots[95] = item(4);
    slots[10] = item(6);
    sort_inventory(slots.data(), 0);
    EXPECT_EQ(slots[0], item(6));
    EXPECT_EQ(slots[1], item(4));
    EXPECT_TRUE(slots[95].is_empty());
}

TEST_F(InventorySlotsTest, ClearAndFindFreeSlots)
{
    std::array<ItemSlot, kInventorySlotCount> slots;
    slots.fill(item(3, 2, 5));
    // With no free slot the result equals the length passed in, so callers must compare it with
    // that length before using it as an index.
    EXPECT_EQ(find_free_slot(slots.data(), kInventorySlotCount), kInventorySlotCount) << "full";
    EXPECT_EQ(find_free_slot(slots.data(), 10), 10);
    clear_inventory(slots.data());
    EXPECT_EQ(find_free_slot(slots.data(), kInventorySlotCount), 0);
    EXPECT_EQ(slots[50].kind, -1);
    EXPECT_EQ(slots[50].word, (2u << 24) | 5u) << "the words are left as they are";
}

}  // namespace

}  // namespace zyn::script
