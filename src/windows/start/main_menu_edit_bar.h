#pragma once
// The main menu's edit-mode menu bar ([General] bEditMode): a bar
// "initial_menu" along the top of the screen with the menus "ui_edit"
// (the terrain editor, the map editor) and "ui_debug" (reload the UI
// variables, restore the module data). It stays hidden until the mouse
// comes near the top of the screen and hides again once the mouse has left
// it with no menu open.

#include <cstdint>

namespace zyn::ui {
class DropDownButton;
class WidgetContainer;
}  // namespace zyn::ui

namespace zyn::windows {

// What the player chose from the bar.
enum class EditBarChoice : uint8_t {
    none,
    terrain_editor,
    map_editor,
    reload_ui_variables,
    restore_module_data,
};

// The bar, hidden, as the root's last child.
ui::DropDownButton& create_main_menu_edit_bar(ui::WidgetContainer& root);

// Shows or hides the bar for the mouse's height (y upward, the UI's
// screen space) and takes its choice.
[[nodiscard]] EditBarChoice update_main_menu_edit_bar(ui::DropDownButton& bar, float mouse_y);

// The reloads of the debug menu, each with its message on screen.
void reload_ui_variables();
void restore_module_data();

}  // namespace zyn::windows
