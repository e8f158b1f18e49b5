// The end of the tactical window's frame: the next multiplayer round once
// its freeze is over, the windows the battle keys open (inventory,
// character, party, notes, game log, escape, quick save, a conversation,
// another scene) and, once the mission is over, the window that follows it.

#include <algorithm>

#include "campaign/flow/game_flow.h"
#include "campaign/flow/game_flow_windows.h"
#include "campaign/game.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_frame.h"
#include "windows/battle/tactical_network.h"
#include "windows/battle/tactical_values.h"

namespace zyn::windows {

namespace {

constexpr int32_t kTacticalInventoryOwnMode = 0;
constexpr int32_t kTacticalInventoryChestMode = 3;
constexpr int32_t kTacticalPartyBattleMode = 5;
constexpr int32_t kTacticalGameLogMode = 0;
constexpr int32_t kTacticalCharacterMode = 0;
constexpr int32_t kTacticalJoinCampaignMode = 6;
constexpr uint32_t kTacticalDefaultMessageColour = 0xFFFFFFFF;

}  // namespace

// Second half of the change of map that end_multiplayer_round began: once the wait is over it
// builds the next mission in place and stays in the battle window.
void TacticalWindow::start_next_round(Frame& frame)
{
    TacticalValues& values = tactical_values();
    if (!values.round_end_freeze || values.next_map_timer.get_elapsed_seconds() <= 0.0f)
        return;
    // Lifted first, so that this runs once and the new mission's time is not held at zero.
    values.round_end_freeze = false;
    TacticalNetwork& network = tactical_network();
    network.reset_for_new_mission();
    // Read after reset_for_new_mission, so that reset must leave the next map's template and scene
    // alone.
    const NextMapValues next = network.next_map();
    campaign::GameFlow& flow = campaign::game_flow();
    flow.set_mission(next.mission_template, next.scene, 0);
    flow.start_mission();
    // Fetched again because start_mission has just run. The mark must be set anew: the pause rule,
    // the multiplayer texts and the choice of window at the end all depend on it.
    mission::mission()->multiplayer_mission = true;
    reset_state();
    network.mark_own_peer_present();
    // A client reports to its server with a join; a server runs the next-round triggers itself,
    // with its own peer as parameter 0.
    if (core::game_context().is_client()) {
        network.send_join();
    } else if (core::game_context().is_server()) {
        core::game_context().script.set_trigger_param(0, network.own_peer_index());
        mission::mission()->run_template_triggers(kTriggerNextRound);
    }
    ui::window_stack().switch_to(ui::WindowId::battle);
    // Tells end_mission, should the frame still end, that a window has been chosen and the game
    // flow need not pick another.
    frame.switched = true;
}

// Handles at most one request a frame, the first that fits in the order below. False means a
// request was taken up, even if no window opened, for instance because a script took over the
// character screen; true means nothing was asked for.
bool TacticalWindow::open_windows_from_battle(const Frame& frame)
{
    mission::Mission& m = *mission::mission();
    campaign::Game* game = campaign::game();
    const bool player_live = m.is_live_agent(m.player_agent);
    const bool typing = tactical_text_input_focused();
    if (frame.open_inventory && player_live && game) {
        // Done before the inventory opens, so that the items copied out are those the player holds
        // now.
        if ((m.template_flags & kTacticalTemplateWritesBackEquipment) != 0)
            m.copy_player_items_out();
        const bool chest = frame.chest_troop >= 0;
        // Kept inside the troop table: with 10 troops a chest troop of 15 becomes 9. The inner max
        // keeps the upper bound at 0 when the table is empty.
        const int32_t subject = chest ? std::min(frame.chest_troop, std::max(script::troop_count() - 1, 0)) : -1;
        open_window_from_battle(ui::WindowId::inventory,
                                chest ? kTacticalInventoryChestMode : kTacticalInventoryOwnMode, subject);
        return false;
    }
    if (input::is_game_key_pressed(kTacticalGameKeyCharacter) && player_live && game && !typing) {
        player_max_health_dirty = true;
        // Taken before the character screen opens, so it holds the hit points from before anything
        // is changed there.
        player_max_health = player_troop_max_hit_points();
        core::game_context().script.trigger_result = 0;
        (void)script::run_engine_script(script::kHookGameCharacterScreenRequested, game->player_troop, 0);
        // A script that sets a result replaces the character screen; clearing the register
        // beforehand keeps an old result from blocking it.
        if (core::game_context().script.trigger_result == 0)
            open_window_from_battle(ui::WindowId::character, kTacticalCharacterMode, game->player_troop);
        return false;
    }
    const bool battle = (m.template_flags & kTacticalTemplateIsBattle) != 0;
    if (input::is_game_key_pressed(kTacticalGameKeyParty) && game && !battle && !typing) {
        open_window_from_battle(ui::WindowId::party, kTacticalPartyBattleMode);
        return false;
    }
    if (input::is_game_key_pressed(kTacticalGameKeyQuests) && game && !typing) {
        open_window_from_battle(ui::WindowId::notes);
        return false;
    }
    if (input::is_game_key_pressed(kTacticalGameKeyGameLog) && !typing) {
        open_window_from_battle(ui::WindowId::game_log, kTacticalGameLogMode);
        return false;
    }
    if (input::input_state().is_key_pressed(kTacticalKeyEscape) && !typing && !frame.escape_closed_chat) {
        // In multiplayer the press is used up without opening anything here. In single player a
        // battle gets its options window, other scenes the escape menu.
        if (!m.multiplayer_mission && !chat.is_open())
            open_window_from_battle(battle ? ui::WindowId::battle_options : ui::WindowId::escape_menu);
        return false;
    }
    if (input::is_game_key_pressed(kTacticalGameKeyQuickSave) && game && !typing) {
        if (battle)
            ui::ui_manager().queue_message(core::localize(core::EngineString("ui_cant_quick_save")),
                                           kTacticalDefaultMessageColour);
        else
            game->quick_save();
        return false;
    }
    // Set by handle_action_keys on using a person. If one of the keys above was taken first, the
    // request stays and is met on a later frame.
    if (m.talk_target_agent >= 0) {
        const int32_t agent = m.talk_target_agent;
        // Cleared before use, so the talk starts once, and an agent that is no longer live is
        // simply dropped.
        m.talk_target_agent = -1;
        if (m.is_live_agent(agent)) {
            const int32_t troop = m.get_agent(agent).troop;
            if (ui::GameWindow* conversation = ui::window_stack().window(ui::WindowId::conversation))
                conversation->next_window = kTacticalReturnWindow;
            campaign::game_flow_windows().start_dialogue(troop, agent, -1, 0, false);
            m.conversation_troop = troop;
            ui::window_stack().switch_to(ui::WindowId::conversation);
        }
        return false;
    }
    // Changing scene ends this mission and asks the game flow for a new battle at once, without
    // going through end_mission below.
    if (tactical_values().pending_scene >= 0) {
        campaign::GameFlow& flow = campaign::game_flow();
        flow.end_mission(false);
        flow.requests |= campaign::kRequestBattle;
        flow.process_next_request();
        return false;
    }
    return true;
}

// Closes the mission and picks the window after it, in order of precedence: multiplayer's own
// windows, a last conversation, a next window set beforehand, and otherwise the game flow's next
// request.
void TacticalWindow::end_mission(const Frame& frame)
{
    TacticalValues& values = tactical_values();
    values.round_end_freeze = false;
    if (!core::game_context().is_single_player())
        tactical_network().stop_network_thread();
    campaign::GameFlow& flow = campaign::game_flow();
    flow.end_mission(false);
    // Still read after the flow's end_mission call, here and further down, so that call must leave
    // the mission object in place.
    const mission::Mission& m = *mission::mission();
    if (config::settings::general.bCheatMode)
        player_trace.finish(m);
    core::log_message("The mission is over after %.1f s and %d frames",
                      static_cast<double>(m.start_timer.get_elapsed_seconds()), m.frame_counter);
    ui::WindowStack& stack = ui::window_stack();
    if (mission::mission()->multiplayer_mission) {
        if (values.networked_campaign) {
            // Cleared on use, so a later multiplayer mission returns to the profile window unless
            // the flag is set again.
            values.networked_campaign = false;
            stack.prepare_game_starter(kTacticalJoinCampaignMode, ui::window_slot(ui::WindowId::main_menu), 0);
            stack.switch_to(ui::WindowId::game_starter);
        } else {
            stack.switch_to(ui::WindowId::profile);
        }
        return;
    }
    if (open_conversation_at_end())
        return;
    if (next_window != ui::kNextWindowByGameFlow) {
        stack.switch_to(next_window);
        return;
    }
    // Skipped when start_next_round has already switched to the battle window this frame.
    if (!frame.switched)
        flow.process_next_request();
}

// Starts the conversation the mission left for its end, if its agent can still talk, and returns
// whether it did. The caller stops there when it did, since the conversation then leads on to the
// next window.
bool TacticalWindow::open_conversation_at_end()
{
    mission::Mission& m = *mission::mission();
    const int32_t agent = m.conversation_end_agent;
    // Taken out before the checks, so the talk is tried only once even if the agent turns out to
    // be gone.
    m.conversation_end_agent = -1;
    // The range is checked before the id is used in the pool, so a stale id beyond the agents in
    // use only means no conversation.
    if (agent < 0 || agent >= m.agent_pool.count_in_use() || !m.is_live_agent(agent))
        return false;
    ui::WindowStack& stack = ui::window_stack();
    // The talk over, what would have followed the mission follows it.
    if (ui::GameWindow* conversation = stack.window(ui::WindowId::conversation))
        conversation->next_window = next_window;
    const int32_t troop = m.get_agent(agent).troop;
    campaign::game_flow_windows().start_dialogue(troop, agent, -1, 0, false);
    m.conversation_troop = troop;
    stack.switch_to(ui::WindowId::conversation);
    return true;
}

}  // namespace zyn::windows
