#pragma once
// What an item costs in trade: its price with the modifier's factor, the
// player party's trade skill, the module's buy and sell factors (its hooks)
// or else the merchant faction's relation to the player, and the item
// kinds' trade price factors that scripts set.

#include <cstdint>

namespace zyn::script {
struct ItemSlot;
}

namespace zyn::campaign {

// 0 for an empty slot or an item worth nothing; else at least 1. `raw`
// gives the item's own worth (amount and modifier); `use_factor` applies the
// item kind's trade price factor where the module has no factor hook.
[[nodiscard]] int32_t get_item_trade_price(const script::ItemSlot& slot, int32_t merchant, bool selling, bool raw,
                                           bool use_factor);

// Every item kind's trade price factor back to 1.
void reset_item_price_factors();
// The trade price factor of every item kind of that type.
void set_item_price_factor(float factor, int32_t item_type);

}  // namespace zyn::campaign
