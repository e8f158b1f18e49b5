// The agent's frame step: the order in which an agent's own steps run each
// mission frame, and the few small states the step keeps itself (the
// visual offset's spring-back, the turn offsets' decay, the end of prop
// use, the item-mode toggle, a client's velocity estimate).

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/agent/motion/platform_carry.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/agent_weapon_frame.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "scene/entities/entity.h"
#include "script/items/item_kind.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::mission {

namespace {

constexpr float kRemoveCorpseAfter = 30.0f;
constexpr float kOffsetResetLength = 5.0f;
constexpr float kHorseSpringRate = 5.0f;
constexpr float kHumanSpringRate = 3.0f;
constexpr float kTurnOffsetDecay = 10.0f;
constexpr float kTurnSmoothingRate = 20.0f;
constexpr float kEstimateMinimumStep = 0.0001f;
constexpr float kEstimateVelocityLimit = 500.0f;
constexpr float kEstimateRate = 10.0f;
constexpr float kKickFrom = 0.5f;
constexpr float kKickUntil = 0.7f;
constexpr int32_t kKickAction = 24;
constexpr uint32_t kCommandToggleItemMode = 0x800;
// The movement commands a rider hands down to its horse; the others stay with the rider.
constexpr uint32_t kRiderControlsToMount = kCommandRear | kCommandStep | kCommandJump;
constexpr int32_t kSwitchClearPriority = 12;
constexpr uint64_t kItemFlagCouchable = 1ull << 31;
constexpr uint64_t kItemFlagHeldLikePole = 1ull << 45;
constexpr uint64_t kCarryPositionMask = 0xFull << 28;
constexpr uint64_t kCarryPositionBack = 0xAull << 28;
constexpr uint64_t kCarryHighMask = 0x7ull << 32;
constexpr int32_t kSwitchToPoleBack = 494;
constexpr int32_t kSwitchToPole = 464;
constexpr int32_t kSwitchFromPoleBack = 495;
constexpr int32_t kSwitchFromPole = 465;
constexpr float kCouchReadiness = 0.95f;
constexpr float kCouchSpeed = 6.5f;
constexpr int32_t kPropUsedTrigger = -44;  // the scene prop kind's trigger when a use completes

bool carried_on_back(const script::ItemKind& kind)
{
    // Bits 28 to 31 must equal 0xA and bits 32 to 34 must all be clear. Testing the low field
    // alone would also accept kinds that have 0xA there and a high bit set.
    return (kind.capabilities & kCarryPositionMask) == kCarryPositionBack && (kind.capabilities & kCarryHighMask) == 0;
}

// The ground the agent stands on moves with a physics-active entity.
const scene::Entity* moving_ground(const Agent& agent)
{
    // Null stands both for no ground face and for ground that does not move, so callers need a
    // single test.
    const scene::Entity* entity = agent.ground_face ? find_face_entity(agent.ground_face) : nullptr;
    return entity && entity->physics_active ? entity : nullptr;
}

}  // namespace

void Agent::spring_back_visual_offset(float dt)
{
    // An offset longer than 5 is dropped at once instead of being glided back over a visible
    // distance.
    const float length = std::sqrt(visual_offset.x * visual_offset.x + visual_offset.y * visual_offset.y +
                                   visual_offset.z * visual_offset.z);
    if (length > kOffsetResetLength) {
        visual_offset = core::Vec4{};
        visual_offset_decay = 0.0f;
    } else if (length > 0.0f) {
        const bool horse = kind == kAgentHorse;
        const float rate = horse ? kHorseSpringRate : kHumanSpringRate;
        // visual_offset_decay is the distance removed last frame, so the return speeds up until
        // the cap limits it. For a human with dt 0.02, length 2 and no earlier decay, x is 0.06 /
        // 2 = 0.03 and 0.06 is removed; next frame 0.12 / 1.94 exceeds the cap, so x is 0.06. The
        // branch guarantees a length above zero for the division.
        const float x = std::min((rate * dt + visual_offset_decay) / length, horse ? dt : kHumanSpringRate * dt);
        visual_offset.x *= 1.0f - x;
        visual_offset.y *= 1.0f - x;
        visual_offset.z *= 1.0f - x;
        visual_offset_decay = length * x;
    }
    if (grounded) {
        // On a moving platform the height offset is dropped, unless platform_hold is still
        // counting down in update.
        if (moving_ground(*this) && dt > 0.0f && platform_hold <= 0)
            visual_offset.z = 0.0f;
        // On the ground the height offset may not exceed the horizontal one, and it keeps its
        // sign: (0.3, 0.4, -0.9) becomes (0.3, 0.4, -0.5). Without a horizontal offset it becomes
        // zero.
        const float flat = visual_offset.x * visual_offset.x + visual_offset.y * visual_offset.y;
        if (visual_offset.z * visual_offset.z > flat)
            visual_offset.z = std::copysign(std::sqrt(flat), visual_offset.z);
    }
}

