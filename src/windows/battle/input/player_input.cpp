// The battle's player input: the look, camera and zoom first, then either
// the spectator keys or the player's agent, whose look and control words
// follow the keys held this frame.

#include "windows/battle/input/player_input.h"

#include <cmath>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/math/rotation.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "ui/manager/ui_manager.h"
#include "windows/battle/camera/battle_camera.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/input/command_word_bits.h"
#include "windows/battle/input/look_control.h"

namespace zyn::windows {

namespace {

constexpr float kSceneZoomScale = 8.0f;
// The look speed is multiplied by this while attack_just_started holds, so a speed of 2.0 drops to
// 0.2.
constexpr float kAttackStartDamping = 0.1f;
constexpr float kAttackStartSeconds = 0.15f;
constexpr int32_t kFirstDefendAction = 310;
constexpr int32_t kLastDefendAction = 379;
constexpr int32_t kOneHandedItem = 2;
constexpr int32_t kPolearmItem = 4;
constexpr int32_t kLeftMouseButton = input::InputState::kFirstMouseButtonCode;

[[nodiscard]] bool pressed(int32_t key) { return input::is_game_key_pressed(key); }
[[nodiscard]] bool held(int32_t key) { return input::is_game_key_down(key); }

// The network modes in which a frame's turn is limited.
[[nodiscard]] bool limits_look_speed(core::NetworkMode mode)
{
    return mode == core::NetworkMode::client || mode == core::NetworkMode::hosted_server ||
           mode == core::NetworkMode::campaign_client;
}

// An attack that has just started turns the view slower, so that the
// mouse movement that chose its direction does not also swing the camera.
[[nodiscard]] bool attack_just_started(const mission::Mission& mission, const mission::Agent& agent)
{
    const script::ItemKind* weapon = agent.get_wielded_item(0).find_kind();
    const bool no_shield = agent.get_wielded_item(1).find_kind() == nullptr;
    // An empty hand passes this test. A wielded item passes only with a type from 2 to 4, so other
    // items keep the full look speed.
    if (weapon && (weapon->get_type() < kOneHandedItem || weapon->get_type() > kPolearmItem))
        return false;
    const int32_t upper = agent.channels[mission::kUpperChannel].action;
    const bool attacking = agent.attack.attack_phase == mission::kAttackReadying && agent.get_attack_control() != 0 &&
                           upper == agent.melee.current_attack.ready;
    // Single player also needs a non-zero attack control before a block counts; a multiplayer
    // mission does not. An item in the second slot rules out the block, but not the attack.
    const bool blocking = no_shield && upper >= kFirstDefendAction && upper <= kLastDefendAction &&
                          (agent.get_attack_control() != 0 || mission.multiplayer_mission);
    return (attacking || blocking) && agent.melee.direction_change_stamp.get_elapsed_seconds() < kAttackStartSeconds;
}

void read_look(mission::Mission& mission, BattleViewState& view, const BattleInputFrame& frame, float dt)
{
    const input::InputState& keys = input::input_state();
    MouseLook mouse;
    mouse.speed = look_speed(config::settings::input.fMouseSensitivity);
    if (!frame.edit_mode && !frame.shows_cursor && mission.is_live_agent(mission.player_agent) &&
        mission.get_player_agent().is_alive() && attack_just_started(mission, mission.get_player_agent()))
        mouse.speed *= kAttackStartDamping;
    float dx = 0.0f;
    float dy = 0.0f;
    // Mouse movement drives the look in edit mode even with the cursor shown. Otherwise a shown
    // cursor hands over to edge_scroll, which fills dx and dy from the cursor's position.
    if (frame.edit_mode || !frame.shows_cursor) {
        dx = static_cast<float>(keys.mouse_dx);
        dy = static_cast<float>(keys.mouse_dy);
    } else {
        edge_scroll(frame.cursor_x, frame.cursor_y, dt, dx, dy);
    }
    // Velocity from earlier frames is scaled before turn_look gets this frame's movement. This
    // sits outside the test below, so it goes on in edit mode while the button is up.
    view.look_velocity.x *= look_velocity_kept(dt);
    view.look_velocity.y *= look_velocity_kept(dt);
    if (!frame.edit_mode || keys.is_key_down(kLeftMouseButton)) {
        mouse.invert_x = config::settings::input.bInvertMouseX;
        mouse.invert_y = config::settings::input.bInvertMouseY;
        mouse.clamp_speed = limits_look_speed(core::game_context().network_mode);
        turn_look(view, dx, dy, mouse, dt);
    }
    clamp_look_pitch(view);
}

void read_camera_and_zoom(mission::Mission& mission, BattleViewState& view, const BattleInputFrame& frame, float dt)
{
    BattleInputGlobals& globals = battle_input_globals();
    globals.camera_distance_setting = step_camera_distance(globals.camera_distance_setting, held(kKeyCameraCloser),
                                                           held(kKeyCameraFarther),
                                                           config::settings::battle.bCanAdjustCameraDistance, dt);
    if (config::settings::battle.bDisableZoom) {
        view.zoom = step_forced_zoom(view.zoom, frame.forced_zoom, dt);
    } else {
        const bool may_zoom = frame.edit_mode ||
                              (mission.is_live_agent(mission.player_agent) && mission.get_player_agent().is_alive());
        // When zooming is not allowed the step still runs as if the key were up, so a player who
        // dies with the key held counts as having let go.
        view.zoom = step_zoom(view.zoom, held(kKeyZoom) && may_zoom, dt);
    }
    // Computed after the zoom has stepped, so both belong to the same frame: a zoom of 0.5 gives
    // 4.0. The action target takes a magnitude of 0.001 or more as zoomed in.
    view.scene_zoom = kSceneZoomScale * view.zoom;
    const float base = mission.first_person_view ? first_person_field_of_view(mission)
                                                 : config::settings::battle.fThirdPersonFieldOfView;
    view.field_of_view = zoomed_field_of_view(base, view.zoom);
}

void read_spectator_keys(const mission::Mission& mission, BattleViewState& view, const BattleInputFrame& frame)
{
    // From the free camera the direction is ignored and the first target is taken; only a view in
    // another mode steps forward or back.
    auto cycle = [&](int32_t direction) {
        if (view.spectator_mode == kSpectatorFreeCamera) {
            view.spectator_mode = kSpectatorFollowAgent;
            view.spectator_choice = first_spectator_target(mission, view, frame.spectator);
        } else {
            view.spectator_choice = next_spectator_target(mission, view, frame.spectator, direction);
        }
    };
    // One chain handles the keys, so a frame makes at most one change: next beats previous, and
    // both beat the switch to the free camera.
    if (pressed(kKeyAttack) || pressed(kKeyEquipPrimaryWeapon) || pressed(kKeyToggleCamera)) {
        cycle(1);
    } else if (pressed(kKeyDefend) || pressed(kKeyEquipSecondaryWeapon)) {
        cycle(-1);
    } else if ((pressed(kKeySpectatorForward) || pressed(kKeySpectatorBackward) || pressed(kKeySpectatorLeft) ||
                pressed(kKeySpectatorRight)) &&
               view.spectator_mode != kSpectatorFreeCamera && free_spectator_camera_allowed(frame.spectator)) {
        view.spectator_mode = kSpectatorFreeCamera;
        view.spectated_agent = -1;
    }
}

// The agent looks where the view looks, unless free look turns only the camera.
void aim_agent(mission::Agent& agent, BattleViewState& view)
{
    // The free look key has just been let go. The saved angles must come back before the rotation
    // below is built, so that the agent keeps its old heading.
    if (view.free_look_active && !held(kKeyFreeLook)) {
        view.free_look_active = false;
        view.look_yaw = view.saved_look_yaw;
        view.look_pitch = view.saved_look_pitch;
    }
    core::Rotation look;
    // Yaw first, pitch second: rotations do not commute, so swapping them would aim elsewhere
    // whenever both are non-zero.
    look.rotate_z(view.look_yaw);
    look.rotate_x(view.look_pitch);
    // Leaving here keeps the agent's look and the saved angles as they were on the last ordinary
    // frame, which is what the release above goes back to.
    if (held(kKeyFreeLook)) {
        view.free_look_active = true;
        return;
    }
    agent.look.set_vector(look.f);
    view.saved_look_yaw = view.look_yaw;
    view.saved_look_pitch = view.look_pitch;
}

// Returns false when the rest of the agent's keys wait for another frame.
bool read_player_agent(mission::Mission& mission, BattleViewState& view, const BattleInputFrame& frame)
{
    if (!mission.is_live_agent(mission.player_agent))
        return false;
    mission::Agent& agent = mission.get_player_agent();
    BattleInputGlobals& globals = battle_input_globals();
    // The flag is used up once and only with a live agent, so an earlier request waits. It is
    // handled before the timer test, so the view takes the agent's heading even if the round has
    // not begun.
    if (globals.reset_look) {
        globals.reset_look = false;
        agent.look.set_yaw(agent.facing_yaw);
        view.look_yaw = agent.facing_yaw;
        view.look_pitch = 0.0f;
    }
    // A negative reading means the round's start still lies ahead; until then neither aim_agent
    // nor the key readers run.
    if (!agent.entity || mission.round_timer.get_elapsed_seconds() < 0.0f)
        return false;
    aim_agent(agent, view);
    if (agent.is_alive()) {
        // The words start from zero each frame because bits are ORed in below; otherwise the
        // keep-divisions bit would stay set after Shift is let go.
        agent.movement_controls = 0;
        agent.action_controls = 0;
        const input::InputState& keys = input::input_state();
        // Either Ctrl key holds back the order keys, the division keys and the Shift bit, but not
        // read_agent_keys after the block.
        if (!keys.is_key_down(kRawLeftCtrl) && !keys.is_key_down(kRawRightCtrl)) {
            read_order_keys(mission, view, agent.movement_controls);
            read_division_keys(mission, view, agent.movement_controls);
            if (keys.is_key_down(kRawLeftShift) || keys.is_key_down(kRawRightShift))
                agent.movement_controls |= kCommandKeepDivisions;
        }
        read_agent_keys(mission, agent, view, frame.shows_cursor);
    }
    if (pressed(kKeyToggleCamera)) {
        mission.first_person_view = !mission.first_person_view;
        mission.refresh_player_armour_meshes();
    }
    // Only the low byte is replaced: 0x1234 becomes 0x1201 in first person and 0x1200 in third.
    agent.control_extra = (agent.control_extra & ~0xFFu) | (mission.first_person_view ? 1u : 0u);
    return true;
}

}  // namespace

BattleInputGlobals& battle_input_globals()
{
    static BattleInputGlobals globals;
    return globals;
}

void handle_player_input(mission::Mission& mission, BattleViewState& view, const BattleInputFrame& frame,
                         const BattleInputHooks& hooks, float dt)
{
    input::InputState& keys = input::input_state();
    // The wheel scrolls a presentation that takes input and does not also switch weapons.
    if (frame.presentation_takes_input && keys.mouse_dz != 0) {
        // With the previous state equal to the current one, a press test finds no change, while
        // the held state stays as it is.
        keys.previous_keys[input::InputState::kWheelUpCode] = keys.keys[input::InputState::kWheelUpCode];
        keys.previous_keys[input::InputState::kWheelDownCode] = keys.keys[input::InputState::kWheelDownCode];
    }
    // The hook is tested because calling an empty std::function throws. This runs before the chat
    // and text tests, so neither holds it back.
    if (config::settings::general.bCheatMode && !mission.multiplayer_mission && hooks.debug_keys)
        hooks.debug_keys();
    const bool hid_presses = keys.consume_omitted_keys();
    // The lambda is called on the spot: its early returns leave only the lambda, so the restore
    // after it is still reached from each of them.
    [&] {
        if (frame.chat_input_mode != 0) {
            if (hooks.chat_line)
                hooks.chat_line();
            return;
        }
        if (frame.text_entry)
            return;
        if (!frame.shows_cursor && hooks.chat_keys)
            hooks.chat_keys();
        ui::UiManager& ui = ui::ui_manager();
        if (pressed(kKeyHideUi))
            ui.hide_overlays = !ui.hide_overlays;
        if (pressed(kKeyHideTooltips))
            ui.hide_tooltip = !ui.hide_tooltip;
        read_look(mission, view, frame, dt);
        read_camera_and_zoom(mission, view, frame, dt);
        if (frame.edit_mode)
            return;
        if (view.spectator_mode != kSpectatingOwnAgent) {
            if (!frame.presentation_takes_input)
                read_spectator_keys(mission, view, frame);
            return;
        }
        // Comes after read_look because aim_agent copies this frame's yaw and pitch to the agent;
        // any earlier and the agent would aim one frame behind.
        read_player_agent(mission, view, frame);
    }();
    if (hid_presses)
        keys.restore_previous_keys();
}

}  // namespace zyn::windows
