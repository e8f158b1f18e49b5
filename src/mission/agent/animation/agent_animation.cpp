// The agent's two action channels onto its skeleton animator: requests
// become sequences, the bones are shared out between the lower and the
// upper body by the actions' bone-mask flags, aimed actions blend towards
// their up or down variant by the look pitch, slopes and displacement
// actions move the body's root; and the events placed on sequences fire
// once as the progress passes them.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "config/battle_settings.h"
#include "core/crash/crash_reporter.h"
#include "core/math/math_constants.h"
#include "core/tasks/game_clock.h"
#include "core/context/game_context.h"
#include "core/text/engine_string.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/agent_animation.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/mission.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

namespace {

constexpr float kPlayedOut = 0.999999f;
constexpr float kAimDownLimit = -1.3659099f;  // radians of look pitch at full down blend
constexpr float kAimUpLimit = 1.2566371f;     // radians of look pitch at full up blend
constexpr float kHorseSlopeBackY = 1.59f;
constexpr float kHorseSlopeBackZ = -0.79f;
constexpr float kHorseSlopeFrontY = -0.99f;
constexpr float kHorseSlopeFrontZ = -0.89f;
constexpr float kRiderSeatHeight = 1.6f;
constexpr float kRiderSlopeDrop = 0.2f;
constexpr float kRiderSlopeBack = 0.4f;
constexpr float kRiderLeanPitch = -0.05f;
constexpr float kRiderLeanRate = 0.35f;
constexpr float kRiderLeanMax = 0.16f;
constexpr float kFadeAfterDeath = 10.0f;  // seconds a leaving body waits before it may fade
constexpr float kFadeEdge = 2.5f;         // metres from the playable rectangle's edge

resources::SkeletonAnimator* animator_of(scene::Entity* entity)
{
    if (!entity)
        return nullptr;
    return entity->animator ? entity->animator->skeleton() : nullptr;
}

// A loop has played out when its progress went back past its start (the
// last advance was longer than the progress it left), any other at its end.
bool has_played_out(const resources::AnimChannel& animated)
{
    return animated.looping ? animated.progress < animated.last_step : animated.progress >= kPlayedOut;
}

uint64_t mask_bits(const resources::BoneMask& mask) { return (uint64_t{mask.high} << 32) | mask.low; }

// The skeleton's mask pair an action's flags ask for; all bones free for none.
bool action_mask(const resources::Skeleton* skeleton, uint32_t flags, uint64_t& out)
{
    if (!skeleton)
        return false;
    if ((flags & kActionBoneMask1) != 0)
        out = mask_bits(skeleton->body_mask_a);
    else if ((flags & kActionBoneMask2) != 0)
        out = mask_bits(skeleton->body_mask_b);
    else if ((flags & kActionBoneMask3) != 0)
        out = mask_bits(skeleton->body_mask_c);
    else
        return false;
    return true;
}

// The root offset of a body pitched by a slope (mu = -pitch).
core::Vec3 slope_root_offset(float pitch)
{
    const float mu = -pitch;
    if (pitch < 0.0f)
        return {0.0f, (1.0f - std::cos(mu)) * kHorseSlopeBackY, std::sin(mu) * kHorseSlopeBackZ};
    return {0.0f, (1.0f - std::cos(mu)) * kHorseSlopeFrontY, std::sin(mu) * kHorseSlopeFrontZ};
}

// Bones a slope turns: the root, a horse's legs (against the root), a rider's hips.
constexpr int32_t kRootBone = 0;
constexpr int32_t kHorseLegBones[] = {8, 13, 18, 22};
constexpr int32_t kRiderHipBones[] = {1, 4};

// The turn by `angle` about a bone's first axis.
core::Quaternion first_axis_turn(float angle)
{
    core::Quaternion turn;
    turn.w = std::cos(angle * 0.5f);
    turn.x = std::sin(angle * 0.5f);
    return turn;
}

// Turns bone b by `turn` on top of the channel's pose. The caller builds
// the turn once for every bone a slope turns by the same angle.
void set_rotation_override(resources::SkeletonAnimator& skeleton, int32_t c, int32_t b, const core::Quaternion& turn)
{
    resources::AnimChannel& channel = skeleton.channel(c);
    if (b >= skeleton.bone_count() || b >= resources::kMaxSkeletonBones || !channel.extra_rotations)
        return;
    channel.extra_rotations[static_cast<size_t>(b)] = turn;
    channel.extra_rotation_mask |= uint64_t{1} << b;
}

// The bones a slope may turn.
constexpr uint64_t slope_override_bits()
{
    uint64_t bits = uint64_t{1} << kRootBone;
    for (int32_t b : kHorseLegBones)
        bits |= uint64_t{1} << b;
    for (int32_t b : kRiderHipBones)
        bits |= uint64_t{1} << b;
    return bits;
}
constexpr uint64_t kSlopeOverrideBits = slope_override_bits();

// Switches the slope overrides off before this frame's are set.
void clear_slope_overrides(resources::AnimChannel& channel)
{
    // The root's turn is already the identity unless a slope turned it
    // since (every turn sets its bone's bit): the array is not reached.
    const bool root_turned = (channel.extra_rotation_mask & (uint64_t{1} << kRootBone)) != 0;
    channel.extra_rotation_mask &= ~kSlopeOverrideBits;
    if (root_turned && channel.extra_rotations)
        channel.extra_rotations[kRootBone] = core::Quaternion{};
}

constexpr uint32_t kActionTwistHalf = 0x100000;  // the rider's spine twists by half
constexpr uint32_t kActionTwistFull = 0x200000;  // by a third, the shoulders too
constexpr float kTwistRate = 10.0f;              // per second, towards 1 or 0
constexpr float kTwistOffWeight = 0.01f;
constexpr float kTwistOffTurn = 0.001f;
constexpr int32_t kSpineBones[] = {7, 8};
constexpr int32_t kNeckBone = 9;
constexpr int32_t kShoulderBone = 15;
constexpr int32_t kCouchedLanceActions[] = {132, 133};
constexpr float kCouchedLow = -0.8f;
constexpr float kCouchedHigh = 1.0f;
constexpr float kTwistTurnBias = 0.2f;
constexpr float kSwingTwistCut = 0.5f;

// Gain and limits (L, K) of a rider's attack twist by attack direction;
// the last row without a direction.
struct TwistLimits {
    float gain;
    float low;
    float high;
};
constexpr TwistLimits kTwistLimits[] = {
    {0.67f, -0.5f, 0.5f}, {0.55f, -1.3f, 0.9f}, {0.55f, -1.4f, 1.3f}, {1.0f, -0.5f, 0.5f}, {0.45f, -0.5f, 0.5f},
};

core::Quaternion axis_turn(const core::Vec3& axis, float angle)
{
    core::Quaternion q;
    q.w = std::cos(angle * 0.5f);
    q.x = axis.x * std::sin(angle * 0.5f);
    q.y = axis.y * std::sin(angle * 0.5f);
    q.z = axis.z * std::sin(angle * 0.5f);
    return q;
}

void set_bone_override(resources::SkeletonAnimator& skeleton, int32_t b, const core::Quaternion& turn)
{
    core::Position rows;
    rows.set_identity();
    rows.copy_from(turn.to_rotation());
    skeleton.set_bone_override(b, rows);
}

void clear_bone_override(resources::SkeletonAnimator& skeleton, int32_t b) { skeleton.clear_bone_override(b); }

}  // namespace

