#pragma once
// The global item-kind table as the lookup by index reads it: the kinds in
// the module's order, filled by read_item_kinds and emptied by
// clear_item_kinds (item_kind.cpp). Light, so that item_slot.h can look a
// slot's kind up inline with the kind itself left incomplete: a battle's
// agents look their items' kinds up millions of times, and the call cost
// more than the lookup.

#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::script {

struct ItemKind;

namespace detail {
// Read here only by find_item_kind; written only in item_kind.cpp.
extern std::vector<std::unique_ptr<ItemKind>> g_item_kind_table;
}  // namespace detail

// The kind at an index, null outside the table.
[[nodiscard]] inline ItemKind* find_item_kind(int32_t index)
{
    const std::vector<std::unique_ptr<ItemKind>>& table = detail::g_item_kind_table;
    return index >= 0 && index < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace zyn::script