void Agent::decay_turn_offsets(float dt)
{
    // A step of 0.02 s keeps 0.8 of each offset. From 0.1 s on the clamp gives zero, where the
    // bare formula would flip the sign.
    const float keep = std::max(0.0f, 1.0f - kTurnOffsetDecay * dt);
    for (float& offset : turn_offsets)
        offset *= keep;
}

void Agent::estimate_velocity(float dt)
{
    // Guards the division by dt below.
    if (dt <= kEstimateMinimumStep)
        return;
    // Measures the position as shown, offset included, so a position correction that the visual
    // offset cancels does not count as speed.
    const core::Vec3 shown{position.x + visual_offset.x, position.y + visual_offset.y, position.z + visual_offset.z};
    core::Vec3 delta{shown.x - last_position[0], shown.y - last_position[1], shown.z - last_position[2]};
    // A platform's own movement is no part of the agent's: take out where
    // the platform carried the point the agent stood on.
    if (const scene::Entity* platform = moving_ground(*this)) {
        const core::Vec3 before{last_position[0], last_position[1], last_position[2]};
        // carry_with_entity gives where the old point went with the platform, so the difference is
        // the platform's share. If the agent moved 0.15 and the platform carried it 0.1, 0.05
        // remains.
        delta = delta - (carry_with_entity(*platform, before) - before);
    }
    const core::Vec3 v{delta.x / dt, delta.y / dt, delta.z / dt};
    if (std::fabs(v.x + v.y + v.z) < kEstimateVelocityLimit) {
        // At 0.02 s the new sample weighs 0.2; from 0.1 s on it replaces the estimate. A sample
        // over the limit is left out, yet last_position still moves on, so one sudden jump spoils
        // no later sample.
        const float a = std::min(kEstimateRate * dt, 1.0f);
        estimated_velocity = {estimated_velocity[0] * (1.0f - a) + v.x * a,
                              estimated_velocity[1] * (1.0f - a) + v.y * a,
                              estimated_velocity[2] * (1.0f - a) + v.z * a};
    }
    last_position = {shown.x, shown.y, shown.z};
}

void Agent::toggle_item_mode()
{
    // Needs a weapon in the first hand. The AI is not held back by the cooldown.
    if (wielded[0] < 0 || !(is_ai() || state_timers[kTimerItemModeToggle].get_elapsed_seconds() > 0.0f))
        return;
    // The cooldown starts before the remaining checks, so an attempt that ends in one of the early
    // returns below spends it too.
    const float cooldown = config::settings::battle.fToggleItemModeCooldown;
    if (cooldown > 0.0f)
        state_timers[kTimerItemModeToggle].reset_delayed(cooldown);
    const script::ItemSlot old_item = get_wielded_item(0);
    const script::ItemKind* old_kind = old_item.find_kind();
    if (!old_kind)
        return;
    // On horseback a couchable weapon toggles the couched lance and leaves its mode alone. In
    // single player with iLanceControl at 0 this branch is skipped and the mode switches as on
    // foot. Lifting the lance is always possible; couching it needs readiness, forward speed of
    // the horse and no attack under way.
    if (has_mount() && old_kind->has_flag(kItemFlagCouchable) &&
        (core::game_context().is_multiplayer() || config::settings::battle.iLanceControl != 0)) {
        if (couching_lance == 1)
            couching_lance = 0;
        else if (lance_readiness > kCouchReadiness && get_mount().local_speed[1] > kCouchSpeed &&
                 attack.attack_phase == 0)
            couching_lance = 1;
        return;
    }
    // A mode change during a release would swap the weapon kind in the middle of the blow or shot.
    const int32_t upper = channels[kUpperChannel].action;
    if (is_attack_release_action(upper) || is_ranged_release_action(upper))
        return;
    // The mode is kept per weapon slot and flips between 0 and 1. The old item was read before the
    // flip and the new one is read after it, so comparing the two kinds shows whether this weapon
    // has another mode at all.
    int32_t& mode = alternate_mode[static_cast<size_t>(wielded[0])];
    mode = 1 - mode;
    const script::ItemSlot new_item = get_wielded_item(0);
    const script::ItemKind* new_kind = new_item.find_kind();
    if (new_item.kind == old_item.kind || !new_kind)
        return;
    refresh_equipment();
    // Ends the attack phase begun with the old kind before the switch animation starts.
    attack.attack_phase = 0;
    set_action(kUpperChannel, -kSwitchClearPriority);
    // The new kind decides first: a pole plays the switch to a pole, otherwise leaving a pole
    // plays the switch from one. Both ask whether the new kind is carried on the back. Between two
    // kinds that are not poles, 465 plays.
    if (new_kind->has_flag(kItemFlagHeldLikePole))
        set_action(kUpperChannel, carried_on_back(*new_kind) ? kSwitchToPoleBack : kSwitchToPole);
    else if (old_kind->has_flag(kItemFlagHeldLikePole))
        set_action(kUpperChannel, carried_on_back(*new_kind) ? kSwitchFromPoleBack : kSwitchFromPole);
    else
        set_action(kUpperChannel, kSwitchFromPole);
}

