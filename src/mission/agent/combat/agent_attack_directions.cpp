// Which directions an agent's weapon allows, the attack direction an AI
// or a player picks, and the defend bit that answers an attack. Random
// picks take the engine's rand() sequence draw by draw.

#include <cmath>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "core/random/crt_random.h"
#include "input/input_state.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

namespace {

using core::kHalfPi;
// Decides where an agent strikes and which way he blocks. For an attack, two candidates are drawn
// or derived from the look direction, the player's own controls may replace the first, and the
// result is then checked against what the weapon allows, with further draws and a plain scan as
// last resorts. can_attack_in_direction is the shared test behind these steps. Blocks are either
// read off the enemy's current attack or taken from the keys or the mouse. The methods leave the
// agent unchanged, but they advance the shared random sequence, so the number and order of draws
// matter.
constexpr int32_t kTargetBone = 9;
constexpr float kHorseAimHeight = 0.7f;
constexpr float kAimSlope = 0.4f;
constexpr float kAimMargin = 0.02f;
constexpr float kAimLowLimit = -0.1f;
constexpr float kSwingDamageShare = 0.75f;
constexpr int32_t kRetryDraws = 10;
constexpr uint32_t kStyleBits = 0xff000;  // a special attack style: always a thrust
constexpr uint32_t kHighOverswingUsesThrust = 0x200000;
constexpr float kRidingSpeedForSide = 1.0f;

// The 2D signed angle from the facing to the look direction, counter-clockwise positive.
float look_angle(const Agent& agent)
{
    // atan2 of the 2D cross and dot products gives the angle without normalizing either vector.
    // Facing (0, 1) and looking along (-1, 0) gives a cross product of 1 and a dot product of 0, a
    // quarter turn to the left.
    const core::Vec4& f = agent.facing;
    const core::Vec4& l = agent.look.direction;
    return std::atan2(f.x * l.y - f.y * l.x, f.x * l.x + f.y * l.y);
}

bool riding(const Agent& agent) { return agent.has_mount(); }

// The mouse motion of the frame through the input settings; mode 2 (attack)
// and 3 (defence) turn both axes round once more.
void mouse_axes(bool reversed, float& x, float& y)
{
    const input::InputState& input = input::input_state();
    x = config::settings::input.fMouseXScale * input.smoothed_mouse_x;
    y = config::settings::input.fMouseYScale * input.smoothed_mouse_y;
    // The user's inversion and the mode's reversal are applied one after the other, so on an axis
    // that has both they cancel out.
    if (config::settings::input.bInvertMouseX)
        x = -x;
    if (config::settings::input.bInvertMouseY)
        y = -y;
    if (reversed) {
        x = -x;
        y = -y;
    }
}

}  // namespace

// Tells whether choose_direction_attack_actions would find a pair for the direction, by the same
// bits and the same empty-hand rule. Any number outside the four directions gives false, which
// lets callers pass -1 or 4 without a check of their own. Items with an attack style are not
// treated here; choose_attack_direction settles them beforehand.
bool Agent::can_attack_in_direction(int32_t direction) const
{
    const script::ItemKind* kind = wielded_kind(*this, 0);
    if (!kind)
        return direction >= 0 && direction < kDirectionCount;  // fists allow every direction
    const uint32_t c = capability_low(kind);
    const uint32_t h = capability_high(kind);
    const bool free = wielded_kind(*this, 1) == nullptr;
    if (riding(*this)) {
        switch (direction) {
        case kDirectionThrust:
            return (c & (0x1 | 0x4000000)) != 0;
        case kDirectionRight:
            return (c & 0x800000) != 0;
        case kDirectionLeft:
            return (c & 0x1000000) != 0;
        case kDirectionOverswing:
            return (c & 0x2) != 0;
        default:
            return false;
        }
    }
    switch (direction) {
    case kDirectionThrust:
        return (free && (c & (0x10 | 0x100)) != 0) || (c & (0x1 | 0x4000000)) != 0 || (h & 0x800000) != 0;
    case kDirectionRight:
        return (free && (c & (0x40 | 0x400)) != 0) || (c & 0x4) != 0;
    case kDirectionLeft:
        return (free && (c & (0x80 | 0x800)) != 0) || (c & 0x8) != 0;
    case kDirectionOverswing:
        return (free && (c & (0x20 | 0x200)) != 0) || (c & 0x2) != 0 || (free && (h & 0x200000) != 0) ||
               (h & 0x400000) != 0;
    default:
        return false;
    }
}

