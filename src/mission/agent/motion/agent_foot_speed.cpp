// How fast a human on foot may move: the movement keys as a direction,
// then the limits of the surroundings (water, rain), the ground's slope
// and steps, a running start, the load carried and the troop's fitness.
// The action state accelerates the agent towards the answer.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/foot_fitness.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/bodies/body.h"
#include "scene/lighting/weather.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kAgentFootSpeedWalking = 0x10;
// Both lists matter only while bCanReloadWhileMoving is on; otherwise get_input_direction tests
// neither of them.
constexpr int32_t kAimingActions[] = {182, 194, 197};
constexpr int32_t kReloadActions[] = {184, 185, 196, 199, 473, 474, 475, 483};
constexpr int32_t kBehaviourFlee = 15;
constexpr float kFleeFactor = 1.1f;
constexpr float kRainFactor = 0.9f;
// One metre below the level gives 0.5, and kWaterFloor takes over from 1.2 metres down.
constexpr float kWaterSlowing = 0.5f;  // per metre below the water level
constexpr float kWaterFloor = 0.4f;
// Serves both as the rate and as the cap, so the gain is full after one second.
constexpr float kRunStartGain = 0.2f;  // per second of the timer, at most 0.2
constexpr float kBackwardShare = 0.75f;
constexpr float kBackwardWalkShare = 0.7f;
constexpr float kForwardWalkShare = 0.6f;
constexpr float kSideShare = 0.85f;
constexpr float kSideExtraShare = 0.95f;
constexpr float kBackwardLimitShare = 0.9f;
constexpr float kBackwardThreshold = -0.1f;
constexpr float kMaxWalkSpeed = 2.25f;
constexpr float kSpeedPerFitness = 2.5f;
constexpr float kAgentFootSpeedTiny = 1e-10f;
constexpr uint32_t kAgentFootSpeedFaceFlagSteep = 0x10;
// The same face bit that agent_ground.cpp tests as kSteepFaceFlag, so the two values have to
// agree.
constexpr uint32_t kFaceFlagRough = 0x80000;
constexpr int32_t kThrowReadyAction = 178;

template <size_t N>
bool is_one_of(int32_t action, const int32_t (&list)[N])
{
    return std::find(std::begin(list), std::end(list), action) != std::end(list);
}

// Asked only for an agent moving backward with a ranged weapon in hand. The range 186 to 194 takes
// in one of kAimingActions, and 182 and 197 are the other two.
bool slows_backward_ranged(int32_t action)
{
    return action == kThrowReadyAction || action == 182 || (action >= 186 && action <= 194) || action == 197 ||
           action == 471;
}

// The ground's factor along the move direction; 1 on open ground where no
// face lies under the agent.
float slope_factor(const Agent& agent, float side, float forward)
{
    const resources::FaceBody* face = agent.ground_face;
    if (!face)
        return 1.0f;
    core::Vec3 n{side, forward, 0.0f};
    const float length = std::sqrt(n.x * n.x + n.y * n.y);
    // Only the direction of the input counts here, not its length. Without input the slope
    // straight ahead is used, which also avoids a division by zero.
    if (length > kAgentFootSpeedTiny) {
        n.x /= length;
        n.y /= length;
    } else {
        n = core::Vec3{0.0f, 1.0f, 0.0f};
    }
    const core::Position& frame = agent.frame;
    // Turns the agent's side and forward shares into a world direction through the axes of its
    // frame.
    const core::Vec3 d{n.x * frame.s.x + n.y * frame.f.x, n.x * frame.s.y + n.y * frame.f.y,
                       n.x * frame.s.z + n.y * frame.f.z};
    const core::Vec3 normal{face->normal.x, face->normal.y, face->normal.z};
    // The double cross product drops the part of d that points along the normal, leaving the move
    // direction laid onto the face. Its z over its length is the sine of the climb: positive
    // uphill, negative downhill.
    const core::Vec3 along = normal.cross(d.cross(normal));
    const float along_length = along.length();
    const float s = along_length > kAgentFootSpeedTiny ? along.z / along_length : 0.0f;
    const uint32_t flags = face->flags;
    float b = 1.0f;
    if (s > 0.01f) {
        // A 30 degree climb has s = 0.5 and leaves 0.6 of the speed.
        b = 1.0f - 0.8f * s;
        if (normal.z < 0.6f) {
            // Falls from 1 at a normal z of 0.6 to 0 at 0.3. A face with the first flag then stops
            // the climb entirely, while a rough one still lets the agent creep at 0.05; with both
            // flags the first one wins.
            const float t = std::max(normal.z - 0.3f, 0.0f) / 0.3f;
            if ((flags & kAgentFootSpeedFaceFlagSteep) != 0)
                b *= t;
            else if ((flags & kFaceFlagRough) != 0)
                b *= t + 0.05f;
        }
    } else if (s < -0.3f) {
        // Gentle descents, with s down to -0.3, cost nothing. At s = -0.5 the factor is 0.75, and
        // a flagged face with a normal z of 0.5 multiplies that by 0.65.
        b = 1.0f + 0.5f * s;
        if (normal.z < 0.7f && (flags & (kAgentFootSpeedFaceFlagSteep | kFaceFlagRough)) != 0)
            b *= 2.0f * std::max(normal.z - 0.2f, 0.0f) + 0.05f;
    }
    return b;
}

}  // namespace