void Agent::complete_prop_use()
{
    prop_use_timer.reset();
    core::ScriptRegisters& registers = core::script_registers();
    // The parameters must be set before the triggers run, since the scripts read the agent and the
    // prop from them.
    registers.set_trigger_param(0, index);
    registers.set_trigger_param(1, used_prop);
    Mission& m = *mission();
    // The prop may be gone by now. The use still ends below, only without triggers.
    if (m.is_live_mission_object(used_prop)) {
        const MissionObject& prop = m.get_mission_object(used_prop);
        if (prop.is_scene_prop() && prop.has_valid_prop_kind()) {
            script::SimpleTriggerList& triggers = prop.get_kind().triggers;
            for (int32_t i = 0; i < triggers.count(); ++i)
                triggers.get(i).run(kPropUsedTrigger);
        }
    }
    // Cleared after the triggers, so that used_prop still names the prop while they run.
    used_prop = -1;
    if (index == m.player_agent)
        m.prop_use_progress = -1.0f;
}

void Agent::replicate_look() const
{
    // A human sends its look as a yaw and the height of the direction; a horse needs only the yaw
    // it faces.
    MissionNetwork& network = mission_network();
    if (is_human()) {
        network.set_replicated_float(index, kReplicatedLookYaw, look.yaw);
        network.set_replicated_float(index, kReplicatedLookZ, look.direction.z);
    } else {
        network.set_replicated_float(index, kReplicatedHorseYaw, facing_yaw);
    }
}

