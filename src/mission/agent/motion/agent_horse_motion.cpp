// A horse's motion under its reins: steering whose rate falls with speed
// and rises with the rider's skill, a speed that builds towards a gallop or
// backs up, a cap from the horse's speed rating, the ground's slope and
// the weather, and the gait with its lower-body action and neck.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/motion/horse_motion.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "resources/bodies/body.h"
#include "scene/lighting/weather.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

// Each row holds lower speed, upper speed, action and reference speed, and the row index is the
// gait number kept in the movement flags. From row 2 on, neighbouring bands overlap: at 2.05 a
// horse in gait 2 stays there (upper 2.1) and one in gait 3 stays too (lower 2.0), so a speed near
// a border does not flip the action.
const HorseGait kHorseGaits[kHorseGaitCount] = {
    {-3.0f, -0.01f, 558, 1.0f}, {-0.01f, 0.01f, 553, 1.0f}, {0.2f, 2.1f, 554, 1.7f},
    {2.0f, 3.9f, 555, 2.0f},    {3.8f, 6.3f, 556, 3.0f},    {6.2f, 200.5f, 557, 4.8f},
};

namespace {

constexpr uint32_t kGaitMask = 0x7;
// These two bits remember which way the horse set off. They are set only when neither is present
// and cleared only when it coasts to rest.
constexpr uint32_t kAccelerating = 0x10;
constexpr uint32_t kBraking = 0x20;
constexpr int32_t kStandingGait = 1;
constexpr int32_t kGallopGait = 5;
constexpr int32_t kTurnRightAction = 562;
constexpr int32_t kTurnLeftAction = 563;
constexpr int32_t kNeckRightAction = 564;
constexpr int32_t kNeckLeftAction = 565;
constexpr int32_t kReinInAction = 566;
constexpr int32_t kHorseJumpAction = 560;
constexpr float kTurning = 0.1f;
constexpr float kBackingStart = -0.9f;
constexpr float kSnapToRest = 0.9f;
constexpr float kTopSpeed = 18.0f;
constexpr float kGrowth = 0.0006f;
constexpr float kDrag = 0.01f;
constexpr float kBrakeRate = 0.08f;
constexpr float kBackingRate = 0.5f;
constexpr float kStartShare = 0.04f;
constexpr float kCapPerRating = 0.19f;
constexpr float kCapPerSkill = 0.02f;
constexpr float kWaterSlowing = 0.6f;
constexpr float kWaterFloor = 0.3f;
constexpr float kRainFactor = 0.9f;
constexpr float kNightFactor = 0.9f;  // and again at night
constexpr float kRollPerTurn = 0.007f;
constexpr float kNeckKeep = 0.97f;
constexpr float kNeckStep = 0.006f;
constexpr float kSnortWait = 1.2f;
constexpr float kSnortAlways = 30.2f;
constexpr float kSnortChance = 0.05f;
constexpr int32_t kSlotHorseSnort = 108;
constexpr int32_t kSlotHorseJump = 33;
constexpr int32_t kSlotHorseJumpWater = 35;
constexpr float kJumpPitchSpread = 0.1f;
constexpr uint32_t kHorseNoSnort = 0x400000;  // high half of the item flags
constexpr uint32_t kHorseNoJump = 0x800000;
constexpr float kJumpSpeed = 3.5f;
constexpr float kClientJumpSpeed = 3.0f;
constexpr float kHorseJumpLift = 6.0f;
constexpr float kServerCooldownShare = 0.9f;
constexpr uint32_t kFaceFlagsSteep = 0x80010;
constexpr float kStill = 0.001f;
constexpr int32_t kDefaultSkill = 5;

// A horse without an item kind yields 0, so it counts as having neither the no-snort nor the
// no-jump flag. The masks tested against the result are for the upper 32 bits shifted down.
uint32_t horse_flags_high(const Agent& horse)
{
    const script::ItemKind* kind = horse.horse_item.find_kind();
    return kind ? static_cast<uint32_t>(kind->flags >> 32) : 0u;
}

// The speed cap along the ground: slower uphill, and on steep faces slower still.
float slope_cap(const Agent& horse, float v, float cap)
{
    const resources::FaceBody* face = horse.ground_face;
    if (!face)
        return cap;
    const core::Vec3 n{face->normal.x, face->normal.y, face->normal.z};
    const core::Vec3 motion{v * horse.frame.f.x, v * horse.frame.f.y, v * horse.frame.f.z};
    // The motion is projected onto the face, so the z of the unit result is the sine of the climb.
    // Because the motion carries the sign of v, backing up a hill counts as uphill too.
    const core::Vec3 d = n.cross(motion.cross(n)).normalized();
    const float h = d.z;
    const bool steep_face = (face->flags & kFaceFlagsSteep) == kFaceFlagsSteep;
    if (h > 0.01f) {
        // At h = 0.5 the cap falls to 0.55 of itself. A steep face with n.z = 0.8 multiplies that
        // by 0.3 * 1.85, about 0.56, and from n.z = 0.5 down the cap is 0.
        float result = (1.0f - 0.9f * h) * cap;
        if (n.z < 0.9f && steep_face)
            result *= std::max(n.z - 0.5f, 0.0f) * 1.8518518f;
        return result;
    }
    if (h < -0.27f) {
        // Gentle descents down to h = -0.27 cost nothing; at h = -0.47 the cap is 0.74 of itself.
        // The added 0.05 keeps a steep face from stopping the horse altogether on the way down.
        float result = (1.0f - (-0.27f - h) * 1.3f) * cap;
        if (n.z < 0.8f && steep_face)
            result *= std::max(n.z - 0.25f, 0.0f) * 1.6666665f + 0.05f;
        return result;
    }
    return cap;
}

}  // namespace