float twisted_aim(const Agent& agent, float aim)
{
    float low = kAimDownLimit;
    float high = kAimUpLimit;
    if (agent.kind != kAgentHuman || !agent.has_mount())
        return aim;
    const int32_t upper = agent.channels[kUpperChannel].action;
    const ActionPhase attack = decode_attack_action(upper);
    const bool couched = upper == kCouchedLanceActions[0] || upper == kCouchedLanceActions[1];
    if (!couched && attack.phase != 0 && attack.phase != 1)
        return aim;
    const TwistLimits& limits = kTwistLimits[attack.direction >= 0 && attack.direction <= 3 ? attack.direction : 4];
    if (couched) {
        low = kCouchedLow;
        high = kCouchedHigh;
    }
    const Agent& horse = agent.get_mount();
    const float m = agent.riding_values.horse_turn - kTwistTurnBias - horse.action_state_decay;
    float r = 0.0f;
    bool adjust = false;
    if (m <= 0.0f && limits.low < m) {
        r = 2.0f * (m - limits.low);
        adjust = true;
    } else if (m >= 0.0f && limits.high > m) {
        r = 2.0f * (limits.high - m);
        adjust = true;
    }
    if (adjust) {
        const float o = std::min(r, 1.0f);
        const float u = 1.0f + std::cos((1.0f - o) * core::kPi);
        low = std::max(low, u * limits.gain + low - horse.slope_pitch * std::min(4.0f * u, 1.0f));
    }
    const bool swing = attack.direction == 1 || attack.direction == 2;
    if (swing && (agent.control_extra & 0xFFu) == 0)
        aim -= kSwingTwistCut;
    return std::clamp(aim, low, high);
}

