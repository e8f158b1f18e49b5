/*
 * Builds the main menu's edit bar and turns clicks on it into a choice for the caller. Creation
 * adds the menus and their entries by position, and the update maps the pressed menu and entry
 * back by those same positions. The update performs no choice itself: the caller acts on the
 * returned value, using the two reload functions for the debug entries.
 */
#include "windows/start/main_menu_edit_bar.h"

#include "config/game_variables.h"
#include "core/text/engine_string.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widgets/drop_down_menu.h"
#include "ui/widgets/widget_factories.h"
#include "windows/loading/module_data_loading.h"

namespace zyn::windows {

namespace {

constexpr float kEditBarHeight = 0.05f;
constexpr float kEditBarScreenTop = 0.75f;
// The height the UI's mouse is turned about when the screen is narrower
// than the UI's reference shape.
constexpr float kEditBarMouseCentre = 0.375f;
// These indices follow the order of the add_menu calls, so the two must change together.
constexpr int32_t kEditMenu = 0;
constexpr int32_t kDebugMenu = 1;
constexpr uint32_t kEditBarMessageColour = 0xFFFFFFFF;

}  // namespace

ui::DropDownButton& create_main_menu_edit_bar(ui::WidgetContainer& root)
{
    ui::DropDownButton& bar = ui::create_map_bar(root, core::EngineString("initial_menu"), kEditBarHeight);
    auto text = [](const char* key) { return ui::text_by_key(core::EngineString(key)); };
    bar.add_menu(text("ui_edit"));
    // The update tests for entry 0 and takes any other entry as the second, so a new or moved
    // entry needs a change there too.
    bar.menu_entries[kEditMenu] = {text("ui_terrain_editor"), text("ui_map_editor")};
    bar.add_menu(text("ui_debug"));
    bar.menu_entries[kDebugMenu] = {text("ui_reload_ui_variables"), text("ui_restore_module_data")};
    bar.hide();
    return bar;
}

EditBarChoice update_main_menu_edit_bar(ui::DropDownButton& bar, float mouse_y)
{
    // On a screen narrower than the UI's shape the UI is squeezed about its
    // middle; the mouse is taken back into the UI's own heights.
    const float squeeze = ui::ui_manager().get_aspect_scale().y;
    // With a squeeze of 0.8, a mouse at 0.875 becomes 0.5 * 0.8 + 0.375 = 0.775, which counts as
    // the top of the screen.
    const float y = (mouse_y - kEditBarMouseCentre) * squeeze + kEditBarMouseCentre;
    // The bar shows from 0.75 and hides below 0.70; in between it keeps its state, so it does not
    // flicker while the mouse is on it.
    if (y >= kEditBarScreenTop)
        bar.show();
    else if (y < kEditBarScreenTop - kEditBarHeight && bar.open == 0)
        bar.hide();
    // The click is taken here even when no entry was selected, so it is not seen again next frame.
    if (!bar.take_event(ui::kEventActivated) || bar.selected_entry < 0)
        return EditBarChoice::none;
    const int32_t entry = bar.selected_entry;
    if (bar.pressed_menu == kEditMenu)
        return entry == 0 ? EditBarChoice::terrain_editor : EditBarChoice::map_editor;
    if (bar.pressed_menu == kDebugMenu)
        return entry == 0 ? EditBarChoice::reload_ui_variables : EditBarChoice::restore_module_data;
    return EditBarChoice::none;
}

void reload_ui_variables()
{
    config::load_game_variables();
    ui::ui_manager().display_message(core::EngineString("UI variables reloaded."), kEditBarMessageColour);
}

void restore_module_data()
{
    ModuleDataLoading& loading = module_data_loading();
    loading.load_engine_data();
    loading.load_module_data();
    ui::ui_manager().display_message(core::EngineString("Module data restored."), kEditBarMessageColour);
}

}  // namespace zyn::windows
