// The per-frame weapon step of an agent: reads a player's combat input,
// keeps the weight of a raised block, stops weapon use while the body is
// busy (a heavy lower-body action, a kick, an upper-body action of
// priority 64), and hands the frame to the melee machine and the defence.

#include <algorithm>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/agent_weapon_frame.h"
#include "mission/agent/wielded_items.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/characters/agent_visual.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

namespace {

// Each frame, the upper and lower animation channels decide how much of the weapon step runs. When
// the body is busy, the attack and defence phases are cleared and the step ends; a non-human agent
// goes no further than the lance mesh; a human with a melee weapon or bare hands goes through
// blade frame, melee, trail and defence in that order. The blade frames live in the attack state,
// where this frame's becomes the previous one once its readers are done. Lance readiness is a
// separate meter from 0 to 1 that grants and withdraws couching through the melee state.
constexpr float kBlockWeightRate = 3.0f;  // per second
constexpr int32_t kHeavyLowerPriority = 32;
constexpr int32_t kStopUpperPriority = 64;
constexpr int32_t kClearUpperAt64 = -64;
constexpr int32_t kFirstKickAction = 20;
constexpr int32_t kLastKickAction = 24;
constexpr int32_t kLeftHandWeaponBone = 14;
constexpr int32_t kWeaponBone = 19;
constexpr int32_t kNoDirectionDefence = 5;
constexpr int32_t kAimInterruptedAction = 439;
constexpr float kLanceReadyRate = 0.15f;  // per second
constexpr float kLanceCouchable = 0.9f;
constexpr float kLanceCouchedDrop = 0.11f;  // at once, from above kLanceCouchable
constexpr float kLanceCouchedRate = 0.23f;  // per second below it
constexpr float kLanceSpent = 0.01f;
constexpr int32_t kCouchedActions[] = {132, 133};
constexpr int32_t kHorseJumpActions[] = {560, 561};
constexpr uint64_t kItemFlagShiftsWhenCouched = 0x40000000;
constexpr float kCouchShiftPerLength = 0.18f;  // of the lance's length, metres
constexpr float kMaxCouchShift = 0.5f;         // metres
constexpr float kFullCouchWeight = 0.1f;       // upper-body blend weight at which the shift is whole
constexpr float kAgentWeaponUseCentimetres = 100.0f;

bool is_kick_action(int32_t action) { return action >= kFirstKickAction && action <= kLastKickAction; }

// The bone the blade follows: a script's left-hand weapon flag has it follow the left hand.
int32_t blade_bone(const Agent& agent)
{
    return agent.script_values.head_bone_choice != 0 ? kLeftHandWeaponBone : kWeaponBone;
}

resources::SkeletonAnimator* wielder_skeleton(const Agent& agent)
{
    return agent.entity && agent.entity->animator ? agent.entity->animator->skeleton() : nullptr;
}

// The world frame of the weapon bone, when the agent has a posed skeleton:
// owed while the skeleton can give a copy of the pose, which is most frames.
void store_weapon_frame(const Agent& agent, AttackState& attack)
{
    resources::SkeletonAnimator* skeleton = wielder_skeleton(agent);
    const int32_t bone = blade_bone(agent);
    if (!skeleton || skeleton->bone_count() <= bone)
        return;
    // The entity needs no null check here: a skeleton was found only by going through it.
    const core::Position& frame = agent.entity->get_frame();
    // A refused owe leaves the attack state unchanged, so the frame is composed here from the
    // bone's frame and the agent's.
    if (!attack.owe_blade_frame(frame, *skeleton, bone))
        attack.set_blade_frame(frame.transform_to_global(skeleton->get_bone_frame(bone)));
}

}  // namespace

void ask_for_weapon_frame(const Agent& agent)
{
    const resources::SkeletonAnimator* skeleton = wielder_skeleton(agent);
    if (!skeleton)
        return;
    const script::ItemKind* weapon = wielded_kind(agent, 0);
    // The same weapon test and the same bone as the melee branch of update_weapon_use. If they
    // drift apart, the wrong records are fetched ahead, which costs time but changes no result.
    if (!weapon || is_melee_type(weapon->get_type()))
        skeleton->prefetch_chain_pose(blade_bone(agent));
}

