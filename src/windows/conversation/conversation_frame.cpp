// The conversation window's frame: the talk overlay over the partner, the
// mission kept running with the partner held facing the player, the
// player's choice or click passed on, the camera, and the hand-over once
// the conversation ends or asks for another window.

#include <cstdint>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "graphics/graphics_manager.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/window_stack.h"
#include "windows/conversation/conversation_window.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

constexpr int32_t kLeftMouseButton = input::InputState::kFirstMouseButtonCode;
constexpr float kTalkOverPartnerMaxX = 0.289f;  // with the live view, the partner is left of this
constexpr float kTalkOverPartnerMinY = 0.39f;   // and above this
constexpr int32_t kTalkRelationLimit = 101;
// The pointer's x is (relation + 100) * 0.00105 + 0.02, so -100 lands at 0.02, 0 at 0.125 and 100
// at 0.23.
constexpr float kTalkRelationOffset = 100.0f;
constexpr float kTalkRelationScale = 0.005f * 0.21f;
constexpr float kTalkPointerStart = 0.02f;
constexpr float kTalkPointerY = 0.04f;
constexpr float kTalkScreenShare = 0.75f;
constexpr int32_t kNotesKindTroop = 1;
constexpr int32_t kPartnerBehaviourStill = 0;
constexpr int32_t kGameKeyLeave = 18;

// The results that open another window are the kinds of the pending screen
// a sentence's consequences pushed: 5, 6 and 7 the partner party's window in
// modes 1, 7 and 6; 9 and 10 the partner troop's in modes 2 and 3; 11 and 12
// the character window in modes 1 and 2.
constexpr int32_t kPartyModes[] = {1, 7, 6};
constexpr int32_t kTroopPartyModes[] = {2, 3};
constexpr int32_t kCharacterModes[] = {1, 2};
constexpr int32_t kInventoryModeTrade = 1;
constexpr int32_t kInventoryModeRefresh = 4;
constexpr int32_t kInventoryModePartner = 2;

// Null stands for no mission, an id outside the pool or an agent no longer live, so a caller needs
// just one test before it touches the agent.
mission::Agent* live_agent(int32_t id)
{
    mission::Mission* m = mission::mission();
    if (!m || id < 0 || id >= m->agent_pool.count_in_use() || !m->is_live_agent(id))
        return nullptr;
    return &m->get_agent(id);
}

// The target window gets its next_window, mode and subjects before the switch, so they are in
// place when it opens. Pointing next_window at the conversation's slot is what leads back here
// afterwards.
void open_returning_here(ui::WindowId id, int32_t mode, int32_t subject, int32_t second_subject)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id)) {
        window->next_window = ui::window_slot(ui::WindowId::conversation);
        window->mode = mode;
        window->subject = subject;
        window->second_subject = second_subject;
    }
    stack.switch_to(id);
}

// The conversation troop the scripts chose, else the partner.
int32_t trade_troop()
{
    const campaign::Game* game = campaign::game();
    const int32_t chosen = game ? game->conversation_troop : 0;
    // Zero means that the scripts chose no troop, and a missing game is treated the same way.
    return chosen > 0 ? chosen : campaign::dialogue_state().partner_troop;
}

}  // namespace

