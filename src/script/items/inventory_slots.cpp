/*
 * Clears, searches and sorts a caller's array of item slots in place, marking a slot as empty by a
 * kind of -1.
 */
#include "script/items/inventory_slots.h"

#include <algorithm>

#include "script/items/item_slot.h"

namespace zyn::script {

// Only the kind is reset; other fields keep their old values.
void clear_inventory(ItemSlot* slots)
{
    for (int32_t i = 0; i < kInventorySlotCount; ++i)
        slots[i].kind = -1;
}

int32_t find_free_slot(const ItemSlot* slots, int32_t n)
{
    for (int32_t i = 0; i < n; ++i) {
        if (slots[i].is_empty())
            return i;
    }
    // With no free slot the answer is n itself, so callers must compare before indexing.
    return n;
}

void sort_inventory(ItemSlot* slots, int32_t n)
{
    // Zero or a negative n means the whole inventory.
    if (n < 1)
        n = kInventorySlotCount;
    ItemSlot* const end = slots + n;
    ItemSlot* const items_end = std::stable_partition(slots, end,
                                                      [](const ItemSlot& slot) { return !slot.is_empty(); });
    for (ItemSlot* slot = items_end; slot != end; ++slot)
        slot->kind = -1;
    // get_price_factor treats a modifier byte above 42 as plain, so a stray
    // byte never indexes past the modifier table.
    std::stable_sort(slots, end, [](const ItemSlot& a, const ItemSlot& b) {
        // Higher kinds come first, then higher price factors; slots equal in both keep their
        // order.
        if (a.kind != b.kind)
            return a.kind > b.kind;
        return a.get_price_factor() > b.get_price_factor();
    });
}

}  // namespace zyn::script