// Moves by one gait at most per call, so a jump in speed passes through the gaits between: from
// gait 2 at speed 7 it takes three calls to reach 5.
int32_t next_horse_gait(int32_t gait, float speed)
{
    // The three gait bits can hold 6 or 7, which would index past the table.
    gait = std::clamp(gait, 0, kHorseGaitCount - 1);
    if (speed > kHorseGaits[gait].upper)
        ++gait;
    else if (speed < kHorseGaits[gait].lower)
        --gait;
    return std::clamp(gait, 0, kHorseGaitCount - 1);
}

// The steering uses the speed left by the previous step; then the speed changes, is capped, and
// the gait follows from the capped value. A replayed step updates the motion state but skips
// actions, sounds, the snort timer and the neck.
void update_horse_motion(Agent& horse, float dt, bool replaying)
{
    const Mission& owner = *mission();
    // Water, rain.
    float surroundings = 1.0f;
    // Half a metre of water leaves 0.7 of the cap, and from about 1.17 m the floor of 0.3 holds.
    // Rain and night count only out of the water, where together they give 0.81.
    if (owner.water_level > horse.position.z)
        surroundings = std::max(1.0f - (owner.water_level - horse.position.z) * kWaterSlowing, kWaterFloor);
    else {
        if (owner.weather.precipitation == scene::Weather::kPrecipitationRain)
            surroundings = kRainFactor;
        if (!owner.campaign.daytime)
            surroundings *= kNightFactor;
    }
    // The rider's riding skill.
    const bool nerf = config::settings::battle.bNerfHorseManeuver;
    float skill = kDefaultSkill;
    float rider_factor = 1.0f;
    const bool ridden = horse.has_rider();
    if (ridden) {
        const Agent& rider = horse.get_rider();
        skill = rider.troop >= 0 ? static_cast<float>(rider.get_troop().get_skill_level(script::kSkillRiding)) : 0.0f;
        // Riding skill 5 gives exactly 1 with the nerf setting on; without it skill 2 does, and
        // skill 5 gives about 1.11.
        rider_factor = nerf ? (skill + 40.0f) / 45.0f : (skill + 25.0f) / 27.0f;
    }
    // The turn rate from the maneuver.
    float& v = horse.local_speed[1];
    const int32_t turn = horse.movement_input[0];
    const float o = turn == 1 ? 0.7f : turn == 2 ? 1.0f : turn == -1 ? -0.7f : turn == -2 ? -1.0f : 0.0f;
    const float maneuver = static_cast<float>(horse.horse_item.get_horse_maneuver());
    // The lower bound keeps the division sound at rest and when backing, where v is zero or
    // negative. Above it the steering weakens with speed: at 10 it is 2.5 times weaker than at 4.
    const float divisor = std::max(nerf ? 5.0f : 4.0f, v);
    // Input adds to the turn rate instead of setting it. With maneuver 39, full rein, factor 1,
    // divisor 4 and dt 0.01 the step adds 0.1.
    horse.turn_rate += (maneuver + 1.0f) * dt * o * rider_factor / divisor;
    horse.action_state_values[1] -= horse.turn_rate * v * kRollPerTurn * dt;
    horse.set_facing_yaw(horse.facing_yaw + horse.turn_rate * dt);
    // The gait flags from the input.
    uint32_t& flags = horse.movement_flags;
    const uint32_t input = horse.action_controls;
    const int32_t gait_before = static_cast<int32_t>(flags & kGaitMask);
    if ((input & kInputFaster) != 0) {
        if ((flags & (kAccelerating | kBraking)) == 0) {
            flags |= kAccelerating;
            // Setting off replaces the speed: maneuver 41 with factor 1 starts the horse at 1.6.
            // Later steps add less and less as v nears kTopSpeed.
            v = (maneuver - 1.0f) * rider_factor * kStartShare;
        } else if ((flags & kAccelerating) != 0) {
            v += (skill + 3.0f) * maneuver * (kTopSpeed - v) * dt * kGrowth;
        } else {
            // A backing horse gains 1 per second and snaps to rest above -0.9. The braking bit
            // stays set, so it does not set off forward until the input is released and the
            // coasting branch clears the bit.
            v += dt;
            if (v > kBackingStart)
                v = 0.0f;
        }
    } else if ((input & kInputSlower) != 0) {
        if (!replaying && std::fabs(horse.turn_rate) <= kTurning && gait_before != kStandingGait)
            horse.set_action(kUpperChannel, kReinInAction);
        if ((flags & (kAccelerating | kBraking)) == 0) {
            flags |= kBraking;
            // Backing starts at -0.9 and the clamp below stops it at -1 or nearer zero, so full
            // backing speed is reached within 0.2 s.
            v = kBackingStart;
        } else if ((flags & kBraking) != 0) {
            v -= kBackingRate * dt;
        } else {
            // Maneuver 40 sheds 3.2 per second. At rest the accelerating bit is still set, so
            // holding the rein keeps the horse standing instead of sending it backwards.
            v -= maneuver * kBrakeRate * dt;
            if (v < kSnapToRest)
                v = 0.0f;
        }
    } else {
        v *= 1.0f - kDrag * dt;
        if (std::fabs(v) < kSnapToRest)
            v = 0.0f;
        if (v == 0.0f)
            flags &= ~(kAccelerating | kBraking);
    }
    // The speed cap.
    float cap = (static_cast<float>(horse.horse_item.get_horse_speed()) + 1.0f) * kCapPerRating * surroundings *
                (1.0f + kCapPerSkill * skill);
    if (ridden)
        cap *= horse.get_rider().action_speed;
    // A client of a newer server backs no faster than the cap lets it go forward.
    const float limited = slope_cap(horse, v, cap);
    const float floor = mission_network().joined_server_version() >= kNewerRulesServerVersion
                            ? std::max(-limited, -1.0f)
                            : -1.0f;
    // The upper bound is raised to the floor when needed because std::clamp requires its bounds in
    // order.
    v = std::clamp(v, floor, std::max(limited, floor));
    // The gait's action.
    const int32_t gait = next_horse_gait(gait_before, v);
    if (!replaying) {
        int32_t action = kHorseGaits[gait].action;
        if (gait == kStandingGait) {
            if (horse.turn_rate < -kTurning)
                action = kTurnRightAction;
            else if (horse.turn_rate > kTurning)
                action = kTurnLeftAction;
        }
        horse.set_action(kLowerChannel, action);
        core::Timer& snort = horse.state_timers[kTimerActionState];
        if (gait == kStandingGait && (horse_flags_high(horse) & kHorseNoSnort) == 0 &&
            snort.get_elapsed_seconds() > kSnortWait) {
            // Between 1.2 and 30.2 seconds each step has a 5 percent chance of a snort; after that
            // it is certain.
            if (snort.get_elapsed_seconds() > kSnortAlways || core::random_unit_float() < kSnortChance) {
                horse.play_sound(false, kSlotHorseSnort, kSlotHorseSnort, 0.0f);
                snort.reset();
            }
        } else if (gait == kGallopGait && ridden && horse.rider == owner.player_agent &&
                   snort.get_elapsed_seconds() > kSnortWait) {
            snort.reset();
        }
    }
    // The ratio of speed to the gait's reference sets the pace of the animation: a gallop at 9.6
    // with scale 1 gives 2, hence a forced duration of 0.5. Near rest the duration is 1, which
    // avoids dividing by zero.
    horse.move_value = std::fabs(v) / (kHorseGaits[gait].reference * horse.scale);
    if (!replaying)
        horse.channels[kLowerChannel].forced_duration = horse.move_value <= kStill ? 1.0f : 1.0f / horse.move_value;
    flags = (flags & ~kGaitMask) | static_cast<uint32_t>(gait);
    // The neck turns with the horse.
    if (!replaying) {
        // This decay is per step, not per second. With a steady turn the value settles where 3
        // percent of it equals kNeckStep, at 0.2 either way.
        horse.action_state_decay *= kNeckKeep;
        if (horse.turn_rate < -kTurning) {
            horse.set_action(kUpperChannel, kNeckRightAction);
            horse.action_state_decay -= kNeckStep;
        } else if (horse.turn_rate > kTurning) {
            horse.set_action(kUpperChannel, kNeckLeftAction);
            horse.action_state_decay += kNeckStep;
        } else if (!((input & kInputSlower) != 0 && gait != kStandingGait)) {
            horse.set_action(kUpperChannel, -1);
        }
    }
}

