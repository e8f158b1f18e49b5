// Agent contacts where the moving agent is a horse: a ridden horse presses
// through friendly infantry and, less so, through enemies (more with a
// strong charge and a skilled rider); two horses side-step each other or
// the one behind is held; and a fast horse bumps the infantry it runs into,
// hurting it.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/math/math_constants.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/mission.h"
#include "resources/bodies/body_contacts.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr float kFriendlyPress = 0.4f;  // share of the push-back a friendly rider's horse keeps
// These add up to the share of the push-back that is cancelled, the reverse of kFriendlyPress,
// which is the share that remains.
constexpr float kPressBase = 0.25f;
constexpr float kPressPerCharge = 0.014f;
constexpr float kPressPerRiding = 0.014f;
constexpr float kPressLimit = 0.7f;
constexpr float kHorseMovingSpeed = 0.5f;  // metres per second
using core::kPi;
// 9 degrees, and 45 for kGlancing, both measured on the folded heading difference.
constexpr float kHeadOn = kPi / 20.0f;   // 0.1570796
constexpr float kGlancing = kPi / 4.0f;  // 0.7853982
constexpr float kStraightInto = -0.9f;
constexpr float kSideStepSeconds = 0.21f;
constexpr float kBumpChargeBase = 5.0f;
constexpr float kBumpApproachBase = 0.1f;
constexpr float kBumpScale = 0.007f;
constexpr float kClientIgnoreDamage = 10.0f;
constexpr int32_t kBumpedAction = 440;
constexpr float kClientIgnoreSeconds = 0.15f;
constexpr uint32_t kBumpFlags = 0x10;
constexpr int32_t kBumpBone = 7;
constexpr int32_t kAgentHorseContactsDamageBlunt = 2;
constexpr int32_t kKillIconHorse = 3;
constexpr int32_t kHorseBumpOption = 3;  // the fourth multiplayer mission option

// Anything but a hostile relation counts as friendly, neutral included. A horse without a rider
// never does.
bool has_friendly_rider(const Agent& horse, const Agent& other)
{
    return horse.has_rider() && mission()->get_agent_relation(horse.rider, other.id()) != kRelationHostile;
}

// The other horse's heading less this one's, folded by steps of pi into [-pi/2, pi/2].
float folded_heading_difference(const Agent& horse, const Agent& other)
{
    // Folding treats opposite headings as parallel: a difference of 3.0 becomes about -0.14.
    // Whether the horses face the same way is therefore lost here, and meet_horse takes it from
    // the dot product of the facings.
    float theta = other.facing_yaw - horse.facing_yaw;
    while (theta > kPi * 0.5f)
        theta -= kPi;
    while (theta < -kPi * 0.5f)
        theta += kPi;
    return theta;
}

// Only records the side and starts the timer; the displacement is not touched. A client does this
// just for the player's own horse, ridden or played directly.
void side_step(Agent& horse, float theta)
{
    if (core::game_context().is_client()) {
        const Mission& owner = *mission();
        const bool own = horse.id() == owner.player_agent || (horse.has_rider() && horse.rider == owner.player_agent);
        if (!own)
            return;
    }
    // A difference of exactly 0 goes to the -1 side, so a side is always chosen.
    horse.action_state_word = theta > 0.0f ? 1 : -1;
    horse.state_timers[kTimerActionState2].reset_delayed(kSideStepSeconds);
}

// Whether a friendly rider's horse may hurt the infantry it bumps.
bool bumps_friends(const Agent& horse)
{
    // Needs a rider, which bump_infantry ensures by asking has_friendly_rider first. In
    // multiplayer an AI rider's horse never hurts friends, whatever the options say.
    const Mission& owner = *mission();
    if (core::game_context().is_multiplayer())
        return !owner.no_friendly_fire && owner.network_values.mission_option(kHorseBumpOption) != 0 &&
               !horse.get_rider().is_ai();
    return config::settings::battle.bHorseFriendlyFire;
}

}  // namespace

// The push-back is the displacement now less the one before it, so `before` must be taken ahead of
// this contact's push. Rearing is ruled out only for friends; otherwise the flag stays as earlier
// contacts left it.
void press_through_infantry(Agent& horse, const Agent& infantry, const core::Vec3& before, AgentContactStep& step)
{
    core::Vec3& d = step.displacement;
    if (has_friendly_rider(horse, infantry)) {
        step.may_rear = false;
        d = before + (d - before) * kFriendlyPress;
        return;
    }
    // Charge 20 and riding 5 give 0.25 + 0.28 + 0.07 = 0.6, so 0.4 of the push-back remains, as
    // for a friend. A missing rider or troop just adds nothing, and the limit leaves at least 0.3.
    float press = kPressBase + kPressPerCharge * static_cast<float>(horse.horse_item.get_horse_charge());
    if (horse.has_rider() && horse.get_rider().troop >= 0)
        press += kPressPerRiding *
                 static_cast<float>(horse.get_rider().get_troop().get_skill_level(script::kSkillRiding));
    press = std::clamp(press, 0.0f, kPressLimit);
    d = before + (d - before) * (1.0f - press);
}

