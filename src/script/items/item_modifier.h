#pragma once
// Item modifiers: the 43 quality variants an item slot can carry (rusty,
// masterwork, heavy ...), ids 0..42, 0 being the plain item. The engine's
// Data\item_modifiers.txt holds exactly 43 records, no header and no count:
//   per record: <id> <name pattern> <price factor> <rarity>
// The name pattern holds one "%s" for the item's name; its underscores
// stand for blanks.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

constexpr int32_t kItemModifierCount = 43;
constexpr int32_t kMaxItemModifier = kItemModifierCount - 1;

struct ItemModifier {
    core::EngineString name;    // display pattern with one "%s"; blanks for underscores
    core::EngineString id;      // the key, also of its localised pattern
    float price_factor = 1.0f;  // multiplies the price; the quality in the random choice
    float rarity = 0.0f;        // weight in the random choice, >= 0
};

void read_item_modifier(core::TextFileReader& reader, ItemModifier& modifier);
// Reads the 43 records in id order.
void read_item_modifiers(core::TextFileReader& reader);

[[nodiscard]] constexpr bool is_valid_item_modifier(int32_t id) { return id >= 0 && id <= kMaxItemModifier; }
// The modifier of the id; an id outside 0..42 gives the plain one (0), so
// a stray byte of a slot word never indexes past the table.
[[nodiscard]] const ItemModifier& get_item_modifier(int32_t id);
// The whole table, for loading and tests.
[[nodiscard]] std::array<ItemModifier, kItemModifierCount>& item_modifiers();

}  // namespace zyn::script