int32_t crossed_event_times(const ActionSequence& sequence, float from, float to,
                            std::array<int32_t, kActionEventCount>& events)
{
    int32_t count = 0;
    for (int32_t e = 0; e < kActionEventCount; ++e) {
        const float time = sequence.event_times[static_cast<size_t>(e)];
        if (time != kUnsetEventTime && from <= time && time < to)
            events[static_cast<size_t>(count++)] = e;
    }
    return count;
}

AimBlend compute_aim_blend(float look_z, int32_t aim_frame_offset)
{
    const float a = std::asin(std::clamp(look_z, -1.0f, 1.0f));
    AimBlend blend;
    if (a < kAimDownLimit) {
        blend = {1.0f, -aim_frame_offset};
    } else if (a > kAimUpLimit) {
        blend = {1.0f, aim_frame_offset};
    } else if (a > 0.0f) {
        blend = {a / kAimUpLimit, aim_frame_offset};
    } else {
        blend = {a / kAimDownLimit, -aim_frame_offset};
    }
    blend.weight = std::clamp(blend.weight, 0.0f, 1.0f);
    return blend;
}

void Agent::update_animation()
{
    if (!entity)
        return;
    choose_animation(core::clock_delta[core::kMissionClock]);
    // How far the upper body's action has blended in: the couched lance and
    // the legs' turned-body walk read it during the next step.
    if (const resources::SkeletonAnimator* skeleton = animator_of(entity);
        skeleton && skeleton->channel_count() > kUpperChannel)
        upper_blend_weight = skeleton->channel(kUpperChannel).weight;
    if (has_mount())
        follow_mount();
    // A leaving body at the edge of the field fades away.
    const Mission& owner = *mission();
    if (!core::game_context().is_client() && leaving != 0 && death_state == kDeathAnimated && !has_rider() &&
        state_timers[kTimerDeath].get_elapsed_seconds() > kFadeAfterDeath) {
        const std::array<float, 4>& edge = owner.inner_bounds;
        const bool at_edge = position.x - edge[0] < kFadeEdge || position.y - edge[1] < kFadeEdge ||
                             edge[2] - position.x < kFadeEdge || edge[3] - position.y < kFadeEdge;
        if (at_edge) {
            fade_out = 1;
            left_at_boundary = 1;
            death_state = kDeathDying;
            state_timers[kTimerDeath].reset();
            update_marker();
        }
    }
    // The leaving, the body frame, the attached props and the sound channels.
    update_leaving();
    update_body_frame();
    if (is_alive())
        move_attached_props();
    move_sound_channels();
}

