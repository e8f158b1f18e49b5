/*
 * Runs the designer presentation until its time is up, then lets the game's top pending-screen
 * request choose what follows. create() starts the presentation, and update() advances it each
 * frame, going no further until it is finished. Only the request for another presentation keeps
 * this window running; the other handled requests lead out of it, through the game flow or the
 * window stack.
 */
#include "windows/presentations/quick_battle_window.h"

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/text/engine_string.h"
#include "script/records/presentation_kind.h"
#include "ui/widget_container.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

void QuickBattleWindow::create()
{
    const int32_t designer = script::builtin_presentation_id(script::kPrsntGameCustomBattleDesigner);
    start_screen(kRootName, designer);
    // Without a designer its end below returns to the main menu.
    cover_with_load_window(designer);
}

void QuickBattleWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();
    if (!presentation_finished())
        return;
    presentation.stop();

    campaign::Game* game = campaign::game();
    // With the presentation stopped, each case has to start something or leave the window. The
    // request stack belongs to the game, so cases that leave for a battle or a menu clear it
    // first.
    switch (top_pending_screen_kind()) {
    case kPendingNone:
        return_to_main_menu();
        break;
    case kPendingBattle: {
        clear_pending_screens();
        campaign::GameFlow& flow = campaign::game_flow();
        flow.requests |= campaign::kRequestBattle;
        flow.process_next_request();
        break;
    }
    // The argument is read before the pop, because the pop drops the request it came with.
    case kPendingPresentation:
        // The designer hands over to another presentation in this window.
        mode = game->get_pending_screen_argument();
        game->pop_pending_screen();
        presentation.start(*root, mode);
        break;
    case kPendingGameMenu:
        clear_pending_screens();
        game->quick_battle_flag = 0;
        if (next_window == ui::kNextWindowByGameFlow)
            campaign::game_flow().process_next_request();
        else
            ui::window_stack().switch_to(ui::WindowId::game_menu);
        break;
    default:
        // Stays stopped; the same check runs next frame.
        break;
    }
}

void QuickBattleWindow::return_to_main_menu()
{
    ui::WindowStack& stack = ui::window_stack();
    stack.reset_windows();
    if (campaign::game_holder().has_game())
        campaign::game_holder().destroy_game();
    // The setting picks the route: through the game starter window when the menu has a scene,
    // otherwise straight to the menu.
    if (config::settings::general.bMainMenuScene) {
        if (ui::GameWindow* loading = stack.get_window()) {
            loading->mode = kLoadMainMenuSceneMode;
            loading->stage = 0;
        }
        stack.switch_to(ui::WindowId::game_starter);
    } else {
        stack.switch_to(ui::WindowId::main_menu);
    }
}

}  // namespace zyn::windows