// Returns a direction the weapon allows, a thrust for an item with an attack style, or
// kNoAttackDirection. The random candidates are drawn before the player's controls are asked, so
// an unmounted player uses up draws even when his own choice then replaces the first candidate.
int32_t Agent::choose_attack_direction() const
{
    const script::ItemKind* kind = wielded_kind(*this, 0);
    int32_t first = 0;
    int32_t second = 0;
    if (riding(*this)) {
        first = look_angle(*this) >= 0.0f ? kDirectionLeft : kDirectionRight;
        second = kDirectionThrust;
    } else {
        // Weighted draw: each allowed direction weighs as much as its damage, with swings cut to
        // three quarters. Thrust 30 and swing 40 give weights of 30, 30, 30, 30 and a total of
        // 120; a draw of 65 passes the sums 30 and 60 and stops at 90, which is direction 2.
        if (config::settings::battle_ai.bAiDecideDirectionAccordingToDamage && kind) {
            const int32_t t = kind->get_damage(true) & 0xff;
            int32_t s = kind->get_damage(false) & 0xff;
            // The floor of 1 keeps a weak swing possible: a damage of 1 would otherwise truncate
            // from 0.75 to 0 and never be drawn.
            if (s > 0)
                s = std::max(static_cast<int32_t>(kSwingDamageShare * static_cast<float>(s)), 1);
            const int32_t overswing = (item_flags_high(kind) & kHighOverswingUsesThrust) != 0 ? t : s;
            const int32_t weights[kDirectionCount] = {can_attack_in_direction(0) ? t : 0,
                                                      can_attack_in_direction(1) ? s : 0,
                                                      can_attack_in_direction(2) ? s : 0,
                                                      can_attack_in_direction(3) ? overswing : 0};
            const int32_t total = weights[0] + weights[1] + weights[2] + weights[3];
            int32_t m = 0;
            int32_t n = 0;
            // A total of 0 must not reach the remainder, which would divide by zero. With a total
            // of 1 the value 0 already finds the only weighted direction, so no draw is spent.
            if (total >= 2) {
                m = core::crt_rand() % total;
                n = core::crt_rand() % total;
            }
            auto pick = [&](int32_t value) {
                int32_t sum = 0;
                for (int32_t d = 0; d < kDirectionCount; ++d) {
                    sum += weights[d];
                    if (sum > value)
                        return d;
                }
                return kDirectionCount;  // no weight at all
            };
            first = pick(m);
            second = pick(n);
        } else {
            first = core::crt_rand() % kDirectionCount;
            second = core::crt_rand() % kDirectionCount;
        }
        // Makes the second candidate differ by mirroring the first: 0 pairs with 3 and 1 with 2.
        // If both picks were 4 the result is -1, which the checks below reject.
        if (first == second)
            second = kDirectionOverswing - first;
    }
    int32_t result = first;
    const Mission& owner = *mission();
    if (owner.player_agent == id()) {
        const int32_t target = find_attack_target();
        const int32_t mode = riding(*this) ? config::settings::battle.iMountedAttackControl
                                           : config::settings::battle.iAttackControl;
        // Control mode 0 aims by the target, so without one the random candidate stands. The other
        // modes read the mouse or the keys and need no target.
        if (mode != 0 || target != -1)
            result = choose_player_attack_direction(target);
    }
    // Comes before the permission checks because a styled item may have none of the direction bits
    // and would otherwise end as no attack at all.
    if ((capability_low(kind) & kStyleBits) != 0)
        return kDirectionThrust;
    if (can_attack_in_direction(result))
        return result;
    if (can_attack_in_direction(second))
        return second;
    // Up to nine draws can be accepted; the tenth is taken from the sequence but its value is not
    // used. After that the scan below finds the lowest allowed direction, if there is one.
    for (int32_t draw = 1; draw <= kRetryDraws; ++draw) {
        const int32_t d = core::crt_rand() % kDirectionCount;
        if (draw < kRetryDraws && can_attack_in_direction(d))
            return d;
    }
    for (int32_t d = 0; d < kDirectionCount; ++d) {
        if (can_attack_in_direction(d))
            return d;
    }
    // Nothing is allowed: the last pick may be 4 (no weight anywhere),
    // which would index past the four-entry direction tables; the callers
    // take the answer as "no attack possible".
    return kNoAttackDirection;
}

