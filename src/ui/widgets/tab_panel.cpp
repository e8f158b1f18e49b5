/*
 * Builds a row of equally wide radio tabs over a background widget and turns a left press on one
 * of them into an event. The panel owns its widgets as children; tab_buttons holds plain pointers
 * to the buttons, with tab_ids beside it index for index, so both must grow together. A press sets
 * clicked_id first and raises the event afterwards, so the window can read the id when it takes
 * the event.
 */
#include "ui/widgets/tab_panel.h"

#include <memory>

#include "config/game_variables.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"

namespace zyn::ui {
namespace {

constexpr float kTabY = 0.025f;
constexpr float kTabHeight = 0.04f;
constexpr float kTabTextLift = 0.015f;
constexpr float kTabTextScale = 0.02f;

}  // namespace

TabPanel::TabPanel(const core::EngineString& panel_name, int32_t selected, float width)
    : WidgetContainer(panel_name), selected_id(selected), tab_width(width)
{
    create_background();
}

void TabPanel::create_background()
{
    auto panel = std::make_unique<Widget>();
    panel->set_position(core::Vec2(config::get_game_variable_float("tab_panel_posx", 0.0f),
                                   config::get_game_variable_float("tab_panel_posy", 0.0f)));
    panel->set_extent(core::Vec2(config::get_game_variable_float("tab_panel_sizex", 0.0f),
                                 config::get_game_variable_float("tab_panel_sizey", 0.0f)));
    panel->set_mesh_fitted_to_widget(0, copy_ui_mesh(core::EngineString("ui_options_bg")));
    background = &add_child(std::move(panel));
}

void TabPanel::add_tab(const core::EngineString& tab_text, int32_t id)
{
    // Taken before the button is added, so it is the new tab's place: with a width of 0.2 the
    // third tab has n = 2 and starts at x = 0.4.
    const size_t n = tab_buttons.size();
    auto tab = std::make_unique<ImageButton>();
    tab->toggle_flags = kToggleButton | kToggleRadio;
    tab->set_position(core::Vec2(static_cast<float>(n) * tab_width, kTabY));
    tab->set_extent(core::Vec2(tab_width, kTabHeight));
    tab->set_mesh_fitted_to_widget(kButtonUpSlot, copy_ui_mesh(core::EngineString("button3_up")));
    tab->set_mesh_fitted_to_widget(kButtonDownSlot, copy_ui_mesh(core::EngineString("button3_down")));
    tab->set_mesh_fitted_to_widget(kButtonHighlightSlot, copy_ui_mesh(core::EngineString("button3_hl")));
    tab->set_text_offset(core::Vec2(0.0f, kTabTextLift));
    tab->set_text_scale(core::Vec2(kTabTextScale, kTabTextScale));
    tab->set_text_flags(kTextCentred);
    tab->set_text(tab_text);
    // The unique_ptr is empty after the move, so later steps go through the reference that
    // add_child returns.
    ImageButton& added = static_cast<ImageButton&>(add_child(std::move(tab)));
    tab_buttons.push_back(&added);
    tab_ids.push_back(id);
    if (id == selected_id)
        added.set_int_value(1);
}

bool TabPanel::on_input(uint32_t flags)
{
    if (flags == kInputLeftPress) {
        // Cleared on each left press, so a press beside the tabs does not leave the previous id
        // behind.
        clicked_id = -1;
        const core::Vec2 mouse = ui_manager().mouse_position;
        for (size_t i = 0; i < tab_buttons.size() && clicked_id == -1; ++i) {
            ImageButton& tab = *tab_buttons[i];
            if (!tab.is_disabled() && contains_point(tab, mouse) && tab.on_input(kInputLeftPress))
                clicked_id = tab_ids[i];
        }
        // Since -1 means no hit, only tabs with ids of zero or more can be activated.
        if (clicked_id >= 0) {
            for (size_t i = 0; i < tab_buttons.size(); ++i) {
                if (tab_ids[i] != clicked_id)
                    tab_buttons[i]->set_int_value(0);
            }
            // selected_id is not updated here, so pressing the panel's own tab raises nothing,
            // while pressing the same other tab twice raises the event twice.
            if (clicked_id != selected_id)
                raise_event(kEventActivated);
        }
    }
    return WidgetContainer::on_input(flags);
}

}  // namespace zyn::ui
