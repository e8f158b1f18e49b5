#pragma once
// MainMenuWindow (WindowId::main_menu, root "initial"): the first screen once
// the module has loaded, and the one a finished game returns to. It plays
// the menu music, shows the menu's buttons (each switched off by its
// [General] setting where it has one), the program's and the module's
// versions, the logo and a background, and runs the module's
// "prsnt_game_start" under its root. Every choice that starts something
// hands over to the game-starting window with the mode that says what to
// build; the others open the save and load, options and credits windows
// or quit the program. With [General] bMainMenuScene a live scene plays
// behind the menu (main_menu_scene.h); with [General] bEditMode a hidden
// bar at the top offers the editors and the reloads (main_menu_edit_bar.h).

#include <cstdint>

#include "windows/presentations/presentation_host_window.h"
#include "windows/start/main_menu_scene.h"

namespace zyn::ui {
class DropDownButton;
class ImageButton;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class MainMenuWindow final : public PresentationHostWindow {
public:
    static constexpr const char* kRootName = "initial";

    void create() override;
    void update(float seconds) override;

    ui::ImageButton* tutorial_button = nullptr;  // null when its switch is off
    ui::ImageButton* start_new_game_button = nullptr;
    ui::ImageButton* resume_game_button = nullptr;
    ui::ImageButton* multiplayer_button = nullptr;
    ui::ImageButton* custom_battle_button = nullptr;
    ui::ImageButton* options_button = nullptr;
    ui::ImageButton* credits_button = nullptr;
    ui::ImageButton* quit_button = nullptr;
    ui::Widget* version_text = nullptr;
    ui::Widget* module_version_text = nullptr;  // null without a line to show
    ui::Widget* logo = nullptr;
    ui::Widget* menu_background = nullptr;    // with the scene on: the picture under the menu
    ui::DropDownButton* edit_menu = nullptr;  // null outside edit mode
    MainMenuScene scene;                      // its view is null without a running scene
    int32_t new_game_slot = -1;               // the slot a new game saves into; -1 when all nine are taken
    bool scene_started = false;               // the main-menu mission runs; cleared when the menu leaves for a game

private:
    void build_buttons();
    void build_version_texts();
    // The choice of the first clicked button; false when none was.
    bool act_on_buttons();
    void build_scene();
    // The edit bar's choice acted on; false when there was none.
    bool act_on_edit_bar();
    void leave_for_game();
};

}  // namespace zyn::windows
