#pragma once
// The battle order menu: the lines of its open page written onto the
// window's eight labels, opaque white, and the fade of the lines not
// chosen after a choice. The keys that move through the menu are the
// player input's; the window rebuilds or fades the menu after each change.

#include <array>
#include <cstdint>

#include "windows/battle/battle_view_state.h"

namespace zyn::ui {
class Widget;
}

namespace zyn::windows {

constexpr int32_t kOrderLabelCount = 8;
constexpr float kOrderMenuFadeSeconds = 0.5f;
constexpr uint32_t kOrderLineWhite = 0xFFFFFFFF;

struct OrderMenuWidgets {
    ui::Widget* container = nullptr;
    std::array<ui::Widget*, kOrderLabelCount> labels{};
};

// The alpha of a line that was not chosen, `e` seconds after the fade's end
// (negative while it runs): 255 down to 0 over the first 0.3 s, then -1
// (hidden) until the end.
[[nodiscard]] int32_t order_line_fade_alpha(float e);

// Shows the container and writes the page in order_menu_state onto the
// labels: "<key> - <order>", opaque white; the others hidden. `firing_at_will`:
// a division the player commands fires at will (commands_division_firing_at_will).
void update_order_menu(bool firing_at_will, const BattleViewState& view, OrderMenuWidgets& menu);

// The frame's refresh after the keys changed the menu: a fade starts when a
// line was just chosen on the shown menu; otherwise the menu is hidden
// (closed) or rebuilt.
void refresh_order_menu(bool firing_at_will, BattleViewState& view, OrderMenuWidgets& menu);
// The frame's fade of the shown menu after a choice; hidden unless the
// player's agent is live and alive (`player_can_order`).
void fade_order_menu(bool player_can_order, bool firing_at_will, BattleViewState& view, OrderMenuWidgets& menu);

}  // namespace zyn::windows
