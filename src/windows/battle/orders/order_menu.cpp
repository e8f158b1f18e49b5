/*
 * Writes the open order page onto the menu's labels and carries the menu through a choice.
 * refresh_order_menu uses up the view's refresh flag and either starts the fade timer or hides or
 * rebuilds the menu at once. fade_order_menu reads the same timer, which counts from -0.5 up to 0,
 * dims the lines not chosen while it is negative, and hides or rebuilds the menu when it reaches
 * 0.
 */
#include "windows/battle/orders/order_menu.h"

#include <algorithm>
#include <span>

#include "config/campaign_settings.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "input/game_keys.h"
#include "resources/meshes/mesh.h"
#include "ui/widget.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/orders/order_pages.h"

namespace zyn::windows {

namespace {

constexpr float kOrderFadeHiddenFrom = -0.2f;
constexpr float kOrderFadeSpan = 0.3f;
constexpr float kOrderFullAlpha = 255.0f;

void colour_line(ui::Widget& label, uint32_t argb)
{
    label.set_color(argb);
    if (resources::Mesh* mesh = label.mesh(0))
        mesh->set_color(argb);
}

void hide_menu(OrderMenuWidgets& menu)
{
    if (menu.container)
        menu.container->hide();
}

// States below the top page mean a closed menu, so the page number alone decides between hiding
// and rebuilding.
void hide_or_rebuild(bool firing_at_will, const BattleViewState& view, OrderMenuWidgets& menu)
{
    if (view.order_menu_state < kOrderMenuTopPage)
        hide_menu(menu);
    else
        update_order_menu(firing_at_will, view, menu);
}

}  // namespace

int32_t order_line_fade_alpha(float e)
{
    if (e >= kOrderFadeHiddenFrom)
        return -1;
    // A frame read just before the fade's start would ask for more than opaque.
    return std::min(static_cast<int32_t>((-e + kOrderFadeHiddenFrom) * kOrderFullAlpha / kOrderFadeSpan), 255);
}

void update_order_menu(bool firing_at_will, const BattleViewState& view, OrderMenuWidgets& menu)
{
    if (menu.container)
        menu.container->show();
    // An earlier fade may have left labels translucent, so the colours are reset before any text
    // is written.
    for (ui::Widget* label : menu.labels)
        if (label)
            colour_line(*label, kOrderLineWhite);
    const bool advanced = config::settings::battle_ai.bUseAdvancedFormation;
    const std::span<const OrderLine> lines = order_page_lines(view.order_menu_state, advanced, firing_at_will);
    for (size_t i = 0; i < menu.labels.size(); ++i) {
        ui::Widget* label = menu.labels[i];
        if (!label)
            continue;
        if (i >= lines.size()) {
            label->hide();
            continue;
        }
        const core::EngineString key = input::get_game_key_text(order_key(static_cast<int32_t>(i)), 0);
        label->set_text(key.concat_cstr(" - ").concat(core::localize(core::EngineString(lines[i].text))));
        label->show();
    }
}

void refresh_order_menu(bool firing_at_will, BattleViewState& view, OrderMenuWidgets& menu)
{
    if (!view.order_menu_refresh)
        return;
    view.order_menu_refresh = false;
    const bool shown = menu.container && !menu.container->is_hidden();
    // A fade starts only while the timer reads above zero. During a running fade it is negative,
    // so a new refresh falls through and hides or rebuilds immediately.
    if (shown && view.order_menu_chosen_line >= 0 && view.order_menu_fade_timer.get_elapsed_seconds() > 0.0f) {
        view.order_menu_fade_timer.reset_delayed(kOrderMenuFadeSeconds);
        return;
    }
    hide_or_rebuild(firing_at_will, view, menu);
}

void fade_order_menu(bool player_can_order, bool firing_at_will, BattleViewState& view, OrderMenuWidgets& menu)
{
    if (!menu.container || menu.container->is_hidden())
        return;
    if (!player_can_order) {
        hide_menu(menu);
        return;
    }
    if (view.order_menu_chosen_line < 0)
        return;
    const float e = view.order_menu_fade_timer.get_elapsed_seconds();
    if (e >= 0.0f) {
        hide_or_rebuild(firing_at_will, view, menu);
        return;
    }
    const int32_t alpha = order_line_fade_alpha(e);
    for (size_t i = 0; i < menu.labels.size(); ++i) {
        ui::Widget* label = menu.labels[i];
        // The chosen line stays opaque for the whole fade, and lines already hidden are not
        // coloured again.
        if (!label || label->is_hidden() || static_cast<int32_t>(i) == view.order_menu_chosen_line)
            continue;
        if (alpha < 0)
            label->hide();
        else
            colour_line(*label, static_cast<uint32_t>(alpha) << 24 | (kOrderLineWhite & 0xFFFFFF));
    }
}

}  // namespace zyn::windows
