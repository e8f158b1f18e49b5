/*
 * Drives the game menu window from code, in place of a player's clicks. Opening stores the menu's
 * number in the campaign's window_state and switches the window stack to the menu window; printing
 * looks the menu up again by that number. Printing and choosing work only while that window is on
 * top.
 */
#include "campaign_menus.h"

#include <cstdio>
#include <string>

#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "core/text/engine_string.h"
#include "ui/ui_flags.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/menus/menu_window.h"

namespace zyn::tools {

namespace {

constexpr float kMenuFrameSeconds = 1.0f / 60.0f;

// Null when the window under this id is not a MenuWindow, so callers test it.
windows::MenuWindow* menu_window()
{
    return dynamic_cast<windows::MenuWindow*>(ui::window_stack().window(ui::WindowId::game_menu));
}

}  // namespace

bool open_campaign_menu(const char* menu_id)
{
    campaign::Game* game = campaign::game();
    const int32_t id = campaign::find_game_menu_id(core::EngineString(menu_id));
    windows::MenuWindow* window = menu_window();
    if (!game || id < 0 || !window)
        return false;
    // Number and next window are set before the switch, so whatever the switch runs already finds
    // them.
    game->window_state = id;
    window->next_window = ui::kNextWindowByGameFlow;
    ui::window_stack().switch_to(ui::WindowId::game_menu);
    return true;
}

void print_campaign_menu()
{
    const campaign::Game* game = campaign::game();
    const windows::MenuWindow* window = menu_window();
    const campaign::GameMenu* menu = game ? campaign::find_game_menu(game->window_state) : nullptr;
    if (!menu || !window || !ui::window_stack().is_on_top(ui::WindowId::game_menu)) {
        std::printf("No game menu shows\n");
        return;
    }
    std::string options;
    // Two options "Fight." and "Leave." print as "Fight. | Leave.".
    for (int32_t k = 0; k < window->shown_count; ++k) {
        options += k == 0 ? "" : " | ";
        options += window->option_buttons[static_cast<size_t>(k)]->text.c_str();
    }
    std::printf("Menu %s: \"%s\"; options: %s\n", menu->id.c_str(), game->menu_window_text.c_str(), options.c_str());
}

bool choose_campaign_menu_option(const char* text)
{
    windows::MenuWindow* window = menu_window();
    if (!window || !ui::window_stack().is_on_top(ui::WindowId::game_menu))
        return false;
    for (int32_t k = 0; k < window->shown_count; ++k) {
        ui::ImageButton& button = *window->option_buttons[static_cast<size_t>(k)];
        // The text must match exactly, and the first match wins over later duplicates.
        if (button.text == text) {
            std::printf("Chose \"%s\"\n", text);
            button.raise_event(ui::kEventActivated);
            ui::window_stack().update_top_window(kMenuFrameSeconds);
            // True tells that the option was found and pressed, not what its consequences did.
            return true;
        }
    }
    return false;
}

}  // namespace zyn::tools
