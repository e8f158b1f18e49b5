/*
 * Builds the main menu and turns each frame's input into at most one choice. Creation makes the
 * root first, then hangs buttons, texts, logo, optional scene and optional edit bar on it, starts
 * the module's presentation, and falls back to a plain background when neither presentation nor
 * scene fills the screen. A widget that is switched off is kept as a null pointer, and the
 * per-frame code treats null as never clicked. Updating polls the edit bar before the buttons.
 * Choices that start a game first tear down the scene's mission, while windows that come back to
 * the menu leave it running.
 */
#include "windows/start/main_menu_window.h"

#include <optional>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "core/files/current_module.h"
#include "core/user/user_files.h"
#include "graphics/graphics_manager.h"
#include "network/join/server_join_request.h"
#include "script/records/presentation_kind.h"
#include "sound/music_player.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/drop_down_menu.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/game_starting_window.h"
#include "windows/loading/module_ini.h"
#include "windows/options/options_frame.h"
#include "windows/start/main_menu_edit_bar.h"
#include "windows/start/main_menu_texts.h"
#include "windows/start/screen_background.h"

namespace zyn::windows {

namespace {

constexpr int32_t kMainMenu = ui::window_slot(ui::WindowId::main_menu);

// Gives null for a switched-off button, which clicked() accepts, so the click handling needs no
// look at the settings.
ui::ImageButton* make_menu_button(ui::WidgetContainer& root, bool built, const char* name, const char* text)
{
    if (!built)
        return nullptr;
    return &ui::create_image_button(root, core::EngineString(name), core::EngineString(text), -1.0f, -1.0f, 0.0f);
}

bool clicked(ui::Widget* button) { return button && button->take_event(ui::kEventActivated); }

// Opens a window that returns to the main menu when it is done.
void open_returning_to_menu(int32_t id)
{
    // The return slot is set before the switch. A window that is not registered has nowhere to
    // keep it, but the switch is still requested.
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id))
        window->next_window = kMainMenu;
    stack.switch_to(id);
}

void open_returning_to_menu(ui::WindowId id) { open_returning_to_menu(ui::window_slot(id)); }

}  // namespace

// Sets each button pointer anew, to a widget or to null, so none is left from an earlier opening.
// Starting and resuming a game share one switch; options, credits and quit have none.
void MainMenuWindow::build_buttons()
{
    const config::settings::GeneralSettings& general = config::settings::general;
    tutorial_button = make_menu_button(*root, general.bHasTutorial, "tutorial_button", "ui_start_tutorial");
    start_new_game_button = make_menu_button(*root, general.bHasSingleplayer, "start_new_game_button",
                                             "ui_start_a_new_game");
    resume_game_button = make_menu_button(*root, general.bHasSingleplayer, "resume_game_button",
                                          "ui_restore_a_saved_game");
    multiplayer_button = make_menu_button(*root, general.bHasMultiplayer, "multiplayer_button", "ui_multiplayer");
    custom_battle_button = make_menu_button(*root, general.bHasCustomBattle, "custom_battle_button",
                                            "ui_custom_battle");
    options_button = make_menu_button(*root, true, "options_button", "ui_options");
    credits_button = make_menu_button(*root, true, "credits_button", "ui_credits");
    quit_button = make_menu_button(*root, true, "quit_button", "ui_exit_to_windows");
    // A custom battle is set up by the module's designer presentation.
    if (custom_battle_button && script::builtin_presentation_id(script::kPrsntGameCustomBattleDesigner) < 0)
        custom_battle_button->disable();
}

void MainMenuWindow::build_version_texts()
{
    version_text = &ui::create_text_widget(*root, core::EngineString("version_info"),
                                           version_value_text(format_program_version()), -1.0f, -1.0f, 0.0f);
    // Empty for a version of 0 or less, for the default module, and when the layout does not
    // define the x position variable; the pointer is then null. A version of 1200 would show as
    // "1.2".
    const std::optional<core::EngineString> line = module_version_line(core::module_selection().current_module_name,
                                                                       module_versions().module_version,
                                                                       config::has_game_variable(
                                                                           "initial_module_version_info_position_x"));
    module_version_text = line ? &ui::create_text_widget(*root, core::EngineString("module_version_info"), *line, -1.0f,
                                                         -1.0f, 0.0f)
                               : nullptr;
}

