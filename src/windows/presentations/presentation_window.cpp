#include "windows/presentations/presentation_window.h"

#include <array>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "ui/window_stack/window_stack.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

// The modes the inventory and character windows open in for a request.
constexpr int32_t kInventoryTradeMode = 4;
constexpr int32_t kInventoryViewMode = 2;
constexpr int32_t kCharacterMode = 1;
constexpr int32_t kCharacterLevelMode = 2;

// A meeting's partner starts with no dialogue token.

// Empties the pending requests and opens the window after this one, going
// where this one would have gone.
void open_requested(ui::WindowId id, int32_t next_window)
{
    clear_pending_screens();
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id))
        window->next_window = next_window;
    stack.switch_to(id);
}

// The same, for the windows that show the request troop in a mode.
void open_requested_for_troop(ui::WindowId id, int32_t mode, int32_t next_window)
{
    if (ui::GameWindow* window = ui::window_stack().window(id)) {
        const campaign::Game* game = campaign::game();
        window->subject = game ? game->request_troop : 0;
        window->mode = mode;
    }
    open_requested(id, next_window);
}

// The pending request goes to game flow with its request bit.
void hand_to_game_flow(uint32_t request_bit)
{
    if (campaign::Game* game = campaign::game())
        game->pop_pending_screen();
    campaign::GameFlow& flow = campaign::game_flow();
    flow.requests |= request_bit;
    flow.process_next_request();
}

}  // namespace

void PresentationWindow::create() { start_screen(kRootName, mode); }

void PresentationWindow::update(float seconds)
{
    (void)seconds;
    presentation.update();

    if (campaign::Game* game = campaign::game(); game && game->pending_meeting_other != 0) {
        game->pending_meeting_other = 0;
        campaign::game_flow().start_requested_meeting();
        ui::WindowStack& stack = ui::window_stack();
        if (ui::GameWindow* conversation = stack.window(ui::WindowId::conversation))
            conversation->next_window = ui::window_slot(ui::WindowId::presentation);
        stack.switch_to(ui::WindowId::conversation);
    }

    if (presentation_finished()) {
        if (next_window == ui::kNextWindowByGameFlow)
            campaign::game_flow().process_next_request();
        else
            ui::window_stack().switch_to(next_window);
        return;
    }
    serve_pending_screen();
}

void PresentationWindow::serve_pending_screen()
{
    switch (top_pending_screen_kind()) {
    case kPendingInventoryTrade:
        open_requested_for_troop(ui::WindowId::inventory, kInventoryTradeMode, next_window);
        break;
    case kPendingInventoryView:
        open_requested_for_troop(ui::WindowId::inventory, kInventoryViewMode, next_window);
        break;
    case kPendingCharacter:
        open_requested_for_troop(ui::WindowId::character, kCharacterMode, next_window);
        break;
    case kPendingCharacterLevel:
        open_requested_for_troop(ui::WindowId::character, kCharacterLevelMode, next_window);
        break;
    case kPendingBattle:
        hand_to_game_flow(campaign::kRequestBattle);
        break;
    case kPendingMission:
        hand_to_game_flow(campaign::kRequestConversationMission);
        break;
    case kPendingPresentation:
        // This window opens again with the presentation the request names.
        if (const campaign::Game* game = campaign::game())
            mode = game->get_pending_screen_argument();
        open_requested(ui::WindowId::presentation, next_window);
        break;
    case kPendingNotes:
        open_requested(ui::WindowId::notes, next_window);
        break;
    case kPendingGameMenu:
        open_requested(ui::WindowId::game_menu, next_window);
        break;
    case kPendingControlsOptions:
        open_requested(ui::WindowId::controls_options, next_window);
        break;
    case kPendingBattleOptions:
        open_requested(ui::WindowId::battle_options, next_window);
        break;
    default:
        break;
    }
}

}  // namespace zyn::windows
