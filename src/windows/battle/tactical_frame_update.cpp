// The tactical window's frame: the prop-use bar, the multiplayer texts, the
// mission's time step, the order menu, Mission::update and the HUD's parts,
// the screen tint, the messages and the edit-mode key; then the keys and
// the end of the mission (tactical_frame_keys.cpp, tactical_mission_end.cpp).

#include <cmath>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/math/color.h"
#include "core/text/language_table.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "mission/objects/mission_object.h"
#include "script/records/scene_prop_kind.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/window_stack.h"
#include "windows/multiplayer/client_join_flow.h"
#include "windows/battle/tactical_frame.h"
#include "windows/battle/tactical_network.h"
#include "windows/battle/tactical_values.h"

namespace zyn::windows {

namespace {

constexpr float kTacticalSlowMotionFactor = 0.2f;
// Controls are wiped until 0.3 s before the start, so a key held in that last moment already
// counts.
constexpr float kTacticalClearControlsBefore = -0.3f;  // seconds before a round starts
// With the mask this picks bits 28 to 35 of the prop kind's 64-bit flags: flags of 0x50000000 give
// a use time of 5.
constexpr int32_t kTacticalPropUseTimeShift = 28;
constexpr uint64_t kTacticalPropUseTimeMask = 0xFF;
constexpr float kTacticalEditFocusRaise = 1.5f;

}  // namespace

bool tactical_text_input_focused() { return ui::ui_manager().text_input_active; }

bool tactical_control_held()
{
    const input::InputState& keys = input::input_state();
    return keys.is_key_down(kTacticalKeyLeftCtrl) || keys.is_key_down(kTacticalKeyRightCtrl);
}

// A negative mode or subject leaves the window's value from its last use in place, so a caller
// that depends on one must pass it.
void open_window_from_battle(ui::WindowId id, int32_t mode, int32_t subject)
{
    ui::WindowStack& stack = ui::window_stack();
    if (ui::GameWindow* window = stack.window(id)) {
        window->next_window = kTacticalReturnWindow;
        if (mode >= 0)
            window->mode = mode;
        if (subject >= 0)
            window->subject = subject;
    }
    stack.switch_to(id);
}

bool run_tactical_trigger(int32_t code)
{
    core::ScriptRegisters& registers = core::game_context().script;
    registers.trigger_result = 0;
    // Without a mission no trigger runs, and the cleared register makes the answer false.
    if (mission::Mission* m = mission::mission())
        m->run_template_triggers(code);
    return registers.trigger_result != 0;
}

// Follows a prop's use by a timer that counts up from below zero: while it is negative the use is
// under way and its share is worked out, above zero the use is complete. Also drops the
// destructible prop's health bar when its time is up.
void TacticalWindow::update_prop_use_progress()
{
    mission::Mission& m = *mission::mission();
    if (!m.is_live_agent(m.player_agent))
        return;
    const mission::Agent& player = m.get_agent(m.player_agent);
    if (player.used_prop >= 0 && m.is_live_mission_object(player.used_prop)) {
        const float q = m.prop_use_progress_timer.get_elapsed_seconds();
        if (q <= 0.0f) {
            const mission::MissionObject& object = m.get_mission_object(player.used_prop);
            // The agent's factor shortens the use: a time of 5 with factor 2 takes 2.5 s. A factor
            // of zero or less, or an object without a valid kind, gives 0, and then no progress is
            // written.
            const float factor = player.factors[mission::kFactorPropUseTime];
            const float use_time = object.is_scene_prop() && object.has_valid_prop_kind() && factor > 0.0f
                                       ? static_cast<float>((object.get_kind().flags >> kTacticalPropUseTimeShift) &
                                                            kTacticalPropUseTimeMask) /
                                             factor
                                       : 0.0f;
            // q is minus the time left: with 2.5 s in all and q at -1, the share is 1.5 / 2.5 =
            // 0.6. A timer still further back than the whole use time writes nothing, so the share
            // does not go negative.
            if (use_time > 0.0f && q > -use_time)
                m.prop_use_progress = (use_time + q) / use_time;
        } else {
            // The finished use is handed on as the prop's id in trigger_target_instance, and the
            // progress goes back to "none".
            tactical_values().trigger_target_instance = player.used_prop;
            m.prop_use_progress = -1.0f;
            m.prop_use_progress_timer.reset();
        }
    }
    TacticalValues& values = tactical_values();
    // update_target keeps pushing this timer back while the prop is in view, so it runs out only
    // when that stops.
    if (values.target_health_timer.get_elapsed_seconds() > 0.0f && values.target_health_fraction >= 0.0f)
        values.target_health_fraction = -1.0f;
}

// Keeps two pairs of text and shadow in step. The strings are built only when the number or the
// watched agent changes, while showing and hiding is settled each frame.
void TacticalWindow::update_multiplayer_texts()
{
    mission::Mission& m = *mission::mission();
    const float e = m.round_timer.get_elapsed_seconds();
    if (notification_text && notification_shadow) {
        if (e < 0.0f) {
            // Rounds the seconds left upwards: -2.3 gives 3 and -0.1 gives 1, so the text does not
            // show 0 before the round starts.
            const int32_t n = -static_cast<int32_t>(std::floor(e));
            if (n != shown_round_countdown) {
                shown_round_countdown = n;
                const core::EngineString text = core::EngineString::format(
                    core::localize(core::EngineString("ui_round_starts_in_value_seconds")).c_str(), n);
                notification_text->set_text(text);
                notification_shadow->set_text(text);
            }
            notification_text->show();
            notification_shadow->show();
        } else {
            notification_text->hide();
            notification_shadow->hide();
        }
    }
    if (!watching_text || !watching_shadow)
        return;
    const int32_t spectated_agent = view.spectated_agent;
    // The line is for watching somebody else: it stays hidden for the player's own agent, with the
    // free camera, and when the agent is no longer live.
    if (m.is_live_agent(spectated_agent) && spectated_agent != m.player_agent &&
        view.spectator_mode != kSpectatorFreeCamera) {
        if (spectated_agent != shown_watched_agent) {
            shown_watched_agent = spectated_agent;
            const core::EngineString text =
                core::EngineString::format(core::localize(core::EngineString("ui_watching_value")).c_str(),
                                           m.get_agent(spectated_agent).get_name().c_str());
            watching_text->set_text(text);
            watching_shadow->set_text(text);
        }
        watching_text->show();
        watching_shadow->show();
    } else {
        // Forgotten on hiding, so that going back to the same agent builds the text again.
        shown_watched_agent = -1;
        watching_text->hide();
        watching_shadow->hide();
    }
}

// Turns the real frame time into mission time. A pause wins over slow motion, and the cheat speed
// multiplies what is left: 0.02 s in slow motion at speed 2 gives 0.008 s, while a paused step
// stays 0.
float TacticalWindow::effective_time_step(float dt) const
{
    mission::Mission& m = *mission::mission();
    campaign::Game* game = campaign::game();
    bool paused = game && game->paused != 0;
    if (m.multiplayer_mission) {
        // In multiplayer the round-end freeze alone decides the pause. It is written back to the
        // game, so a pause set there by other means does not last beyond this call.
        paused = tactical_values().round_end_freeze;
        if (game)
            game->paused = paused ? 1 : 0;
    }
    if (paused)
        dt = 0.0f;
    else if (ui::battle_window_state().slow_motion)
        dt *= kTacticalSlowMotionFactor;
    if (!m.multiplayer_mission && config::settings::general.bCheatMode)
        dt *= m.get_time_speed();
    return dt;
}

// The camera goes first because the crosshair is placed relative to it. Only the camera gets the
// mission's step; the reticle fades by the application clock (see CrosshairFrame).
void TacticalWindow::update_hud(float dt)
{
    part(TacticalPartSlot::camera).update(*this, dt);
    part(TacticalPartSlot::crosshair).update(*this, 0.0f);
    part(TacticalPartSlot::status_panels).update(*this, 0.0f);
    part(TacticalPartSlot::progress_bars).update(*this, 0.0f);
    if (game_ui) {
        if (ui::ui_manager().hide_overlays)
            game_ui->hide();
        else
            game_ui->show();
    }
}

void TacticalWindow::update_gold()
{
    const mission::Mission& m = *mission::mission();
    TacticalNetwork& network = tactical_network();
    // Below zero the own peer is not known yet, so there is no gold to read. shown_gold stays
    // untouched on this way out, and the amount is still written once the texts exist.
    if (!m.multiplayer_mission || !config::settings::battle.bShowMultiplayerGold || network.own_peer_index() < 0 ||
        !gold_text || !gold_text_shadow)
        return;
    const int32_t gold = network.own_gold();
    if (gold == shown_gold)
        return;
    shown_gold = gold;
    const core::EngineString text = core::EngineString::format("%d", gold);
    gold_text->set_text(text);
    gold_text_shadow->set_text(text);
}

void TacticalWindow::update_screen_tint()
{
    if (!scene_view)
        return;
    scene_view->view->show_tint(mission::mission()->get_screen_tint_colour());
}

bool TacticalWindow::handle_edit_mode_key()
{
    if (!config::settings::general.bEditMode || core::game_context().is_client() || !tactical_control_held() ||
        !input::input_state().is_key_pressed(kTacticalKeyE))
        return true;
    TacticalValues& values = tactical_values();
    mission::Mission& m = *mission::mission();
    if (values.edit_mode) {
        // The status panels are brought back on leaving; the container may be null.
        if (ui::WidgetContainer* status = status_panels.status_container())
            status->show();
        // Leaving edit mode; the question about unsaved changes is the edit tools' own.
        values.edit_mode = false;
        return false;
    }
    if (m.is_live_agent(m.player_agent)) {
        // The edit camera starts 1.5 above the player's position, so a z of 2.0 becomes 3.5.
        // Without a live player it starts from where the view already is.
        const core::Vec4& p = m.get_agent(m.player_agent).position;
        view.camera_focus = core::Vec3(p.x, p.y, p.z + kTacticalEditFocusRaise);
    } else {
        view.camera_focus = camera.frame.origin.to_vec3();
    }
    m.first_person_view = false;
    values.edit_mode = true;
    // Each stay in edit mode starts with no changes noted.
    values.edit_changes = false;
    ui::ui_manager().set_cursor_visible(true);
    if (m.is_live_agent(m.player_agent))
        m.get_agent(m.player_agent).show_armour_meshes();
    return true;
}

// Runs one frame in a fixed order: time step, input, mission, HUD, then keys, windows and a
// possible end. Input comes before Mission::update so that the step uses this frame's controls,
// and the HUD after it so that it shows the new state. The later steps pass their decisions on
// through Frame.
void TacticalWindow::update(float seconds)
{
    mission::Mission* mission_now = mission::mission();
    if (!mission_now)
        return;
    mission::Mission& m = *mission_now;
    Frame frame;
    update_prop_use_progress();
    if (m.multiplayer_mission)
        update_multiplayer_texts();
    const float dt = effective_time_step(seconds);
    if (config::settings::general.bEditMode && !core::game_context().is_client() && tactical_control_held() &&
        input::input_state().is_key_pressed(kTacticalKeyR)) {
        open_window_from_battle(ui::WindowId::mission_debug);
        // Leaves before the mission is stepped, so mission time stands still on the frame that
        // opens the debug window.
        return;
    }
    part(TacticalPartSlot::player_input).update(*this, dt);
    part(TacticalPartSlot::order_menu).update(*this, 0.0f);
    // Has to stand between the input part and m.update: it wipes the controls just read before the
    // step can act on them. Clients leave this out.
    if (m.round_timer.get_elapsed_seconds() < kTacticalClearControlsBefore && !core::game_context().is_client())
        m.clear_agent_controls();
    m.in_conversation = false;
    m.update(dt, true);
    if (config::settings::general.bCheatMode)
        player_trace.update(m);
    if (m.is_live_agent(m.player_agent)) {
        const mission::Agent& player = m.get_agent(m.player_agent);
        core::game_context().update_mumble_link(player.position.to_vec3(), player.look.direction.to_vec3());
    }
    update_hud(dt);
    update_gold();
    update_screen_tint();
    ui::ui_manager().flush_queued_messages();
    if (!handle_edit_mode_key())
        return;
    TacticalValues& values = tactical_values();
    // In edit mode the mission and HUD above still run, but targets, battle keys, round changes
    // and the mission's end are left out.
    if (values.edit_mode)
        return;
    const ui::WindowStack& stack = ui::window_stack();
    // A client's battle is the server's: its own triggers do not end it
    // (the server's end reaches it), the end of the connection does.
    const bool client = core::game_context().is_client();
    // The end waits while the message window is on top, so a question such as the one about
    // leaving is not cut off. The empty test comes first, so is_on_top is asked only of a stack
    // that has windows.
    if (!client && m.is_end_time_reached() && (stack.ids().empty() || !stack.is_on_top(ui::WindowId::message)))
        frame.continuing = false;
    if (client && client_join_flow().take_connection_end())
        frame.continuing = false;
    // An answer of 1 ends the mission; 0 goes on and works out the AI mesh's face centres again.
    // Resetting to -1 below makes each answer act once.
    if (values.edit_answer == 1)
        frame.continuing = false;
    else if (values.edit_answer == 0)
        m.ai_mesh.update_face_centres();
    values.edit_answer = -1;

    // The order matters from here: the key handlers read the target, and what they put in the
    // frame is used by the window and end steps.
    update_target(frame);
    handle_action_keys(frame);
    handle_leave_keys(frame);
    end_multiplayer_round();
    handle_screen_requests(frame);
    update_presentations();
    // This may start a new mission, so m must not be used after it; the steps that follow fetch
    // mission::mission() again.
    start_next_round(frame);
    // Windows open only while the mission goes on. When it ends, end_mission alone picks what
    // comes next, and window keys pressed on that frame have no effect.
    if (frame.continuing) {
        (void)open_windows_from_battle(frame);
        return;
    }
    end_mission(frame);
}

}  // namespace zyn::windows
