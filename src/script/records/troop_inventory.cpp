// A troop's inventory: its capacity, adding and placing items, moving the
// equipment back into it, refilling, reloading and sorting.

#include <algorithm>

#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/records/troop.h"

namespace zyn::script {

namespace {

// Fills, empties and orders the two slot arrays of a troop, its inventory and its equipment.
// Adding an item and sorting look only at the slots within get_inventory_capacity(), which for a
// hero grows with a skill. Placing by index, refilling and reloading reach the whole inventory
// array instead. Unequipping goes through add_to_inventory, so the same capacity limits it.
constexpr int32_t kRegularCapacity = 90;
constexpr int32_t kHeroBaseCapacity = 30;
constexpr int32_t kHeroCapacityPerLevel = 6;
constexpr int32_t kHeroFullCapacityLevel = 10;

bool is_refilled_missile(const ItemKind& item)
{
    const int32_t type = item.get_type();
    return type == kItemTypeArrows || type == kItemTypeBolts || type == kItemTypeShield || type == kItemTypeThrown;
}

void refill(ItemSlot& slot, bool only_missiles)
{
    const ItemKind* item = slot.find_kind();
    if (item == nullptr || slot.kind == 0 || item->has_flag(kItemFlagKeepsAmount))
        return;
    if (only_missiles && !is_refilled_missile(*item))
        return;
    slot.refill_amount(0);
}

void reload(ItemSlot& slot)
{
    const ItemKind* item = slot.find_kind();
    if (item != nullptr && item->is_type_9_16_17())
        slot.set_amount_byte(0);
}

}  // namespace

int32_t Troop::get_inventory_capacity() const
{
    if (!is_hero())
        return kRegularCapacity;
    const int32_t level_value = get_skill_level(kSkillInventoryManagement);
    if (level_value >= kHeroFullCapacityLevel)
        return kInventorySlotCount;
    // A hero at skill level 4 has 30 + 6 * 4 = 54 slots.
    return kHeroBaseCapacity + kHeroCapacityPerLevel * level_value;
}

int32_t Troop::find_free_inventory_slot() const
{
    const int32_t free = find_free_slot(inventory.data(), get_inventory_capacity());
    // A result at or beyond the capacity counts as no free slot and becomes -1, which
    // add_to_inventory tests for.
    return free < get_inventory_capacity() ? free : -1;
}

bool Troop::add_to_inventory(const ItemSlot& slot)
{
    const int32_t free = find_free_inventory_slot();
    if (free < 0)
        return false;
    inventory[static_cast<size_t>(free)] = slot;
    return true;
}

void Troop::set_inventory_item(int32_t index, int32_t kind, int32_t modifier)
{
    // The bound is the array's size, not the troop's capacity, so an item can be placed where
    // adding and sorting do not look.
    if (index < 0 || index >= kInventorySlotCount)
        return;
    ItemSlot& slot = inventory[static_cast<size_t>(index)];
    slot = ItemSlot(kind);
    if (modifier <= kMaxItemModifier)
        slot.set_modifier(modifier);
}

void Troop::unequip_all()
{
    for (ItemSlot& slot : equipment) {
        if (slot.is_empty())
            continue;
        // The equipment slot is cleared only once its item is stored; with a full inventory the
        // item stays equipped.
        if (add_to_inventory(slot))
            slot = ItemSlot();
    }
}

void Troop::refill_items(bool only_missiles)
{
    for (ItemSlot& slot : inventory)
        refill(slot, only_missiles);
    for (ItemSlot& slot : equipment)
        refill(slot, only_missiles);
}

void Troop::reload_weapons()
{
    for (ItemSlot& slot : inventory)
        reload(slot);
    for (ItemSlot& slot : equipment)
        reload(slot);
}

void Troop::sort_inventory()
{
    const int32_t capacity = get_inventory_capacity();
    ::zyn::script::sort_inventory(inventory.data(), capacity);
    // Then the dearest first; equal prices by kind, ascending. Empty slots
    // count as price 0 and kind -1.
    std::stable_sort(inventory.begin(), inventory.begin() + capacity, [](const ItemSlot& a, const ItemSlot& b) {
        const int32_t price_a = a.get_price();
        const int32_t price_b = b.get_price();
        if (price_a != price_b)
            return price_a > price_b;
        // Kinds 7, 3 and 2 priced 50, 200 and 50 end up as 3, 2, 7. The sort is stable, so slots
        // equal in price and kind keep the order of the first sort.
        return a.kind < b.kind;
    });
}

}  // namespace zyn::script