// The result is in the agent's own axes, x to the side and y forward, and its length is the share
// of full speed the keys and the upper body action allow. foot_velocity relies on that length as
// one of its limits.
core::Vec3 Agent::get_input_direction() const
{
    const int32_t upper = channels[kUpperChannel].action;
    bool aiming = false;
    bool reloading = false;
    float proficiency = 0.0f;
    if (config::settings::battle.bCanReloadWhileMoving) {
        aiming = is_one_of(upper, kAimingActions);
        const script::ItemKind* weapon = wielded_kind(*this, 0);
        // Reloading counts only with a weapon in hand, which is what makes the use of the pointer
        // below valid. Without a troop the proficiency stays 0 and the slowest reload pace
        // applies.
        reloading = is_one_of(upper, kReloadActions) && weapon;
        if (reloading && troop >= 0) {
            const int32_t index = weapon->get_proficiency_index(false);
            if (index >= 0)
                proficiency = get_troop().get_proficiency(index);
        }
    }
    core::Vec3 v{static_cast<float>(movement_input[2]), static_cast<float>(movement_input[1]), 0.0f};
    const float squared = v.x * v.x + v.y * v.y;
    // No keys, or keys that cancel out, end here, before the division by the length.
    if (squared <= 0.0f)
        return core::Vec3{};
    const float length = std::sqrt(squared);
    v = core::Vec3{v.x / length, v.y / length, 0.0f};
    const bool walking = (movement_flags & kAgentFootSpeedWalking) != 0;
    const bool more_proficiency = config::settings::battle.bMoreProficiencyEffectForMovingSpeedWhileReloading;
    // Tested on the unit vector, so pure side movement is not backward. Walking or aiming backward
    // gives 0.75 * 0.7 = 0.525, and either one takes precedence over reloading.
    if (v.y < kBackwardThreshold) {
        v = v * kBackwardShare;
        if (walking || aiming)
            v = v * kBackwardWalkShare;
        else if (reloading)
            v = v * (more_proficiency ? std::min(0.0036f * proficiency, 0.7f) + 0.3f
                                      : std::min(0.0015f * proficiency, 0.3f) + 0.7f);
    } else if (walking || aiming) {
        v = v * kForwardWalkShare;
    } else if (reloading) {
        // A proficiency of 100 gives 0.46 with the stronger effect and 0.75 without it; the caps
        // make these at most 0.8 and 0.9.
        v = v * (more_proficiency ? std::min(0.0036f * proficiency, 0.7f) + 0.1f
                                  : std::min(0.0015f * proficiency, 0.3f) + 0.6f);
    } else if (movement_input[2] != 0) {
        // Diagonals are slowed as well, since any sideways key counts.
        v = v * kSideShare;
    }
    return v;
}

// Kept apart from foot_velocity so that the speed can be worked out from a given fitness. An agent
// without a troop keeps the defaults of FootFitness.
FootFitness read_foot_fitness(const Agent& agent)
{
    FootFitness fitness;
    if (agent.troop >= 0) {
        const script::Troop& record = agent.get_troop();
        fitness.pathfinding = static_cast<float>(record.get_skill_level(script::kSkillPathfinding));
        fitness.agility = static_cast<float>(record.get_attribute(script::kAttributeAgility));
    }
    return fitness;
}

core::Vec3 Agent::get_foot_velocity() const { return foot_velocity(*this, read_foot_fitness(*this)); }