void Agent::choose_animation(float frame_time)
{
    resources::SkeletonAnimator* skeleton = animator_of(entity);
    if (!skeleton || ragdoll.active || skeleton->channel_count() < kChannelCount)
        return;
    const ActionTable& table = get_actions();
    move_weapon_between_hands(*skeleton);
    release_finished_actions(*skeleton);
    // Requests become sequences.
    for (int32_t c = 0; c < kChannelCount; ++c) {
        ActionChannel& state = channels[static_cast<size_t>(c)];
        resources::AnimChannel& animated = skeleton->channel(c);
        bool start = false;
        if (state.requested >= 0 && state.requested != state.action) {
            start = true;
        } else if (state.action >= 0 && state.sequence >= 0 && state.requested >= 0 && state.action < table.count()) {
            const Action& action = table.get(state.action);
            start = has_played_out(animated) && state.sequence < action.sequence_count &&
                    (action.sequence(state.sequence).flags & kSequenceLoops) != 0;
        }
        if (start && state.requested < table.count()) {
            const Action& action = table.get(state.requested);
            const int32_t sequence = choose_sequence(c);
            const bool same = state.action == state.requested && sequence == state.sequence;
            if (sequence >= 0 && !same) {
                const resources::SkeletonAnim* anim = action.sequence(sequence).animation.anim;
                if (anim && static_cast<int32_t>(anim->tracks.size()) != skeleton->bone_count()) {
                    char text[64];
                    std::snprintf(text, sizeof text, "Incorrect skeleton type for anim %d", state.requested);
                    core::raise_fatal_error(core::EngineString(text));
                }
                state.action = state.requested;
                start_sequence(c, sequence);
                state.sequence = sequence;
                state.aim_frame_offset = action.aim_frame_offset;
                if (c == kLowerChannel)
                    lower_progress[1] = 1.0f;  // the next event step starts past every event
            }
        }
        if (state.start_progress >= 0.0f) {
            animated.progress = std::min(state.start_progress, 1.0f);
            animated.last_step = 0.0f;
            state.start_progress = -1.0f;
        }
        if (state.requested < 0 && state.action >= 0) {
            state.sequence = -1;
            animated.target_weight = 0.0f;
        }
        state.action = state.requested;
    }
    assign_bone_masks(*skeleton);
    // Per active channel.
    uint32_t twist_flags = 0;
    for (int32_t c = 0; c < kChannelCount; ++c)
        clear_slope_overrides(skeleton->channel(c));
    for (int32_t c = 0; c < kChannelCount; ++c) {
        const ActionChannel& state = channels[static_cast<size_t>(c)];
        resources::AnimChannel& animated = skeleton->channel(c);
        if (state.action < 0 || state.sequence < 0 || state.action >= table.count())
            continue;
        const Action& action = table.get(state.action);
        twist_flags |= action.flags & (kActionTwistHalf | kActionTwistFull);
        if ((action.flags & kActionFollowMountProgress) != 0 && has_mount()) {
            animated.progress = std::clamp(get_mount().channels[kLowerChannel].progress, 0.0f, 1.0f);
            animated.last_step = 0.0f;
        }
        if ((action.flags & kActionVerticalAim) != 0) {
            const AimBlend blend = compute_aim_blend(look.direction.z + turn_offsets[2], state.aim_frame_offset);
            animated.sample_weights[0] = 1.0f - blend.weight;
            animated.sample_weights[1] = blend.weight;
            animated.sample1_frame_offset = blend.frame_offset;
        } else {
            animated.sample_weights[0] = 1.0f;
            animated.sample_weights[1] = 0.0f;
        }
        const bool horse_slope = kind == kAgentHorse && (action.flags & kActionNoHorseLean) == 0;
        const bool human_slope = kind == kAgentHuman && (action.flags & kActionRiderLean) != 0;
        if (horse_slope || human_slope) {
            animated.root_offset = slope_root_offset(slope_pitch);
            set_rotation_override(*skeleton, c, kRootBone, first_axis_turn(-slope_pitch));
        }
        if (horse_slope) {
            const core::Quaternion legs = first_axis_turn(slope_pitch);
            for (int32_t b : kHorseLegBones)
                set_rotation_override(*skeleton, c, b, legs);
        }
        if (config::settings::battle.bUseHorseSlopeForRiderPosition && kind == kAgentHuman && has_mount() &&
            (action.flags & kActionNoHorseLean) == 0) {
            const core::Quaternion hips = first_axis_turn(get_mount().slope_pitch);
            for (int32_t b : kRiderHipBones)
                set_rotation_override(*skeleton, c, b, hips);
        }
    }
    // The mounted twist.
    float& weight = animation_value2;
    if (twist_flags != 0)
        weight += (1.0f - weight) * kTwistRate * frame_time;
    else
        weight *= std::max(0.0f, 1.0f - kTwistRate * frame_time);
    weight = std::clamp(weight, 0.0f, 1.0f);
    const float tau = riding_values.horse_turn;
    if (weight <= kTwistOffWeight && std::fabs(tau) <= kTwistOffTurn) {
        for (int32_t b : {kSpineBones[0], kSpineBones[1], kNeckBone, kShoulderBone})
            clear_bone_override(*skeleton, b);
    } else {
        const float aim = std::asin(std::clamp(look.direction.z + turn_offsets[2], -1.0f, 1.0f));
        const float twist = twisted_aim(*this, aim);
        const float share = (twist_flags & kActionTwistHalf) != 0 ? 0.5f : 1.0f / 3.0f;
        const core::Quaternion turned = axis_turn(core::Vec3{0.0f, 0.0f, 1.0f}, tau * share);
        const core::Quaternion bent = axis_turn(core::Vec3{std::cos(tau), std::sin(tau), 0.0f},
                                                share * twist * weight) *
                                      turned;
        for (int32_t b : kSpineBones)
            set_bone_override(*skeleton, b, bent);
        if ((twist_flags & kActionTwistFull) != 0) {
            set_bone_override(*skeleton, kShoulderBone, bent);
            set_bone_override(*skeleton, kNeckBone, turned);
        } else {
            clear_bone_override(*skeleton, kNeckBone);
            clear_bone_override(*skeleton, kShoulderBone);
        }
    }
    // The rider's seat and the displacement of the lower action.
    if (kind == kAgentHuman) {
        resources::AnimChannel& lower = skeleton->channel(kLowerChannel);
        core::Vec3 offset;
        if (has_mount()) {
            const Agent& horse = get_mount();
            offset.z = (horse.scale - scale) * kRiderSeatHeight;
            const float pitch = -horse.slope_pitch;
            if (config::settings::battle.bUseHorseSlopeForRiderPosition) {
                offset.z -= kRiderSlopeDrop * std::sin(pitch);
                offset.y -= (1.0f - std::cos(pitch)) * kRiderSlopeBack;
            } else if (horse.slope_pitch > kRiderLeanPitch && horse.scale > 1.0f) {
                offset.y += std::min((horse.slope_pitch - kRiderLeanPitch) * kRiderLeanRate * horse.local_speed[1],
                                     kRiderLeanMax);
            }
        }
        const ActionChannel& state = channels[kLowerChannel];
        if (state.action >= 0 && state.action < table.count() && state.sequence >= 0) {
            const Action& action = table.get(state.action);
            if ((action.flags & kActionDisplacement) != 0 && state.sequence < action.sequence_count)
                offset -= action.sequence(state.sequence).displacement * lower_progress[1];
        }
        lower.root_offset = offset;
        // The root offset takes effect with the root's override.
        lower.extra_rotation_mask |= uint64_t{1} << kRootBone;
    }
}

