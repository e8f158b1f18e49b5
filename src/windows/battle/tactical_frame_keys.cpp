// The tactical window's keys: the action target and the destructible
// prop's health bar, the use, pick-up and drop keys, the inventory, leave
// and escape keys with the template's triggers, a script question's answer,
// leaving by the leave area (refused with an enemy near), and the end of a
// multiplayer round.

#include <algorithm>

#include "campaign/flow/game_flow.h"
#include "campaign/menus/game_menu.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/text/language_table.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "mission/objects/mission_object.h"
#include "scene/sites/site_table.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script_interpreter.h"
#include "script/records/scene_prop_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/pointers/action_target.h"
#include "windows/battle/tactical_frame.h"
#include "windows/battle/tactical_network.h"
#include "windows/battle/tactical_values.h"
#include "windows/dialogs/message_window.h"

namespace zyn::windows {

namespace {

// The longest a target is kept before update_target searches again. The test is "greater than", so
// without another cause the search runs at most about ten times a second.
constexpr float kTacticalTargetAgeSeconds = 0.1f;
constexpr float kTacticalOrderFlagTargetSeconds = 0.3f;
// Given to reset_delayed, so the timer reads below zero for two seconds; update_prop_use_progress
// drops the bar once it reads above zero.
constexpr float kTacticalTargetBarSeconds = 2.0f;
constexpr uint64_t kTacticalPropDestructible = 0x8000;
constexpr uint64_t kTacticalPropShowsHealth = 0x800;
constexpr uint32_t kTacticalRetreatRefusedColour = 0xFFFF3344;
// Starting value of the nearest-enemy search. It has to stay above kRetreatBlockDistance, or a
// field without enemies would refuse the retreat.
constexpr float kTacticalNoEnemyDistance = 10000.0f;
constexpr int32_t kTacticalEnemyRelation = -1;
constexpr int32_t kTacticalDropPrimaryHand = -1;
constexpr int32_t kTacticalDropSecondaryHand = 1;
// Compared with "greater than": a server of version 60 still counts as knowing no hand, 61 is the
// first that does.
constexpr int32_t kTacticalHandFieldVersion = 60;
constexpr int32_t kTacticalPrimaryHandField = 0;
constexpr int32_t kTacticalSecondaryHandField = 2;

// Being live (the id names an agent in use) and being alive are separate tests. The live test
// comes first because get_agent is called with that id.
bool player_is_live_and_alive(const mission::Mission& m)
{
    return m.is_live_agent(m.player_agent) && m.get_agent(m.player_agent).is_alive();
}

// The scene prop kind of a live mission object; null for anything else.
const script::ScenePropKind* prop_kind_of(const mission::Mission& m, int32_t object_id)
{
    if (!m.is_live_mission_object(object_id))
        return nullptr;
    // The kind is read only after both checks, since a live object need not be a scene prop nor a
    // prop's kind valid. Callers take null as "no prop here" and need no checks of their own.
    const mission::MissionObject& object = m.get_mission_object(object_id);
    return object.is_scene_prop() && object.has_valid_prop_kind() ? &object.get_kind() : nullptr;
}

}  // namespace

// Searches for the aimed-at target at intervals rather than each frame, then brings the two values
// that hang on it into line: the prop-use progress and the health fraction of a destructible prop.
// In both, a negative value means there is nothing to show. It runs before the key handlers
// because they act on the target found here.
void TacticalWindow::update_target(Frame& frame)
{
    (void)frame;
    mission::Mission& m = *mission::mission();
    TacticalValues& values = tactical_values();
    if (m.is_live_agent(m.player_agent) && !has_blocking_presentation()) {
        const bool alive = m.get_agent(m.player_agent).is_alive();
        // Four causes for a new search: an explicit request, the order flag held for more than 0.3
        // s, a target older than 0.1 s, or a targeted item that is no longer live. The last keeps
        // the use key from acting on an item that has just gone.
        const bool due = values.target_refresh_request ||
                         (view.order_flag_holding &&
                          view.order_flag_hold_timer.get_elapsed_seconds() > kTacticalOrderFlagTargetSeconds) ||
                         view.target_refresh_timer.get_elapsed_seconds() > kTacticalTargetAgeSeconds ||
                         (view.target_kind == kTargetItem && !m.is_live_mission_object(view.target_id));
        // Timer and request are reset only when the search really ran, so a request made while the
        // player is dead is still pending here afterwards.
        if (alive && due) {
            part(TacticalPartSlot::action_target).update(*this, 0.0f);
            view.target_refresh_timer.reset();
            values.target_refresh_request = false;
        }
        // Life is read again instead of using the value from above, because the search has run in
        // between. With no target the tooltip is emptied and put back at the screen's centre, 0.5
        // of each axis.
        if (!m.get_agent(m.player_agent).is_alive() || view.target_kind == kTargetNone) {
            ui::UiManager& ui = ui::ui_manager();
            ui.reset_tooltip(nullptr, true);
            ui.set_tooltip_position(core::Vec2(0.5f, 0.5f), 0);
        }
    } else {
        // With the id at -1 the kind lookup below gives null, which also ends a health bar still
        // on show.
        view.target_id = -1;
    }

    // The progress counts only while the player keeps a usable prop in view; any other target sets
    // it back to "none".
    if (m.prop_use_progress >= 0.0f && !(view.target_kind == kTargetUsableProp && view.target_usable))
        m.prop_use_progress = -1.0f;

    if (!player_is_live_and_alive(m))
        return;
    const script::ScenePropKind* kind = view.target_id >= 0 ? prop_kind_of(m, view.target_id) : nullptr;
    // The health is taken over only from a prop that is both destructible and marked as showing
    // it; one flag alone is not enough.
    if ((view.target_kind == kTargetUsableProp || view.target_kind == kTargetDestructibleProp) && kind &&
        (kind->flags & kTacticalPropDestructible) != 0 && (kind->flags & kTacticalPropShowsHealth) != 0 &&
        view.target_usable) {
        const mission::MissionObject& object = m.get_mission_object(view.target_id);
        // The share of hit points left: 30 of 120 gives 0.25. A prop with full hit points of zero
        // gives 0 instead of a division by zero.
        values.target_health_fraction = object.full_hit_points > 0.0f ? object.hit_points / object.full_hit_points
                                                                      : 0.0f;
        // Started afresh each frame the prop stays in view, so the two seconds do not run out
        // while the player looks at it.
        values.target_health_timer.reset_delayed(kTacticalTargetBarSeconds);
    }
    if (values.target_health_fraction >= 0.0f) {
        // The target kinds are ruled out one by one because target_id is not always a mission
        // object: for a person it is an agent's id, and the same number may belong to an unrelated
        // prop.
        const bool shows = kind && (kind->flags & kTacticalPropDestructible) != 0 && view.target_usable &&
                           view.target_kind != kTargetPerson && view.target_kind != kTargetHorse &&
                           view.target_kind != kTargetDismount && view.target_kind != kTargetPassage &&
                           view.target_kind != kTargetItem && view.target_kind != kTargetLeaveArea;
        if (!shows)
            values.target_health_fraction = -1.0f;
    }
}

// The use and drop keys share one else-if chain, so at most one of these actions happens in a
// frame, and a use that fits the target wins over a drop key. Opening the inventory is only noted
// in the frame; open_windows_from_battle does it at the end of the update.
void TacticalWindow::handle_action_keys(Frame& frame)
{
    mission::Mission& m = *mission::mission();
    if (m.is_live_agent(m.player_agent) && !tactical_text_input_focused()) {
        const bool use = input::is_game_key_pressed(kTacticalGameKeyUse);
        const bool client = core::game_context().is_client();
        TacticalNetwork& network = tactical_network();
        // In a duel mission, use on a person offers a duel through the script hook. Otherwise the
        // agent is left in talk_target_agent, from which open_windows_from_battle starts the
        // conversation.
        if (use && view.target_kind == kTargetPerson && view.target_usable) {
            if (tactical_values().duel_mission)
                (void)script::run_engine_script(script::kHookGameMultiplayerEventDuelOffered, view.target_id, 0);
            else
                m.talk_target_agent = view.target_id;
        } else if (use && view.target_kind == kTargetItem && view.target_usable) {
            // A client asks its server, which answers with the pick-up.
            if (client)
                tactical_network().send_pick_up(view.target_id);
            else
                m.pick_up_item(m.player_agent, view.target_id);
        } else if (use && view.target_kind == kTargetContainer && view.target_usable) {
            // The chest's troop is looked up from the mission's site and the object's own value.
            // If the object has gone the result is -1, which opens the player's own inventory.
            frame.chest_troop = m.is_live_mission_object(view.target_id)
                                    ? chest_troop_of(scene::find_site(m.site),
                                                     m.get_mission_object(view.target_id).value)
                                    : -1;
            frame.open_inventory = true;
        } else if (use && view.target_kind == kTargetPassage && view.target_usable) {
            if (m.is_live_mission_object(view.target_id)) {
                const mission::MissionObject& passage = m.get_mission_object(view.target_id);
                if (campaign::GameMenuItem* item = passage_menu_item(passage)) {
                    // Stored before the consequences run, so that whatever they reach already
                    // finds this passage's value. A passage without a menu item does nothing.
                    tactical_values().menu_item_value = passage.value;
                    (void)script::run_statement_block(item->consequences, campaign::kMenuScriptContext, 0, 0, nullptr,
                                                      nullptr);
                }
            }
        } else if (input::is_game_key_pressed(kTacticalGameKeyDropPrimary)) {
            // The primary hand is sent to servers of either age; the first argument tells whether
            // this one knows the hand field.
            if (client)
                network.send_drop_weapon(network.server_version() > kTacticalHandFieldVersion,
                                         kTacticalPrimaryHandField);
            else
                m.drop_wielded_item(m.player_agent, kTacticalDropPrimaryHand);
        } else if (input::is_game_key_pressed(kTacticalGameKeyDropSecondary)) {
            // An older server knows no hand: it would drop the primary weapon.
            if (client && network.server_version() > kTacticalHandFieldVersion)
                network.send_drop_weapon(true, kTacticalSecondaryHandField);
            else if (!client)
                m.drop_wielded_item(m.player_agent, kTacticalDropSecondaryHand);
        }
    }
    // The key test stands first, so the trigger runs only on a press, and the inventory opens only
    // if a script sets a non-zero result.
    if (input::is_game_key_pressed(kTacticalGameKeyInventory) && run_tactical_trigger(kTriggerInventoryKey))
        frame.open_inventory = true;
}

// Decides what using the leave area does: leave at once, refuse, or ask. The outcome goes through
// leave_answer, where 0 means leave and -1 means not answered. handle_leave_keys tests it before
// it calls this method, so even an immediate leave takes effect on the next frame.
void TacticalWindow::handle_leave_area_target()
{
    mission::Mission& m = *mission::mission();
    const uint32_t flags = m.template_flags;
    // Only a battle template without the free-leave flag, and with no leave allowance, goes on to
    // the enemy check and the question; the other cases count as answered with yes.
    if ((flags & kTacticalTemplateLeavesWithoutQuestion) != 0 || (flags & kTacticalTemplateIsBattle) == 0 ||
        tactical_values().leave_allowance > 0) {
        leave_answer = 0;
        return;
    }
    if (!m.is_live_agent(m.player_agent))
        return;
    const mission::Agent& player = m.get_agent(m.player_agent);
    float nearest = kTacticalNoEnemyDistance;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        // Horses, the dead and agents whose relation to the player is not exactly -1 do not hold
        // the player back.
        const mission::Agent& agent = m.get_agent(id);
        if (!agent.is_alive() || !agent.is_human() ||
            m.get_agent_relation(m.player_agent, id) != kTacticalEnemyRelation)
            continue;
        // The length takes in height as well: an enemy 3 away on the ground and 4 above counts as
        // 5 away.
        const core::Vec4 d = agent.position - player.position;
        nearest = std::min(nearest, d.to_vec3().length());
    }
    // An enemy at exactly the block distance still refuses. leave_answer is left as it was, so
    // nothing is pending afterwards.
    if (nearest <= kRetreatBlockDistance) {
        ui::ui_manager().queue_message(core::localize(core::EngineString("ui_cant_retreat_there_are_enemies_nearby")),
                                       kTacticalRetreatRefusedColour);
        return;
    }
    // Set back before its address goes to the question, so that an older 0 is not taken for a yes
    // to this one.
    leave_answer = -1;
    ui::WindowStack& stack = ui::window_stack();
    // The cast gives null when the window is absent or of another type; then no question is asked
    // and the mission goes on.
    if (auto* question = dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message))) {
        question->setup_yes_no(core::localize(core::EngineString("ui_question_leave_area")),
                               core::localize(core::EngineString("ui_yes")),
                               core::localize(core::EngineString("ui_no")), &leave_answer);
        stack.push(ui::WindowId::message);
    }
}

