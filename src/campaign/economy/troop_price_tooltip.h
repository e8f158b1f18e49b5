#pragma once
// The tooltip a script shows over a troop for hire: its name and the price
// to buy it, on the UI manager's tooltip panel.

#include <cstdint>

#include "core/math/vec2.h"

namespace zyn::campaign {

// Resets the tooltip panel at `position` (screen units) and gives it two
// lines: the troop's name (localised unless renamed), then "ui_buying_price"
// with the price. A troop the table lacks shows no panel.
void show_troop_price_tooltip(int32_t troop, core::Vec2 position, int32_t price);

}  // namespace zyn::campaign