// Turns the player's mouse, held key or aim into a direction. The fallback is returned without
// being tested against the weapon, so the caller has to check the result again.
int32_t Agent::choose_player_attack_direction(int32_t target) const
{
    const int32_t mode = riding(*this) ? config::settings::battle.iMountedAttackControl
                                       : config::settings::battle.iAttackControl;
    int32_t d = kDirectionThrust;
    int32_t fallback = kDirectionThrust;
    if (mode == 1 || mode == 2) {
        float x = 0.0f;
        float y = 0.0f;
        mouse_axes(mode == 2, x, y);
        // The lines x = y and x = -y cut the plane into four quarters, one for each direction. No
        // motion at all fails the first test and passes x >= -y, which gives an overswing.
        if (x > y) {
            if (x > -y) {
                d = kDirectionLeft;
            } else {
                d = kDirectionThrust;
                fallback = kDirectionOverswing;
            }
        } else {
            d = x >= -y ? kDirectionOverswing : kDirectionRight;
        }
    } else if (mode == 3) {
        switch (mission()->direction_key) {
        case 0:
            d = kDirectionOverswing;
            break;
        case 1:
            d = kDirectionThrust;
            fallback = kDirectionOverswing;
            break;
        case 2:
            d = kDirectionLeft;
            break;
        case 3:
            d = kDirectionRight;
            break;
        default:
            // Without a direction key, -1 fails the weapon test at the end, so the fallback thrust
            // is returned.
            d = -1;
            break;
        }
    } else {
        Mission& owner = *mission();
        if (!owner.is_live_agent(target))
            return kDirectionThrust;
        const Agent& other = owner.get_agent(target);
        if (!other.entity)
            return kDirectionThrust;
        core::Vec3 point{other.position.x, other.position.y, other.position.z};
        if (!other.is_human()) {
            point.z += kHorseAimHeight;
        } else if (auto* skeleton = dynamic_cast<scene::SkeletonEntityAnimator*>(other.entity->animator.get());
                   skeleton && skeleton->animator().bone_count() > kTargetBone) {
            // The bone's origin is relative to the skeleton, so the entity's frame carries it into
            // the world. A figure without such a bone is aimed at by its plain position.
            const core::Vec4 bone = skeleton->animator().get_bone_frame(kTargetBone).origin;
            point = other.entity->get_frame().transform_point(core::Vec3{bone.x, bone.y, bone.z});
        }
        // Works on a copy, so the turn does not disturb the mission's own camera.
        core::Position camera = owner.camera_frame;
        camera.rotate_x(-kHalfPi);
        const core::Vec4 v{point.x - camera.origin.x, point.y - camera.origin.y, point.z - camera.origin.z, 0.0f};
        const float a = camera.s.dot3(v);
        const float b = camera.f.dot3(v);
        const float c = camera.u.dot3(v);
        // Dividing by the depth gives the sideways and vertical offsets from the aim as slopes, so
        // the zones below do not depend on distance.
        const float u = a / b;
        const float h = c / b;
        const float slope = kAimSlope * h;
        // The two tests together mean u < -(0.4 * |h| + 0.02), and the next branch is its mirror.
        // With h = 0.1 the offset must pass 0.06 for a side attack; at 0.05 it is a thrust with
        // the left as fallback.
        if (u < slope - kAimMargin && u < -slope - kAimMargin) {
            d = kDirectionRight;
        } else if (u > slope + kAimMargin && u > kAimMargin - slope) {
            d = kDirectionLeft;
        } else if (h < kAimLowLimit) {
            d = kDirectionOverswing;
        } else {
            d = kDirectionThrust;
            fallback = u > 0.0f ? kDirectionLeft : kDirectionRight;
        }
        if (riding(*this)) {
            const float theta = look_angle(*this);
            const Agent& horse = get_mount();
            if (horse.local_speed[0] > kRidingSpeedForSide && horse.local_speed[1] > kRidingSpeedForSide) {
                d = theta < 0.0f ? kDirectionRight : kDirectionLeft;
                fallback = kDirectionThrust;
            } else if (d == kDirectionLeft && theta < 0.0f) {
                // A side attack chosen by aim is moved to the side the rider looks toward, the
                // left for a positive angle. Thrusts and overswings are not touched.
                d = kDirectionRight;
            } else if (d == kDirectionRight && theta > 0.0f) {
                d = kDirectionLeft;
            }
        }
    }
    return can_attack_in_direction(d) ? d : fallback;
}

// The network game's mission option (its first) that lets players choose their block.
constexpr int32_t kChosenBlockOption = 0;

uint32_t Agent::choose_defend_bit(int32_t mode) const
{
    // Mode 0 blocks automatically in single player; a network game's first
    // mission option lets its players block in the direction they choose.
    const bool network_game = core::game_context().network_mode != core::NetworkMode::single_player;
    // An AI blocks automatically whatever the mode. For a player only mode 0 can, and in a network
    // game only while the mission option is 0; otherwise mode 0 goes on to read the mouse below.
    const bool automatic = is_ai() ||
                           (mode == 0 &&
                            (!network_game || mission()->network_values.mission_option(kChosenBlockOption) == 0));
    if (automatic) {
        const int32_t attacker = find_attacking_enemy();
        if (attacker == -1)
            return kInputDefendThrust;
        const Agent& other = mission()->get_agent(attacker);
        const ActionPhase phase = decode_attack_action(other.channels[kUpperChannel].action);
        // Only phases 0 and 1 of the enemy's upper-body attack reveal a direction to answer. With
        // any other phase, with no attacker, or with a direction that has no bit, the block falls
        // back to the thrust.
        if (phase.phase != 0 && phase.phase != 1)
            return kInputDefendThrust;
        const uint32_t bit = defend_direction_to_bit(phase.direction);
        return bit != 0 ? bit : kInputDefendThrust;
    }
    if (mode == 2) {
        switch (mission()->direction_key) {
        case 0:
            return kInputDefendOverswing;
        case 2:
            return kInputDefendLeft;
        case 3:
            return kInputDefendRight;
        default:
            return kInputDefendThrust;
        }
    }
    float x = 0.0f;
    float y = 0.0f;
    mouse_axes(mode == 3, x, y);
    // The same four quarters as for attacks, but with the opposite answers: x dominant and
    // positive gives right here and left there. No motion gives a thrust block. Mode 3 reverses
    // both axes first.
    if (x > y)
        return x > -y ? kInputDefendRight : kInputDefendOverswing;
    return -y > x ? kInputDefendLeft : kInputDefendThrust;
}

}  // namespace zyn::mission