void Agent::release_finished_actions(resources::SkeletonAnimator& skeleton)
{
    for (int32_t c = 0; c < kChannelCount; ++c) {
        ActionChannel& state = channels[static_cast<size_t>(c)];
        resources::AnimChannel& animated = skeleton.channel(c);
        const uint32_t word = state.priority_word;
        if ((word & kChannelForcedDuration) != 0 && state.forced_duration != 0.0f) {
            animated.duration = state.forced_duration;
            if (!animated.looping)
                animated.progress = std::min(animated.progress, 1.0f);
        }
        // An action that holds its priority to its end finishes when its
        // sequence has played out; any other as soon as it plays.
        const bool holds = (word & (kChannelHoldToEnd | kChannelHoldUntilReplaced)) != 0;
        const bool finished = !holds || has_played_out(animated);
        if (!finished || state.action != state.requested)
            continue;
        if ((word & kChannelHoldUntilReplaced) == 0)
            state.priority_word = 0;
        if ((word & kChannelChainNext) != 0 && state.action >= 0)
            (void)set_action(c, state.action + 1);
    }
}

void Agent::assign_bone_masks(resources::SkeletonAnimator& skeleton)
{
    const ActionTable& table = get_actions();
    uint64_t free_bones = ~uint64_t{0};
    std::array<uint64_t, kChannelCount> masks{};
    std::array<bool, kChannelCount> active{};
    for (int32_t c = 0; c < kChannelCount; ++c) {
        const ActionChannel& state = channels[static_cast<size_t>(c)];
        active[static_cast<size_t>(c)] = state.action >= 0 && state.sequence >= 0 && state.action < table.count();
        uint64_t wanted = 0;
        if (active[static_cast<size_t>(c)] && action_mask(skeleton.skeleton(), table.get(state.action).flags, wanted)) {
            masks[static_cast<size_t>(c)] = wanted & free_bones;
            free_bones &= ~masks[static_cast<size_t>(c)];
        }
    }
    if (active[kUpperChannel])
        masks[kUpperChannel] |= free_bones;
    else if (active[kLowerChannel])
        masks[kLowerChannel] |= free_bones;
    // Masks rarely change from one frame to the next: only the set bits of
    // the change are walked, so a frame without one touches no bone.
    const int32_t bone_count = std::min(skeleton.bone_count(), resources::kMaxSkeletonBones);
    const uint64_t skeleton_bones = bone_count >= 64 ? ~uint64_t{0} : (uint64_t{1} << bone_count) - 1;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        resources::AnimChannel& animated = skeleton.channel(c);
        uint64_t changed = (animated.bone_mask ^ masks[static_cast<size_t>(c)]) & skeleton_bones;
        for (; changed != 0; changed &= changed - 1)
            skeleton.forget_cached_keys(std::countr_zero(changed), c);
        animated.bone_mask = masks[static_cast<size_t>(c)];
    }
}