void Agent::update_weapon_use(float dt)
{
    const core::GameContext& context = core::game_context();
    // A client reads input for its own player only; elsewhere every agent that is not AI has its
    // input read here.
    if (controller == kControllerLocalPlayer || (!is_ai() && !context.is_client()))
        read_combat_input();
    ActionChannel& upper = channels[kUpperChannel];
    const ActionChannel& lower = channels[kLowerChannel];
    // At 3 per second a block gains full weight in a third of a second and loses it as fast, so a
    // brief drop of the guard keeps part of the weight.
    if (is_defend_ready_action(upper.action))
        melee.block_weight = std::min(melee.block_weight + kBlockWeightRate * dt, 1.0f);
    else
        melee.block_weight = std::max(melee.block_weight - kBlockWeightRate * dt, 0.0f);
    const ActionPhase attack_phase = decode_attack_action(upper.action);
    const ActionPhase defend_phase = decode_defend_action(upper.action);
    const ActionTable& table = get_actions();
    // The range test on the action comes before the table lookup and guards it. Priority 32 itself
    // does not count as heavy.
    const bool lower_heavy = lower.priority() > kHeavyLowerPriority && lower.action >= 0 &&
                             lower.action < table.count() && (table.get(lower.action).flags & kActionBoneMask3) != 0;
    const bool kicking = is_kick_action(lower.action);
    const bool shield_wielded = wielded_kind(*this, 1) != nullptr;
    // A kick alone does not stop weapon use: it must meet a releasing attack (phase 1), a
    // directionless defence with an item in the shield hand, or a defence in direction 0.
    const bool stopped = lower_heavy || upper.priority() >= kStopUpperPriority ||
                         (kicking && (attack_phase.phase == 1 ||
                                      (shield_wielded && defend_phase.direction == kNoDirectionDefence) ||
                                      defend_phase.direction == 0));
    if (stopped) {
        attack.defend_phase = 0;
        reset_weapon_mesh_state();
        // An upper action of priority 64 or more plays on uncleared, though the attack still goes
        // idle below.
        if (upper.action != -1 && upper.priority() < kStopUpperPriority) {
            // During a kick, an action that decodes to attack phase 0 is kept: this return skips
            // both the clearing and the change to idle, so only the defence phase and the mesh
            // state have been reset.
            if (attack_phase.phase == 0 && kicking)
                return;
            set_action(kUpperChannel, kClearUpperAt64);
        }
        attack.attack_phase = kAttackIdle;
        return;
    }
    if (!is_human()) {
        update_couched_lance_mesh();
        return;
    }
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    if (!weapon || is_melee_type(weapon->get_type())) {
        // A reload's sound ends with the ranged weapon in the hand.
        stop_reload_sound();
        // Stored before the melee step and the trail, so that both find this frame's blade beside
        // the previous one.
        store_weapon_frame(*this, attack);
        if (!context.is_client())
            update_melee_attack(dt);
        else if (controller == kControllerLocalPlayer)
            predict_melee_attack_start();
        update_weapon_trail(dt);
        // Must follow the trail: done earlier, both frames would be equal and the trail's test for
        // a jumping blade would measure no movement.
        attack.keep_blade_frame_as_previous();
    } else {
        update_ranged_reload();
    }
    // Outside the weapon branches, so an agent holding a ranged weapon defends too.
    if (!context.is_client() || controller == kControllerLocalPlayer)
        update_defence();
    update_couched_lance_mesh();
}

void Agent::update_couched_lance_mesh()
{
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    const int32_t upper = channels[kUpperChannel].action;
    float shift = 0.0f;
    if (weapon && has_mount() && (upper == kCouchedActions[0] || upper == kCouchedActions[1]) &&
        (weapon->flags & kItemFlagShiftsWhenCouched) != 0) {
        // A length of 200 gives 2 m * 0.18 = 0.36 m, or 0.18 m at blend weight 0.05. Lengths above
        // about 277 reach the 0.5 m cap.
        const float length = static_cast<float>(weapon->weapon_length) / kAgentWeaponUseCentimetres;
        shift = std::min(length * kCouchShiftPerLength, kMaxCouchShift) *
                std::min(upper_blend_weight / kFullCouchWeight, 1.0f);
    }
    // The mesh is moved only when the shift changes, including the change back to 0 that returns
    // the lance to its normal hold.
    if (shift == lance_shift)
        return;
    lance_shift = shift;
    const int32_t slot = wielded[0];
    if (!weapon || !visual || slot < 0 || slot >= kWeaponSlotCount || weapon->get_weapon_class() < 0)
        return;
    // A copy, so the shift does not build up in the item kind's own hold frame.
    core::Position hold = weapon->get_hold_frame();
    hold.origin.y += shift;
    visual->move_to_bone(resources::kSlotFirstWeapon + slot, weapon->get_weapon_class(), hold);
}

void Agent::update_lance_readiness(float dt)
{
    const core::GameContext& context = core::game_context();
    const int32_t control = config::settings::battle.iLanceControl;
    float& readiness = lance_readiness;
    if (is_ai() || (context.is_single_player() && control == 0)) {
        // From empty, passing 0.9 takes about six seconds at 0.15 per second.
        readiness = std::clamp(readiness + kLanceReadyRate * dt, 0.0f, 1.0f);
        if (readiness > kLanceCouchable)
            melee.lance_couch_allowed = 1;
    } else {
        // With lance control 1 in single player, the meter fills twice as fast and drains half as
        // fast.
        const float k = context.is_single_player() && control == 1 ? 2.0f : 1.0f;
        const int32_t horse_action = has_mount() ? get_mount().channels[kLowerChannel].action : -1;
        if ((horse_action == kHorseJumpActions[0] || horse_action == kHorseJumpActions[1]) && readiness > 0.0f)
            readiness = 0.0f;
        const int32_t upper = channels[kUpperChannel].action;
        if (upper == kCouchedActions[0] || upper == kCouchedActions[1])
            readiness -= (readiness > kLanceCouchable ? kLanceCouchedDrop : kLanceCouchedRate * dt) / k;
        else
            readiness += kLanceReadyRate * dt * k;
        readiness = std::clamp(readiness, 0.0f, 1.0f);
    }
    // Between 0.01 and 0.9 the permission keeps its last value, so a couch under way is not cut
    // off as soon as the meter leaves the top.
    if (!context.is_client() && readiness < kLanceSpent)
        melee.lance_couch_allowed = 0;
}

void Agent::interrupt_aim_after_bump()
{
    if (melee.bumped == 0)
        return;
    // Cleared before the tests, so a bump that finds no aim to interrupt is used up and cannot
    // break a later one.
    melee.bumped = 0;
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    if (is_human() && weapon && weapon->is_ranged_weapon() && attack.attack_phase == kAttackReadying &&
        attack.defend_phase == 0)
        set_action(kUpperChannel, kAimInterruptedAction);
}

}  // namespace zyn::mission
