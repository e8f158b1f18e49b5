#pragma once
// Inventories of troops and parties: fixed arrays of item slots, 96 long
// unless the caller gives another length.

#include <cstdint>

namespace zyn::script {

struct ItemSlot;

constexpr int32_t kInventorySlotCount = 96;

// Empties all 96 slots (kind -1); their words are left as they are.
void clear_inventory(ItemSlot* slots);
// The index of the first empty slot of the n, n when none is.
[[nodiscard]] int32_t find_free_slot(const ItemSlot* slots, int32_t n);
// Moves the items to the front in their order, then orders all n slots
// (a length below 1 means 96) stably: greater item kind first, for equal
// kinds the greater modifier price factor first; empty slots end up last.
void sort_inventory(ItemSlot* slots, int32_t n);

}  // namespace zyn::script