void try_horse_jump(Agent& horse, bool replaying)
{
    const core::GameContext& context = core::game_context();
    const Mission& owner = *mission();
    const bool lenient = (context.network_mode == core::NetworkMode::hosted_server || context.is_client()) &&
                         horse.controller != kControllerLocalPlayer;
    // For a horse the local player does not control, a hosted server or a client accepts a speed
    // of 3.2, which would be too slow for the player's own.
    const float needed = lenient ? kClientJumpSpeed : kJumpSpeed;
    if (horse.local_speed[1] <= needed || (horse_flags_high(horse) & kHorseNoJump) != 0)
        return;
    // Leaving the ground takes the horse out of control, and apply_frame_impulse adds impulses
    // only then. Were it still grounded and under control, the lift below would be dropped.
    horse.grounded = 0;
    horse.frame_impulse[2] += kHorseJumpLift;
    send_jump_event(horse);
    float cooldown = config::settings::battle.fHorseJumpCooldown;
    if (context.is_server() && !(horse.has_rider() && horse.rider == owner.player_agent))
        cooldown *= kServerCooldownShare;
    horse.state_timers[kTimerKickCooldown].reset_delayed(cooldown);
    if (!replaying) {
        horse.set_action(kLowerChannel, kHorseJumpAction);
        const int32_t sound = horse.position.z < owner.water_level ? kSlotHorseJumpWater : kSlotHorseJump;
        horse.play_sound(false, sound, sound, kJumpPitchSpread);
    }
}

}  // namespace zyn::mission