// The order of the steps matters. The talk overlay goes first because a click on the partner must
// claim the mouse release before the dialogue reads it, and the camera follows the input so that
// it already aims at the speaker of a new line. The hand-over comes last, since it may switch to
// another window.
void ConversationWindow::update(float seconds)
{
    ui::UiManager& manager = ui::ui_manager();
    manager.flush_queued_messages();
    if (manager.wheel_delta != 0 && choices_panel)
        choices_panel->scroll_by_wheel(manager.wheel_delta);
    update_talk_overlay();
    hold_partner_and_run_mission(seconds);

    // A result already set, such as the notes request from the talk overlay, skips the dialogue's
    // input, so one click cannot both open the notes and advance the line.
    if (pending_result == kConversationNoResult) {
        int32_t result = kConversationNoResult;
        // With several choices a button has to be pressed. With one or none no button is shown,
        // and a left click anywhere moves the dialogue on.
        if (choice_count > 1) {
            for (int32_t k = 0; k < choice_count && k < kChoiceButtons; ++k) {
                if (choice_buttons[static_cast<size_t>(k)]->take_event(ui::kEventActivated))
                    result = advance(k);
            }
        } else if (input::input_state().is_key_released(kLeftMouseButton)) {
            result = advance(kConversationClick);
        }
        if (result != kConversationNoResult)
            pending_result = result;
    }
    // An editor may force a conversation to its end with the Leave key.
    if (config::settings::general.bEditMode && !config::settings::campaign.bDisableForceLeavingConversations &&
        input::is_game_key_pressed(kGameKeyLeave))
        pending_result = kConversationEnded;
    if (scene_view)
        update_camera(seconds);
    if (pending_result != kConversationNoResult) {
        const int32_t result = pending_result;
        // Cleared before the hand-over so that the same result is not acted on again in the next
        // frame.
        pending_result = kConversationNoResult;
        hand_over(result);
    }
}

void ConversationWindow::update_talk_overlay()
{
    campaign::Game* game = campaign::game();
    if (!game || !talk_overlay)
        return;
    ui::UiManager& manager = ui::ui_manager();
    core::Vec2 mouse = manager.mouse_position;
    if (manager.is_aspect_adjusted()) {
        const graphics::ScreenState& screen = graphics::graphics_manager().screen;
        // Stretches x around the screen's centre to undo the narrowing that create_partner_view()
        // gives the live view. At 1920x1080 the factor is 1440 / 1080 = 1.333, so a mouse at 0.3
        // counts as 0.233, which is within the partner's limit of 0.289; at 4:3 the factor is 1.
        if (screen.height > 0)
            mouse.x = (mouse.x - 0.5f) *
                          (static_cast<float>(screen.width) * kTalkScreenShare / static_cast<float>(screen.height)) +
                      0.5f;
    }
    bool over_partner = false;
    if (scene_view) {
        over_partner = mouse.x < kTalkOverPartnerMaxX && mouse.y > kTalkOverPartnerMinY;
    } else if (partner_image) {
        const core::Vec2 low = partner_image->position + partner_image->extent_min;
        const core::Vec2 high = partner_image->position + partner_image->extent_max;
        over_partner = mouse.x >= low.x && mouse.x <= high.x && mouse.y >= low.y && mouse.y <= high.y;
    }
    const bool player_speaks = speaker_troop == game->player_troop;
    // The overlay describes the partner who is speaking, so it stays hidden during the player's
    // own lines, when the dialogue turns the relation off, and while the mouse is elsewhere.
    if (player_speaks || game->dialogue_values.show_relation == 0 || !over_partner) {
        talk_overlay->hide();
        return;
    }
    talk_overlay->show();
    const int32_t relation = game->dialogue_values.relation;
    // Values up to 101 either way are drawn, which puts the pointer slightly past the bar's ends.
    // Beyond that the bar and pointer are hidden and a click does not open the notes.
    if (relation < -kTalkRelationLimit || relation > kTalkRelationLimit) {
        relation_bar->hide();
        relation_pointer->hide();
    } else {
        relation_pointer->set_position(
            core::Vec2((static_cast<float>(relation) + kTalkRelationOffset) * kTalkRelationScale + kTalkPointerStart,
                       kTalkPointerY));
        relation_bar->show();
        relation_pointer->show();
        notes_hint->show();
        if (input::input_state().is_key_released(kLeftMouseButton)) {
            // The notes window is opened without a subject, so the troop to show travels in the
            // game's note fields.
            game->note_kind = kNotesKindTroop;
            game->note_entry = speaker_troop;
            pending_result = kConversationNotes;
        }
    }
    // The texts are copied once per raised flag. Since the hidden overlay returns earlier, a flag
    // raised meanwhile waits until the overlay is next shown.
    if (game->dialogue_flag != 0) {
        for (int32_t i = 0; i < kInfoLines; ++i)
            info_lines[static_cast<size_t>(i)]->set_text(game->dialogue_texts[static_cast<size_t>(i)]);
        game->dialogue_flag = 0;
    }
}