// Rearing is forbidden first and allowed again only in the branches where the horse is held, so
// each early return decides the flag too.
void meet_horse(Agent& horse, const Agent& other, const resources::Contact& contact, AgentContactStep& step)
{
    step.may_rear = false;
    const core::Vec4& facing = horse.facing;
    // A slow horse, or one with the other beside or behind it, neither side-steps nor rears.
    if (horse.local_speed[1] <= kHorseMovingSpeed || (other.frame.origin - horse.frame.origin).dot3(facing) <= 0.0f)
        return;
    if (other.local_speed[1] < kHorseMovingSpeed) {
        step.may_rear = true;  // behind a standing horse
        return;
    }
    const float theta = folded_heading_difference(horse, other);
    const float m = std::fabs(theta);
    const float c = facing.dot3(other.facing);
    const core::Vec3 n = contact.normal;
    // Nearly parallel horses pass each other unless they face opposite ways and the contact normal
    // points almost straight back at this one.
    if (m < kHeadOn) {
        if (n.x * facing.x + n.y * facing.y + n.z * facing.z < kStraightInto && c < 0.0f)
            step.may_rear = true;
        else
            side_step(horse, theta);
    } else if (m < kGlancing) {
        const core::Vec4 along{contact.point.x - other.frame.origin.x, contact.point.y - other.frame.origin.y,
                               contact.point.z - other.frame.origin.z, 0.0f};
        // Multiplying by c makes the sign positive when the contact lies towards the other horse's
        // front, whichever way it faces. A contact towards the rear of a horse heading the same
        // way gets neither a side-step nor rearing.
        if (along.dot3(facing) * c > 0.0f)
            side_step(horse, theta);
        else if (c < 0.0f)
            step.may_rear = true;
    } else {
        // Beyond 45 degrees the other horse crosses the path, so there is no side to slip past.
        step.may_rear = true;
    }
}

// The hit is only stored as the infantry's pending hit, and a stronger one already waiting there
// is kept.
void bump_infantry(Agent& horse, Agent& infantry, const resources::Contact& contact)
{
    const float speed = horse.local_speed[1];
    if (speed <= config::settings::battle.fHorseBumpMinSpeed || infantry.control_timer.get_elapsed_seconds() < 0.0f)
        return;
    if (has_friendly_rider(horse, infantry) && !bumps_friends(horse))
        return;
    const core::Vec3 n = contact.normal;
    const core::Vec3 v{horse.velocity[0], horse.velocity[1], horse.velocity[2]};
    // The dot product is the closing speed along the normal, so speed counts twice and a grazing
    // contact does little. Charge 20 with 8 for both speeds and a multiplier of 1 gives 25 * 8.1 *
    // 8 * 0.007 = 11.34.
    const float damage = (static_cast<float>(horse.horse_item.get_horse_charge()) + kBumpChargeBase) *
                         (-n.dot(v) + kBumpApproachBase) * speed * kBumpScale *
                         config::settings::battle.fHorseChargeDamageMultiplier;
    // A client lets its horse pass through a hard bump that the server decides.
    if (core::game_context().is_client() && damage > kClientIgnoreDamage &&
        infantry.channels[kLowerChannel].action != kBumpedAction) {
        // Infantry already in the bumped action does not come here and takes the hit below.
        horse.ignore_contact_with(infantry.id(), kClientIgnoreSeconds);
        return;
    }
    Hit hit;
    hit.reset();
    hit.kind = kHitContactOther;
    hit.flags |= kBumpFlags;
    hit.attacker = horse.id();
    hit.bone = kBumpBone;
    // A horse moving away from the contact gives a negative value, which becomes 0 instead of
    // healing.
    hit.raw_damage = std::min(std::max(damage, 0.0f), kMaxRawDamage);
    hit.damage_type = kAgentHorseContactsDamageBlunt;
    hit.kill_icon = kKillIconHorse;
    hit.swing_direction = core::Vec4{-n.x, -n.y, -n.z, 0.0f};
    hit.impact_direction = hit.swing_direction;
    hit.point = core::Vec4{contact.point.x, contact.point.y, contact.point.z, hit.point.w};
    // Armour has to come first, because keep_strongest_hit compares the final damage and only the
    // raw damage is set above.
    infantry.apply_armour(hit);
    infantry.keep_strongest_hit(hit);
}

}  // namespace zyn::mission
