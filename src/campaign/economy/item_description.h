#pragma once
// An item's description on the UI manager's tooltip panel, as the
// inventory window shows it over a slot and scripts show it at a point:
// the name, the weapon class, the count or hit points, the price that
// applies where the item lies, the weight, armour, damage, reach, horse
// values, the requirement (green when the player meets it), the special
// properties and up to eight lines the module's "game_get_item_extra_text"
// gives.

#include <cstdint>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::script {
struct ItemSlot;
}

namespace zyn::campaign {

// Where the described item lies, which decides its price line.
struct ItemDescriptionPlace {
    static constexpr int32_t kNoPane = -1;    // a script's description: no pane
    static constexpr int32_t kOtherPane = 1;  // the second troop's inventory; 0, 2 and 3 are the player's side

    int32_t pane = kNoPane;
    bool traded = false;       // the item crossed sides in this visit, at stored_price
    int32_t stored_price = 0;  // read only while traded
    int32_t trade_price = 0;   // its price across sides from here (panes 0 to 3)
    int32_t percent = 100;     // the share of its worth a script asks (no pane)
};

// Replaces the tooltip's lines with the item's description at the point
// (screen units). An empty slot or a kind outside the table shows nothing.
void show_item_description(const script::ItemSlot& slot, core::Vec2 position, const ItemDescriptionPlace& place);

// The localised class of a melee weapon kind (types 2 to 4), else empty.
[[nodiscard]] core::EngineString get_weapon_class_text(int32_t item_kind);

}  // namespace zyn::campaign