// Three limits are built side by side: the keys' share (s), the surroundings (q) and the ground
// (p). The smallest one wins, so their slowdowns do not multiply: a walker at 0.6 loses nothing to
// rain at 0.9. The running start, flight and movement factor are in all three and scale the result
// whichever wins.
core::Vec3 foot_velocity(const Agent& agent, const FootFitness& fitness)
{
    const Mission& owner = *mission();
    float g = 1.0f;
    const float run = agent.melee_timers[1].get_elapsed_seconds();
    if (agent.step_flags[1] != 0 && run > 0.0f)
        g = 1.0f + std::min(kRunStartGain * run, kRunStartGain);
    const float flight = agent.ai.behaviour == kBehaviourFlee ? kFleeFactor : 1.0f;
    float surroundings = 1.0f;
    // Water replaces the rain factor rather than adding to it.
    if (agent.position.z < owner.water_level)
        surroundings = std::max(1.0f - kWaterSlowing * (owner.water_level - agent.position.z), kWaterFloor);
    else if (owner.weather.precipitation == scene::Weather::kPrecipitationRain)
        surroundings = kRainFactor;
    const float k = agent.factors[kFactorMovementSpeed];
    float q = surroundings * flight * g * k;
    core::Vec3 v = agent.get_input_direction() * (flight * g * k);
    const int32_t upper = agent.channels[kUpperChannel].action;
    // This and the next cut act on y before the length is taken, so they lower the pace and also
    // turn a diagonal move towards the side.
    if (upper == kThrowReadyAction && agent.channels[kUpperChannel].progress > 0.5f)
        v.y *= 0.8f;
    const script::ItemKind* weapon = wielded_kind(agent, 0);
    if (v.y < 0.0f && weapon && weapon->is_ranged_weapon() && slows_backward_ranged(upper))
        v.y *= 0.6f;
    float b = slope_factor(agent, v.x, v.y);
    // A step just climbed or descended; a client of a newer server never
    // gets a negative factor from a high step, nor the old 30 % off going down.
    const float step = agent.push_offset[2];
    const bool newer_rules = mission_network().joined_server_version() >= kNewerRulesServerVersion;
    // An offset of 0.5 gives 0.9 under either rule; one of -0.2 gives 0.9 under the newer rules
    // and 0.6 under the older.
    if (step > 0.0001f)
        b *= newer_rules ? std::max(1.0f - 0.2f * step, 0.0f) : 1.0f - 0.2f * step;
    else if (step < -0.0001f)
        b *= std::max((newer_rules ? 1.0f : 0.7f) + 0.5f * step, 0.0f);
    float p = b * flight * g * k;
    // The keys' own limit is left out, as get_input_direction has already reduced it for moving
    // backward.
    if (v.y < kBackwardThreshold) {
        p *= kBackwardLimitShare;
        q *= kBackwardLimitShare;
    }
    // Splits v into a unit direction and its length, so that the length can be compared with the
    // other limits.
    float s = std::sqrt(v.x * v.x + v.y * v.y);
    if (s > 0.0f)
        v = v * (1.0f / s);
    s = std::min({s, q, p});
    float load = agent.equipment_weight;
    // A weapon of length 100 and weight 2 adds 5 to the load.
    if (weapon)
        load += static_cast<float>(weapon->weapon_length) / 100.0f * weapon->weight * 2.5f;
    const float agility = fitness.agility;
    const float level = fitness.pathfinding;
    // The load divides the whole rating. With level 0, agility 10 and load 30 it is 17.5 with the
    // setting and 22.4 without.
    const float r = config::settings::battle.bCanRunFasterWithSkills
                        ? (6.0f * level + agility + 25.0f) * 30.0f / (load + 30.0f)
                        : (3.0f * level + 0.7f * agility + 25.0f) * 70.0f / (load + 70.0f);
    // Ratings of 17.5 and 22.4 become 1.075 and 1.124; however heavy the load, a positive rating
    // keeps this above 0.9.
    const float c = (r + 90.0f) / 100.0f;
    v.x *= s * kSpeedPerFitness * c * kSideExtraShare;
    v.y *= s * kSpeedPerFitness * c;
    // Caps the length and keeps the direction, so a fit agent walks no faster than 2.25.
    if ((agent.movement_flags & kAgentFootSpeedWalking) != 0 && v.x * v.x + v.y * v.y > kMaxWalkSpeed * kMaxWalkSpeed)
        v = v * (kMaxWalkSpeed / std::sqrt(v.x * v.x + v.y * v.y));
    return v;
}

}  // namespace zyn::mission