// Collects the ways a key or an answer ends the mission. None of them ends it on the spot: they
// clear frame.continuing, and update calls end_mission after the remaining steps.
void TacticalWindow::handle_leave_keys(Frame& frame)
{
    mission::Mission& m = *mission::mission();
    TacticalValues& values = tactical_values();
    // The trigger's result is ignored: scripts learn of the departure here but cannot refuse it,
    // unlike with the leave and escape keys below.
    if (leave_answer == 0) {
        (void)run_tactical_trigger(kTriggerLeaveArea);
        frame.continuing = false;
    }
    const input::InputState& keys = input::input_state();
    const bool alt = keys.is_key_down(kTacticalKeyLeftAlt) || keys.is_key_down(kTacticalKeyRightAlt);
    // Alt held down blocks the key, so a combination with Alt does not leave the battle.
    if (input::is_game_key_pressed(kTacticalGameKeyLeave) && !alt && !tactical_text_input_focused()) {
        if (run_tactical_trigger(kTriggerLeaveKey))
            frame.continuing = false;
    } else if (keys.is_key_pressed(kTacticalKeyEscape)) {
        // An open chat line takes Escape before any trigger does. As cancel has closed it by the
        // time open_windows_from_battle looks, the flag is what stops the same press from opening
        // the escape menu too.
        if (chat.is_open()) {
            chat.cancel();
            frame.escape_closed_chat = true;
        } else if (!order_menu.container || order_menu.container->is_hidden()) {
            if (run_tactical_trigger(kTriggerEscapeKey))
                frame.continuing = false;
        }
    }
    if (values.question_answer >= 0) {
        core::game_context().script.set_trigger_param(0, values.question_answer);
        // Cleared before the triggers run, so an answer or question they bring about is not wiped
        // afterwards, and the old one is not delivered twice.
        values.question_answer = -1;
        m.run_template_triggers(kTriggerQuestionAnswered);
    }
    if (view.target_kind == kTargetLeaveArea && !tactical_text_input_focused() &&
        input::is_game_key_pressed(kTacticalGameKeyUse))
        handle_leave_area_target();
}

