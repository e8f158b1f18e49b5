// The menu window's hand-over: what the top entry of the Game's
// pending-screen stack asks for once the menu's operations or a chosen
// option pushed it. A window the menu opens returns to the menu; when the
// menu itself was opened by the game flow (its next window 100), the flow
// decides what follows it.

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "ui/window_stack/window_stack.h"
#include "windows/menus/menu_window.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

constexpr int32_t kInventoryTradeMode = 4;
constexpr int32_t kInventoryViewMode = 2;
// Indexed by kind minus kPendingPartyExchange, so kind 5 opens the party window in mode 1, kind 6
// in mode 6 and kind 7 in mode 7.
constexpr int32_t kPartyExchangeModes[] = {1, 6, 7};  // kinds 5, 6 and 7
constexpr uint32_t kMenuFinishedResult = 1;

// The bit is OR-ed in, so requests already waiting in the flow stay there, and
// process_next_request picks what is served.
void request(uint32_t bit)
{
    campaign::GameFlow& flow = campaign::game_flow();
    flow.requests |= bit;
    flow.process_next_request();
}

// The window's fields are written before switch_to, so they are in place when it becomes current.
// If the stack has no such window, the switch is still asked for, without them.
void switch_with_return(ui::WindowId id, int32_t window_mode, int32_t subject, int32_t second_subject)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id)) {
        window->next_window = ui::window_slot(ui::WindowId::game_menu);
        window->mode = window_mode;
        window->subject = subject;
        window->second_subject = second_subject;
    }
    stack.switch_to(id);
}

}  // namespace

// update calls this at the end of its frame, after it has made sure that a Game exists. With
// nothing pending it returns at once and the menu stays open.
void MenuWindow::hand_over()
{
    campaign::Game& game = *campaign::game();
    const int32_t kind = top_pending_screen_kind();
    if (kind == kPendingNone)
        return;
    const bool flow_decides = next_window == ui::kNextWindowByGameFlow;
    campaign::GameFlow& flow = campaign::game_flow();
    switch (kind) {
    case kPendingReturnFromMenus:
        clear_pending_screens();
        if (flow_decides) {
            // The result bit must be set before the flow runs, since the flow decides what follows
            // the menu. create zeroes pending_menu_result, so the bit belongs to this showing of
            // the menu.
            game.pending_menu_result |= kMenuFinishedResult;
            flow.process_next_request();
        } else {
            flow.after_battle();
            ui::window_stack().switch_to(static_cast<ui::WindowId>(next_window));
        }
        return;
    case kPendingInventoryFlow:
        clear_pending_screens();
        request(campaign::kRequestInventory);
        return;
    case kPendingInventoryTrade:
        switch_with_return(ui::WindowId::inventory, kInventoryTradeMode, game.conversation_troop, 0);
        return;
    case kPendingInventoryView:
        switch_with_return(ui::WindowId::inventory, kInventoryViewMode, game.conversation_troop, 0);
        return;
    case kPendingPartyExchange:
    case kPendingPartyExchange + 1:
    case kPendingPartyView:
        // request_extra goes to the window as its second subject, and is read before the pending
        // entry is cleared.
        switch_with_return(ui::WindowId::party, kPartyExchangeModes[kind - kPendingPartyExchange], 0,
                           game.request_extra);
        clear_pending_screens();
        return;
    case kPendingPartyScreen:
        clear_pending_screens();
        request(campaign::kRequestPartyWindow);
        return;
    case kPendingBattle:
        clear_pending_screens();
        request(campaign::kRequestBattle);
        return;
    case kPendingMission:
        clear_pending_screens();
        request(campaign::kRequestConversationMission);
        return;
    case kPendingPresentation: {
        // The argument belongs to the pending entry, so it is read before clear_pending_screens
        // drops that entry. It then becomes the presentation window's mode on both paths.
        const int32_t presentation = game.get_pending_screen_argument();
        if (flow_decides) {
            if (ui::GameWindow* window = ui::window_stack().window(ui::WindowId::presentation))
                window->mode = presentation;
            clear_pending_screens();
            request(campaign::kRequestPresentation);
        } else {
            clear_pending_screens();
            switch_with_return(ui::WindowId::presentation, presentation, 0, 0);
        }
        return;
    }
    case kPendingNotes:
        clear_pending_screens();
        if (flow_decides)
            request(campaign::kRequestNotes);
        else
            switch_with_return(ui::WindowId::notes, 0, 0, 0);
        return;
    case kPendingMapAfterBattle:
        clear_pending_screens();
        // Here the map request is only recorded, not processed: after_battle runs next and the
        // switch to the map is made directly, whoever opened the menu.
        flow.requests |= campaign::kRequestMap;
        flow.after_battle();
        ui::window_stack().switch_to(ui::WindowId::campaign_map);
        return;
    case kPendingGameMenu:
        clear_pending_screens();
        game.request_value = 0;
        if (flow_decides)
            flow.process_next_request();
        else
            ui::window_stack().switch_to(ui::WindowId::game_menu);
        return;
    default:
        // A kind without a case is left on the stack. The flow gets its turn if it opened the
        // menu; otherwise nothing happens and the menu stays.
        if (flow_decides)
            flow.process_next_request();
        return;
    }
}

}  // namespace zyn::windows
