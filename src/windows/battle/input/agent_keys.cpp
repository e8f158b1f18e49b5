// The player's agent's keys: walking, jumping, riding, movement, the use
// key on the action target, attack and defence by direction, and the
// weapon keys. Held movement and combat go into the input word, one-frame
// commands into the command word.

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "input/game_keys.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission.h"
#include "windows/battle/input/battle_game_keys.h"
#include "windows/battle/input/command_word_bits.h"
#include "windows/battle/input/player_input.h"
#include "windows/battle/tactical_network.h"

namespace zyn::windows {

namespace {

[[nodiscard]] bool key_pressed(int32_t key) { return input::is_game_key_pressed(key); }
[[nodiscard]] bool key_held(int32_t key) { return input::is_game_key_down(key); }

// One of two opposite keys held alone.
[[nodiscard]] bool alone(int32_t key, int32_t opposite) { return key_held(key) && !key_held(opposite); }

// The work splits by has_mount: a mounted agent gets faster, slower, turn, dismount and rear, then
// the method returns, so the walking directions, mounting, the forward-press timers and the kick
// are reached only on foot. Walk and jump come before the split and serve both.
void read_movement(mission::Mission& mission, mission::Agent& agent, BattleViewState& view)
{
    using namespace mission;
    BattleInputGlobals& globals = battle_input_globals();
    if (key_pressed(kKeyWalkToggle))
        globals.walk_toggle = !globals.walk_toggle;
    // The comparison works as an exclusive or: with the toggle off the held key walks, with the
    // toggle on it suspends walking until released. In multiplayer the bit also needs the setting,
    // though the toggle itself flips regardless.
    if (key_held(kKeyWalk) != globals.walk_toggle &&
        (!mission.multiplayer_mission || config::settings::battle.bMultiplayerWalkEnabled))
        agent.action_controls |= kInputWalk;
    // For a rider it is the mount's cooldown timer that decides, since the mount does the jumping.
    // A press while the elapsed time is still negative is dropped, not kept for later.
    const Agent& jumper = agent.has_mount() ? agent.get_mount() : agent;
    if (key_pressed(kKeyJump) && jumper.state_timers[kTimerKickCooldown].get_elapsed_seconds() >= 0.0f)
        agent.movement_controls |= kCommandJump;
    if (agent.has_mount()) {
        // This bit looks at the forward key alone, so it is set even when backward is held too,
        // whereas faster and slower below cancel each other out.
        if (key_held(kKeyMoveForward))
            agent.movement_controls |= kCommandStep;
        if (alone(kKeyMoveForward, kKeyMoveBackward))
            agent.action_controls |= kInputFaster;
        if (alone(kKeyMoveBackward, kKeyMoveForward))
            agent.action_controls |= kInputSlower;
        if (alone(kKeyMoveRight, kKeyMoveLeft))
            agent.action_controls |= kInputTurnRight;
        if (alone(kKeyMoveLeft, kKeyMoveRight))
            agent.action_controls |= kInputTurnLeft;
        // The dismount key works whatever the view aims at; the use key dismounts only with the
        // setting on and the dismount target under the view.
        if (key_pressed(kKeyDismount) || (key_pressed(kKeyUse) && config::settings::battle.bDismountHorseOnUse &&
                                          view.target_kind == kTargetDismount))
            agent.movement_controls |= kCommandDismount;
        if (key_pressed(kKeyRearHorse))
            agent.movement_controls |= kCommandRear;
        return;
    }
    if (alone(kKeyMoveForward, kKeyMoveBackward))
        agent.action_controls |= kInputForward;
    if (alone(kKeyMoveBackward, kKeyMoveForward))
        agent.action_controls |= kInputBackward;
    if (alone(kKeyMoveRight, kKeyMoveLeft))
        agent.action_controls |= kInputRight;
    if (alone(kKeyMoveLeft, kKeyMoveRight))
        agent.action_controls |= kInputLeft;
    if (key_pressed(kKeyUse) && view.target_kind == kTargetHorse && view.target_usable) {
        // The mount command takes the horse the agent's player aims at.
        agent.movement_controls |= kCommandMount;
        agent.ai.combat_target = view.target_id;
    }
    if (key_pressed(kKeyMoveForward)) {
        // Saving the old timer before the reset leaves the pair timing the last two forward
        // presses. In the opposite order the earlier press would be lost.
        view.previous_forward_press_timer = view.forward_press_timer;
        view.forward_press_timer.reset();
    }
    if (key_pressed(kKeyKick) && agent.can_kick())
        agent.movement_controls |= kCommandKick;
}

// A use lasts as long as the key is held: the release ends it, each held frame on a usable prop
// sets the input bit, and only the first such frame starts the use.
void read_prop_use(mission::Mission& mission, mission::Agent& agent, const BattleViewState& view)
{
    // The target is not tested here, so letting go ends the use even after the view has left the
    // prop. A progress of -1 is the value for no running use.
    if (input::is_game_key_released(kKeyUse) && (mission.prop_use_requested || agent.used_prop >= 0)) {
        mission.prop_use_requested = false;
        agent.set_used_scene_prop(-1);
        mission.prop_use_progress = -1.0f;
    }
    if (!key_held(kKeyUse) || view.target_kind != kTargetUsableProp || !view.target_usable)
        return;
    agent.action_controls |= mission::kInputUseProp;
    // The bit above is repeated every held frame, but a request already made or a prop already in
    // use stops a second start. Looking away and back during one hold therefore does not ask
    // again.
    if (mission.prop_use_requested || agent.used_prop >= 0)
        return;
    mission.prop_use_requested = true;
    // A client's request travels to the server; elsewhere the use starts now.
    if (core::game_context().is_client())
        tactical_network().send_use_prop(view.target_id);
    else
        mission.start_using_scene_prop(agent.id(), view.target_id, false);
}

// At most one weapon action happens per call, and the slot keys win over the cycling and sheathing
// keys.
void read_weapon_keys(mission::Agent& agent)
{
    for (int32_t slot = 0; slot < kEquipWeaponKeyCount; ++slot) {
        // The slot keys must stay consecutive: slots 0 to 3 are game keys 10 to 13.
        if (key_pressed(kKeyEquipWeapon1 + slot)) {
            agent.wield_item_slot(slot);
            return;
        }
    }
    if (key_pressed(kKeyEquipPrimaryWeapon)) {
        agent.cycle_weapon(0);
    } else if (key_pressed(kKeyEquipSecondaryWeapon)) {
        agent.cycle_weapon(1);
    } else if (key_pressed(kKeySheathPrimaryWeapon) && !agent.get_wielded_item(0).is_empty()) {
        agent.reset_weapon_mesh_state();
        agent.movement_controls |= kCommandSheathWeapon;
        // The slot is set to -1 before the refresh, so that the refresh works from the emptied
        // slot. The secondary branch keeps the same order.
        agent.set_wielded_slot(0, -1);
        agent.refresh_wielded_items();
    } else if (key_pressed(kKeySheathSecondaryWeapon) && !agent.get_wielded_item(1).is_empty()) {
        agent.movement_controls |= kCommandSheathShield;
        agent.set_wielded_slot(1, -1);
        agent.refresh_wielded_items();
    }
}

}  // namespace

// Bits are only added to the agent's two control words here, so whatever is already set in them
// stays set. The view's target fields must be up to date before the call, because dismounting,
// mounting and prop use depend on them.
void read_agent_keys(mission::Mission& mission, mission::Agent& agent, BattleViewState& view, bool shows_cursor)
{
    read_movement(mission, agent, view);
    // A shown cursor holds back only attack and defence; movement, prop use and the weapon keys
    // still work.
    if (!shows_cursor) {
        if (key_held(kKeyAttack))
            agent.action_controls |= mission::attack_direction_to_bit(agent.choose_attack_direction());
        if (key_held(kKeyDefend))
            agent.action_controls |= agent.choose_defend_bit(agent.get_defend_control());
    }
    read_prop_use(mission, agent, view);
    read_weapon_keys(agent);
    if (key_pressed(kKeyToggleWeaponMode))
        agent.movement_controls |= kCommandToggleItemMode;
    if (key_pressed(kKeyCrouch) && config::settings::battle.bCanCrouch)
        agent.movement_controls |= mission::kCommandToggleCrouch;
}

}  // namespace zyn::windows