// First half of the change of map: ends the round, freezes time and sets the wait.
// start_next_round does the second half when the wait is over.
void TacticalWindow::end_multiplayer_round()
{
    mission::Mission& m = *mission::mission();
    TacticalValues& values = tactical_values();
    TacticalNetwork& network = tactical_network();
    // The freeze flag doubles as the "already done" mark: the end request may stay set during the
    // wait without ending the round again.
    if (!network.mission_end_requested() || values.round_end_freeze || !m.multiplayer_mission)
        return;
    values.round_end_freeze = true;
    campaign::game_flow().end_mission(false);
    if (core::game_context().is_client()) {
        // The timer reads below zero until the wait is over, and start_next_round starts nothing
        // before it is above zero. Client and server have waits of their own.
        values.next_map_timer.reset_delayed(kClientNextMapSeconds);
        (void)script::run_engine_script(script::kHookGameSetMultiplayerMissionEnd, 0, 0);
    } else {
        values.next_map_timer.reset_delayed(kServerNextMapSeconds);
        network.roll_random_value();
        network.broadcast_start_map();
    }
    // The presentations are only run down to zero here, not taken out of the list;
    // update_presentations follows later in the same frame.
    for (std::unique_ptr<ui::Presentation>& presentation : running_presentations)
        presentation->duration = 0.0f;
    m.run_template_triggers(kTriggerRoundEnded);
}

}  // namespace zyn::windows