// Sets the conversation state and the partner's targets again each frame, before the mission's
// update, so that the update runs with the partner still and aimed at the player. The player's
// movement input is cleared after the update, so none of it carries over into the next one.
void ConversationWindow::hold_partner_and_run_mission(float seconds)
{
    mission::Mission* m = mission::mission();
    if (!m)
        return;
    const campaign::DialogueState& dialogue = campaign::dialogue_state();
    m->in_conversation = true;
    m->talk_target_agent = dialogue.partner_agent;
    if (mission::Agent* partner = live_agent(dialogue.partner_agent)) {
        partner->ai.combat_target = m->player_agent;
        partner->script_values.target_agent = m->player_agent;
        partner->set_ai_behavior(kPartnerBehaviourStill);
    }
    m->update(seconds, true);
    if (mission::Agent* player = live_agent(m->player_agent)) {
        player->show_armour_meshes();
        player->movement_input = {};
    }
}

// Turns a result into a window switch. Only the ended case releases the partner and the mission's
// conversation state; the others leave both in place, because their windows return here. A result
// without a case keeps the conversation open.
void ConversationWindow::hand_over(int32_t result)
{
    campaign::DialogueState& dialogue = campaign::dialogue_state();
    const int32_t partner = dialogue.partner_troop;
    switch (result) {
    case kConversationEnded: {
        mission::Mission* m = mission::mission();
        if (mission::Agent* partner_agent = live_agent(dialogue.partner_agent)) {
            // Undoes the targets set by hold_partner_and_run_mission(), which would otherwise keep
            // the partner fixed on the player after the talk.
            partner_agent->ai.combat_target = -1;
            partner_agent->script_values.target_agent = -1;
        }
        if (m)
            m->in_conversation = false;
        // A conversation opened with a particular window to follow goes there; otherwise the game
        // flow's next request decides.
        if (next_window == ui::kNextWindowByGameFlow)
            campaign::game_flow().process_next_request();
        else
            ui::window_stack().switch_to(next_window);
        return;
    }
    case kConversationNotes:
        open_returning_here(ui::WindowId::notes, 0, 0, 0);
        return;
    case kPendingInventoryView:
        open_returning_here(ui::WindowId::inventory, kInventoryModePartner, partner, 0);
        return;
    case kPendingInventoryTrade:
        // Remembered across the switch: create() uses it on return to refresh the equipment of the
        // partner's agents, then resets it.
        troop_to_refresh = partner;
        open_returning_here(ui::WindowId::inventory, kInventoryModeRefresh, trade_troop(), 0);
        return;
    case kPendingInventoryFlow:
        open_returning_here(ui::WindowId::inventory, kInventoryModeTrade, trade_troop(), 0);
        return;
    case kPendingPartyExchange:
    case kPendingPartyExchange + 1:
    case kPendingPartyExchange + 2:
        // The distance from the first kind is the index into the mode table: kind 6 is one past 5
        // and takes mode 7. These modes name the other side by party in the second subject, while
        // the troop modes below pass the partner troop as the subject and -1 as the second.
        open_returning_here(ui::WindowId::party, kPartyModes[result - kPendingPartyExchange], 0,
                            dialogue.partner_party);
        return;
    case kPendingTroopParty:
    case kPendingTroopParty + 1:
        open_returning_here(ui::WindowId::party, kTroopPartyModes[result - kPendingTroopParty], partner, -1);
        return;
    case kPendingCharacter:
    case kPendingCharacter + 1:
        open_returning_here(ui::WindowId::character, kCharacterModes[result - kPendingCharacter], partner, 0);
        return;
    default:
        return;
    }
}

}  // namespace zyn::windows