void MainMenuWindow::create()
{
    sound::music_player().situation = sound::kMenuMusicSituation;
    // Has to come before the widgets: everything below is created under this root.
    start_screen(kRootName, -1);
    const bool with_scene = config::settings::general.bMainMenuScene;
    menu_background = with_scene
                          ? &ui::create_image_widget(*root, core::EngineString("menu_background"),
                                                     core::EngineString("ui_quick_battle_a"), -1.0f, -1.0f, 0.0f, 0.0f)
                          : nullptr;
    build_buttons();
    logo = &ui::create_image_widget(*root, core::EngineString("game_logo"), core::EngineString("drakhun_logo"), -1.0f,
                                    -1.0f, 0.0f, 0.0f);
    build_version_texts();
    // Looked up once per opening and kept for the click. A negative result means no slot is free,
    // so the button is disabled and the value never reaches the game start.
    new_game_slot = core::find_free_savegame_slot();
    if (new_game_slot < 0 && start_new_game_button)
        start_new_game_button->disable();
    // build_scene() may return without making a view, and the background test further down reads
    // this pointer, so it must not keep a value from the last opening.
    scene.view = nullptr;
    if (with_scene)
        build_scene();
    edit_menu = config::settings::general.bEditMode ? &create_main_menu_edit_bar(*root) : nullptr;
    // The presentation's overlays draw over the menu's own widgets.
    presentation.start(*root, script::builtin_presentation_id(script::kPrsntGameStart));
    // The background is needed only if nothing else covers the screen: no presentation kind is
    // running and the scene made no view.
    if (presentation.kind_id <= 0 && !scene.view)
        put_screen_background(*root, {"main_menu_background", "main_menu_nord"});
    // Each opening resets the mode, and the custom battle choice relies on it because it sets none
    // itself.
    core::game_context().network_mode = core::NetworkMode::single_player;
}

// The first opening starts the mission the module asks for; later ones
// show the one still running.
void MainMenuWindow::build_scene()
{
    // The flag outlives a single opening. If the mission fails to start it stays false, so the
    // next opening tries again and this one gets the plain background.
    if (!scene_started) {
        if (!MainMenuScene::start_requested_mission())
            return;
        scene_started = true;
        (void)scene.create_view(*root, true);
        return;
    }
    (void)scene.create_view(*root, false);
}

// Must run before the next game is opened, since it destroys the one held for the scene. Clearing
// the flag makes the next opening start a new mission instead of attaching a view to a destroyed
// one. With the scene off the menu started no game, so nothing is touched.
void MainMenuWindow::leave_for_game()
{
    if (!config::settings::general.bMainMenuScene)
        return;
    campaign::game_holder().destroy_game();
    scene_started = false;
}

// The chain acts on one choice per call, the earliest in order. A join requested by script counts
// as a multiplayer click, but a tutorial or new game click in the same frame goes first and leaves
// the request pending.
bool MainMenuWindow::act_on_buttons()
{
    network::ServerJoinRequest& join = network::server_join_request();
    core::GameContext& context = core::game_context();
    if (clicked(tutorial_button)) {
        leave_for_game();
        context.network_mode = core::NetworkMode::single_player;
        GameStartingWindow::open(GameStartMode::tutorial, 0, kMainMenu);
    } else if (clicked(start_new_game_button)) {
        leave_for_game();
        context.network_mode = core::NetworkMode::single_player;
        GameStartingWindow::open(GameStartMode::new_campaign, new_game_slot, kMainMenu);
    } else if (clicked(multiplayer_button) || join.script_join_request) {
        // Cleared before leaving, or the menu would join again as soon as it is next updated.
        join.script_join_request = false;
        leave_for_game();
        GameStartingWindow::open(GameStartMode::multiplayer, 0, kMainMenu);
    } else if (clicked(resume_game_button)) {
        context.network_mode = core::NetworkMode::single_player;
        open_returning_to_menu(ui::WindowId::save_load);
    } else if (clicked(custom_battle_button)) {
        leave_for_game();
        GameStartingWindow::open(GameStartMode::custom_battle, 0, kMainMenu);
    } else if (clicked(options_button)) {
        open_returning_to_menu(options_entry_tab());
    } else if (clicked(credits_button)) {
        open_returning_to_menu(ui::WindowId::second_credits);
    } else if (clicked(quit_button)) {
        // Only raises a flag; the menu stays open until the request is honoured elsewhere.
        graphics::graphics_manager().quit_requested = true;
    } else {
        return false;
    }
    return true;
}

bool MainMenuWindow::act_on_edit_bar()
{
    if (!edit_menu)
        return false;
    switch (update_main_menu_edit_bar(*edit_menu, ui::ui_manager().mouse_position.y)) {
    case EditBarChoice::none:
        return false;
    case EditBarChoice::terrain_editor:
        // Nothing happens while the program has no terrain generator.
        if (ui::window_stack().window(ui::WindowId::terrain_generator)) {
            // Done only once the editor window is known to exist; otherwise the running scene
            // would be destroyed with the menu still on screen.
            leave_for_game();
            open_returning_to_menu(ui::WindowId::terrain_generator);
        }
        break;
    case EditBarChoice::map_editor:
        break;
    case EditBarChoice::reload_ui_variables:
        reload_ui_variables();
        break;
    case EditBarChoice::restore_module_data:
        restore_module_data();
        break;
    }
    return true;
}

// The menu stays when its presentation's time is up: only a choice leaves it.
void MainMenuWindow::update(float seconds)
{
    presentation.update();
    scene.update(seconds);
    // A choice on the edit bar ends the frame's work, so one click cannot also press a button
    // lying beneath the bar.
    if (act_on_edit_bar())
        return;
    (void)act_on_buttons();
}

}  // namespace zyn::windows
