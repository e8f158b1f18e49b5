// The context menu's panel beside a party: for the module's menu of a party
// the party's name and the items the script added, for a click over several
// parties their names; the hovered item in red. Moving between items lays it
// out again at once, otherwise it is laid out again once a second so that
// changing item texts appear; it moves only when it belongs to another party.
// Item i occupies the band kMapMenuItemBand x i .. x (i + 1) counted upward
// from the panel's bottom, item 0 at the top (map_interaction.cpp's hover
// test reads it so).

#include <algorithm>
#include <cstdint>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/map/map_party_tooltip.h"
#include "windows/map/map_tooltip_texts.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr float kMapMenuRefreshSeconds = 1.0f;
constexpr float kMapMenuTitleSize = 0.021f;
constexpr float kMapMenuItemSize = kMapMenuItemBand;
constexpr uint32_t kMapMenuHovered = 0xFFFF0000;
constexpr uint32_t kMapMenuItem = 0xFFFFFFFF;

}  // namespace

void MapWindow::show_context_menu(int party)
{
    campaign::Game* g = campaign::game();
    const int32_t hovered = g ? g->free_camera_values[1] : -1;
    const bool other_party = party != menu_shown_party;
    if (menu_kind == kMapMenuPartyScript && !other_party && hovered == menu_shown_hovered &&
        menu_timer < kMapMenuRefreshSeconds)
        return;
    menu_timer = 0.0f;
    menu_shown_party = party;
    menu_shown_hovered = hovered;
    ui::UiManager& ui = ui::ui_manager();
    ui.floating_text_mesh.reset();
    ui.floating_y_cursor = 0.0f;
    if (menu_kind < 0 || !g)
        return;
    const campaign::Party* shown = g->party_exists(party) ? g->get_party(party) : nullptr;
    if (menu_kind == kMapMenuPartyScript && shown)
        ui.add_floating_text_line(kMapMenuTitleSize, shown->get_name(),
                                  static_cast<int32_t>(map_party_name_color(*g, party)));
    const int32_t count = std::min(g->free_camera_values[0], campaign::kMapStringCount);
    for (int32_t i = 0; i < count; ++i)
        ui.add_floating_text_line(kMapMenuItemSize, g->map_strings[static_cast<size_t>(i)],
                                  static_cast<int32_t>(i == hovered ? kMapMenuHovered : kMapMenuItem));
    if (other_party && shown && view)
        ui.set_floating_text_position(view->world_to_screen(shown->get_position()));
}

}  // namespace zyn::windows
