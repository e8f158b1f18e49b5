/*
 * Builds the pause menu's buttons and carries out the one the player clicks. Opening decides from
 * the Game's state which buttons exist and which are greyed, then starts the presentation over
 * them. The update checks the buttons in a fixed order and acts on the first click it finds, so
 * one frame runs at most one action. Leaving the game clears the mission before the Game is
 * destroyed, then goes to the main menu, directly or through the loading window. Options and the
 * save window get this menu as their next window, which brings the player back here.
 */
#include "windows/start/escape_menu_window.h"

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "resources/files/resource_loading.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/records/presentation_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/loading/game_starting_window.h"
#include "windows/options/options_frame.h"
#include "windows/start/screen_background.h"

namespace zyn::windows {

namespace {

constexpr int32_t kEscapeMenuEscapeKey = 1;  // the raw key code of Escape
constexpr uint32_t kEscapeMenuTextFlags = 16;
constexpr uint32_t kEscapeMenuWhite = 0xFFFFFFFF;
const core::Vec2 kReturnButtonSize{0.25f, 0.05f};

ui::ImageButton& make_escape_button(ui::WidgetContainer& root, const char* name, const char* text)
{
    return ui::create_image_button(root, core::EngineString(name), core::EngineString(text), -1.0f, -1.0f, 0.0f);
}

// The null test matters because three of the buttons are not created when the game does not allow
// saving at any time.
bool escape_clicked(ui::Widget* button) { return button && button->take_event(ui::kEventActivated); }

void put_escape_background(ui::Widget& root)
{
    std::unique_ptr<resources::Mesh> background;
    if (std::shared_ptr<resources::Mesh> mesh = resources::resource_loading().find_mesh(
            core::EngineString("load_menu_back_a"))) {
        // A copy, because the material set below would otherwise change the mesh that the
        // resources share with other users.
        background = mesh->create_copy();
    } else {
        core::log_warning_once("Could not load \"load_menu_back_a\" mesh for loading window background, please "
                               "check you module loads all up-to-date core resources");
        background = make_grey_background_quad();
    }
    // When the material is missing, the mesh keeps the one it came with.
    if (resources::Material* material = resources::resource_manager().get_material(core::EngineString("escape_menu")))
        background->set_material(material);
    place_screen_background(root, std::move(background));
}

// The campaign ends: its mission goes and the Game with it.
void end_campaign()
{
    // The mission is cleared while its Game still exists; destroying the Game comes last.
    if (mission::Mission* running = mission::mission())
        running->clear();
    campaign::game_holder().destroy_game();
}

}  // namespace

void leave_to_start()
{
    if (config::settings::general.bMainMenuScene) {
        // The main menu is passed as the window to open once the scene is built, so there is no
        // switch to it here.
        GameStartingWindow::open(GameStartMode::main_menu_scene, 0, ui::window_slot(ui::WindowId::main_menu));
        return;
    }
    ui::window_stack().switch_to(ui::WindowId::main_menu);
}

void EscapeMenuWindow::create()
{
    start_screen(kRootName, -1);
    return_button = &make_escape_button(*root, "return_button", "ui_return_to_game");
    options_button = &make_escape_button(*root, "options_button", "ui_options");
    save_exit_button = &make_escape_button(*root, "save_exit_button", "ui_save_and_exit");
    // Its face, not Widget::set_size: that would scale the text to a fiftieth of it.
    return_button->set_extent(kReturnButtonSize);
    return_button->set_text_flags(kEscapeMenuTextFlags);
    options_button->set_text_flags(kEscapeMenuTextFlags);
    const campaign::Game* game = campaign::game();
    // True only for a Game with no special start; without a Game, saving is greyed as well.
    const bool saved_campaign = game && game->is_special_start == 0;
    if (!saved_campaign)
        save_exit_button->disable();
    // The window can be opened again, and update tests these pointers. Without the reset, a game
    // that forbids saving at any time would leave them pointing at an earlier opening's buttons.
    save_button = save_as_button = exit_button = nullptr;
    if (game && game->save_anytime != 0) {
        save_button = &make_escape_button(*root, "save_button", "ui_save");
        save_as_button = &make_escape_button(*root, "save_as_button", "ui_save_as");
        exit_button = &make_escape_button(*root, "exit_button", "ui_quit_without_saving");
        if (!saved_campaign) {
            save_button->disable();
            save_as_button->disable();
        }
    }
    logo = &ui::create_image_widget(*root, core::EngineString("game_logo"), core::EngineString("drakhun_logo"), -1.0f,
                                    -1.0f, 0.0f, 0.0f);
    presentation.start(*root, script::builtin_presentation_id(script::kPrsntGameEscape));
    // Tested after the start, since the presentation itself may have put a background mesh in slot
    // 0 of the root.
    if (presentation.kind_id < 0 || !root->mesh(0))
        put_escape_background(*root);
}

void EscapeMenuWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();
    ui::WindowStack& stack = ui::window_stack();
    campaign::Game* game = campaign::game();
    if (escape_clicked(save_exit_button)) {
        if (game) {
            // Brought up to date before the save, so that the file holds the current average.
            game->update_difficulty_average();
            // A campaign that could not be saved is not thrown away: the
            // save's error shows and the menu stays.
            if (!game->save(game->save_slot))
                return;
        }
        end_campaign();
        leave_to_start();
    } else if (escape_clicked(exit_button)) {
        if (game)
            game->update_difficulty_average();
        // Done ahead of the network test, because the mission ends for a campaign client too,
        // while the client's Game is not destroyed here.
        if (mission::Mission* running = mission::mission())
            running->clear();
        if (core::game_context().network_mode == core::NetworkMode::campaign_client) {
            // The campaign's client stops before the profiles show; the campaign stays its server's.
            network::network_manager().stop_threads();
            stack.switch_to(ui::WindowId::profile);
        } else {
            campaign::game_holder().destroy_game();
            leave_to_start();
        }
    } else if (escape_clicked(options_button)) {
        const int32_t options_tab = options_entry_tab();
        // Set before the switch, so that closing the options leads back to this menu and not to a
        // next window left from an earlier opening.
        if (ui::GameWindow* options = stack.window(options_tab))
            options->next_window = ui::window_slot(ui::WindowId::escape_menu);
        stack.switch_to(options_tab);
    } else if (escape_clicked(save_button)) {
        // The message appears only when the save succeeded; the menu closes in either case.
        if (game && game->save(game->save_slot))
            ui::ui_manager().display_message(core::localize(core::EngineString("ui_game_saved")), kEscapeMenuWhite);
        stack.switch_to(next_window);
    } else if (escape_clicked(save_as_button)) {
        // This next window does two things: it leads back here afterwards, and it makes the save
        // window save where it would otherwise load.
        if (ui::GameWindow* saves = stack.window(ui::WindowId::save_load))
            saves->next_window = ui::window_slot(ui::WindowId::escape_menu);
        // The menu's own next_window is left alone, so returning to the game still works after
        // coming back.
        stack.switch_to(ui::WindowId::save_load);
    } else if (escape_clicked(return_button) || input::input_state().is_key_pressed(kEscapeMenuEscapeKey)) {
        // Read last, so a button clicked in the same frame wins over the Escape key.
        stack.switch_to(next_window);
    }
}

}  // namespace zyn::windows