// Runs one agent's frame in an order its steps rely on: the AI fills the controls before the
// combat, action and movement steps use them, and a server clears movement_controls only after
// those steps. dt is the frame time scaled by time_factor, so a factor of 0 freezes actions and
// movement while the grid cell, slope pitch and aim spread are still kept up.
void Agent::update(float frame_time)
{
    Mission& owner = *mission();
    const core::GameContext& context = core::game_context();
    const float dt = frame_time * time_factor;

    // The player's body writes its step time into this frame's record.
    if (owner.player_agent >= 0 && (owner.player_agent == id() || (kind == kAgentHorse && rider == owner.player_agent)))
        owner.set_player_step_time(dt);
    // A corpse is inert; a server removes it after a while.
    if (death_state == kDeathCorpse) {
        // The return follows at once, so nothing below touches an agent that was just removed.
        if (context.is_server() && state_timers[kTimerDeath].get_elapsed_seconds() > kRemoveCorpseAfter)
            remove_agent_from_mission(*this);
        return;
    }
    // Prop use.
    if (used_prop != -1 && ((action_controls & kInputUseProp) == 0 || !can_reach_scene_prop(used_prop)))
        set_used_scene_prop(-1);
    // Comes after the check for the held key and the reach, so a use given up this frame cannot
    // complete. Clients leave completion to the server.
    if (used_prop != -1 && !context.is_client() && prop_use_timer.get_elapsed_seconds() >= 0.0f)
        complete_prop_use();
    if (marker_dirty) {
        update_marker();
        marker_dirty = 0;
    }
    // The visual offset springs back and the turn offsets decay.
    spring_back_visual_offset(dt);
    decay_turn_offsets(dt);
    if (context.is_client())
        estimate_velocity(dt);
    if (dt > 0.0f && is_human())
        ask_for_weapon_frame(*this);
    update_animation_events();
    // The AI thinks for an agent nobody rides.
    if (!has_rider()) {
        // The AI waits until the round timer reaches zero; a negative time means the round has not
        // begun.
        if (is_ai() && !context.is_client() && owner.round_timer.get_elapsed_seconds() >= 0.0f) {
            think();
            apply_ai_controls();
        }
        if (has_mount()) {
            Agent& horse = get_mount();
            // A ridden horse skips this whole block in its own update, so its AI does not
            // overwrite what the rider puts here.
            horse.action_controls = action_controls;
            horse.movement_controls = movement_controls & kRiderControlsToMount;
        }
    }
    if (dt > 0.0f) {
        // A server settles bumps, pending hits and the lance.
        if (!context.is_client()) {
            // Bumps and hits are settled before update_action_state, so the action state already
            // runs with their outcome in this frame.
            interrupt_aim_after_bump();
            apply_pending_hit();
            if (has_mount())
                update_lance_readiness(dt);
            if (is_human())
                apply_wield_requests();
            // Follows the wield requests, so a toggle in the same frame acts on the weapon just
            // drawn.
            if ((movement_controls & kCommandToggleItemMode) != 0)
                toggle_item_mode();
        } else if (owner.player_agent == id() && has_mount()) {
            update_lance_readiness(dt);
        }
        // The step flags move on and the action state runs.
        step_flags[0] = step_flags[1];
        // Slot 0 now holds last frame's flags, and slot 1 starts empty for the steps that follow.
        step_flags[1] = 0;
        check_running_start();
        update_action_state(dt, false);
        // A rider twists towards the horse's turn.
        if (has_mount())
            (void)update_rider_twist(dt);
        else
            riding_values.horse_turn = 0.0f;
        // A human follows orders and kicks.
        if (is_human()) {
            // A client applies orders only to its own player.
            if (!context.is_client() || owner.player_agent == id())
                apply_order_commands();
            // The kick lands in a window of its animation, from 0.5 up to but not including 0.7 of
            // the progress. The window can last several frames, and kick_request must be set in
            // each frame that calls kick().
            const ActionChannel& lower = channels[kLowerChannel];
            if (!has_mount() && !context.is_client() && lower.action == kKickAction && melee.kick_request != 0 &&
                lower.progress >= kKickFrom && lower.progress < kKickUntil)
                kick();
        }
        // The smoothed turn and the weapon use.
        const float f = std::min(kTurnSmoothingRate * dt, 1.0f);
        // The new turn is added in full and only the old value fades, so this is a decaying sum
        // and not an average. At dt 0.02, 0.6 of the old value stays, and a steady turn of 1
        // settles at 1 / 0.4 = 2.5.
        smoothed_turn = update_turning(dt) + (1.0f - f) * smoothed_turn;
        update_weapon_use(dt);
        // Cleared only after update_weapon_use, so a release request lasts until one step with
        // time in it has passed.
        release_requested = 0;
        if (context.is_client())
            choose_client_movement_action();
        // An agent on foot that is not placed freely moves.
        if (!has_mount() && free_placement == 0)
            update_movement(dt, false);
    }
    // A live agent keeps its cell in the agent grid.
    if (is_alive()) {
        // Done after the movement, so the searches find the agent in the cell of its new position.
        // An agent without a cell yet is added. A dead one keeps its last cell while it is still
        // physical and then leaves the grid.
        if (grid_cell.node)
            owner.agent_grid.update_agent(this, position, grid_cell);
        else
            grid_cell = owner.agent_grid.add(this, position);
    } else if (grid_cell.node && !is_physical()) {
        owner.agent_grid.remove(grid_cell);
    }
    // A server has used this frame's movement controls.
    if (context.is_server())
        movement_controls = 0;
    // The slope pitch and the aim spread.
    update_slope_pitch(dt);
    update_aim_spread();
    last_step_time = dt;
    if (context.is_server())
        replicate_look();
    // The platform hold counts down.
    if (platform_hold > 0)
        --platform_hold;
}

}  // namespace zyn::mission