int32_t Agent::update_animation_events()
{
    resources::SkeletonAnimator* skeleton = animator_of(entity);
    if (!skeleton || skeleton->channel_count() < kChannelCount)
        return 0;
    const ActionTable& table = get_actions();
    // The channels' progress, a finished one held at its end.
    const float upper_before = channels[kUpperChannel].progress;
    for (int32_t c = 0; c < kChannelCount; ++c) {
        const resources::AnimChannel& animated = skeleton->channel(c);
        channels[static_cast<size_t>(c)].progress = !animated.looping && animated.progress >= 1.0f ? 1.0f
                                                                                                   : animated.progress;
    }
    int32_t fired = 0;
    std::array<int32_t, kActionEventCount> events{};
    auto sequence_of = [&](const ActionChannel& state) -> const ActionSequence* {
        if (state.action < 0 || state.action >= table.count() || state.sequence < 0)
            return nullptr;
        const Action& action = table.get(state.action);
        return state.sequence < action.sequence_count ? &action.sequence(state.sequence) : nullptr;
    };
    // The upper body's sound events.
    const ActionChannel& upper = channels[kUpperChannel];
    if (const ActionSequence* sequence = sequence_of(upper); sequence && (sequence->flags & kSequenceSounds) != 0) {
        const int32_t count = crossed_event_times(*sequence, upper_before, upper.progress, events);
        for (int32_t i = 0; i < count; ++i)
            fire_sequence_event(*this, kUpperChannel, upper.action, events[static_cast<size_t>(i)], sequence->flags);
        fired += count;
    }
    // The lower body's footsteps and sounds.
    lower_progress[0] = lower_progress[1];
    lower_progress[1] = channels[kLowerChannel].progress;
    const ActionChannel& lower = channels[kLowerChannel];
    if (const ActionSequence* sequence = sequence_of(lower);
        sequence && (sequence->flags & (kSequenceFootsteps | kSequenceSounds)) != 0 && !ragdoll.active) {
        const int32_t count = crossed_event_times(*sequence, lower_progress[0], lower_progress[1], events);
        for (int32_t i = 0; i < count; ++i)
            fire_sequence_event(*this, kLowerChannel, lower.action, events[static_cast<size_t>(i)], sequence->flags);
        fired += count;
    }
    return fired;
}

}  // namespace zyn::mission
