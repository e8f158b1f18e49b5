// The ground step: the last stage of an agent's movement. It finds the face
// under the position the proxy reached, keeps a walking agent on it (small
// steps go into the push-out offset, which shows them smoothly), refuses
// moves that an AI or a horse must not take, starts falls and lands them
// (with the landing's damage), derives the velocity from what really
// moved, and commits the position unless it lies far outside the world.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_contacts.h"
#include "mission/agent/agent_network_events.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr int32_t kGroundSearches = 31;
constexpr float kGroundRetreat = 0.95f;  // each failed search keeps this much of the move
constexpr float kNoGroundMinHeight = 10.0f;
constexpr float kWallNormalZ = 0.1f;
constexpr float kSupportProbe = 0.4f;  // metres ahead where a step down is looked for
constexpr float kSupportBelow = -0.25f;
constexpr float kSupportAbove = 0.75f;
constexpr float kClosestPointRange = 0.1f;
constexpr float kUpSeenNormalZ = 0.65f;
constexpr platform::PhysicsShapeKind kSkippedSupportKind = platform::PhysicsShapeKind::list;
constexpr uint32_t kSteepFaceFlag = 0x80000;
constexpr float kHumanSteepBase = 1.6f;
constexpr float kHumanSteepAboveGround = 2.0f;
constexpr float kHumanSteepOnGround = 0.6f;
constexpr float kHorseSteepNormalZ = 0.8f;
constexpr float kHorseSlopeProbe = 0.8f;
constexpr float kHorseStepBelow = -0.2f;
constexpr float kHorseStepAbove = 0.25f;
constexpr float kFallMargin = 0.5f;
constexpr float kAiMaxDrop = 2.5f;
constexpr float kAiMaxDepth = 1.5f;
constexpr float kAiDaringSpeed = 5.0f;
constexpr float kFallActionDrop = 1.5f;
constexpr float kMaxClimb = -1.5f;
constexpr float kVisibleStep = 0.06f;
constexpr float kLandingSpeedCap = 50.0f;
constexpr float kHardLandingSpeed = 10.0f;
constexpr float kLandingPitchSpread = 0.1f;
constexpr FallDamageRule kHumanLanding{10.5f, -7.5f};
constexpr FallDamageRule kHorseLanding{9.0f, -6.5f};
constexpr float kFallDamageScale = 0.35f;
constexpr float kMountedFallFactor = 1.5f;
constexpr float kHitPointLift = 0.01f;
constexpr int32_t kHumanFallBone = 7;
constexpr int32_t kHorseFallBone = 2;
constexpr int32_t kFallDamageType = 3;
constexpr float kMinVelocityStep = 1e-5f;
constexpr float kSmoothingRate = 5.0f;
constexpr float kHumanSpeedLossRate = 9.9f;
constexpr float kRearMinSpeed = 3.0f;
constexpr float kRearMaxActual = 4.1f;
constexpr float kRearLoss = 5.2f;
constexpr float kCommitLimit = 9000.0f;
constexpr float kCellSize = 20.0f;
constexpr float kZeroLength = 1e-10f;

constexpr int32_t kActionFall = 4;
constexpr int32_t kActionLand = 5;
constexpr int32_t kActionLandHard = 6;
constexpr int32_t kActionHorseLand = 561;
constexpr int32_t kActionHorseRear = 559;
constexpr int32_t kVoiceNeigh = 0;
constexpr int32_t kSoundHumanLand = 30;
constexpr int32_t kSoundHumanLandWater = 32;
constexpr int32_t kSoundHorseLand = 34;
constexpr int32_t kSoundHorseLandWater = 36;

// What the closest points around the proxy tell about its footing.
struct SupportRules {
    float max_distance;
    float min_normal_z;
    float min_normal_z_crowded;  // with the crowd count of points
    bool crowded_exactly;        // exactly 4 points (grounded) or more than 4 (airborne)
    float near_q;
    bool steep_far;  // airborne: the far case wants a normal below 0.71
};

constexpr SupportRules kGroundedSupport{0.1f, 0.6f, 0.4f, true, 0.035f, false};
constexpr SupportRules kAirborneSupport{0.051f, 0.6f, 0.4f, false, 0.05f, true};
constexpr int32_t kCrowdPoints = 4;
constexpr float kFarNormalZ = 0.71f;
constexpr float kFarQ = 0.15f;

thread_local platform::PhysicsClosestPoints g_found_points;

bool supported_by_closest_points(const Agent& agent, const core::Vec4& at, const SupportRules& rules)
{
    if (!agent.proxy || !agent.proxy->character)
        return false;
    // A proxy writes whole points up to the count it answers, and only those
    // are read: one buffer per thread serves every check (a mission's agents
    // step one at a time), where a fresh one would set six points for each
    // check, most of which find nothing.
    platform::PhysicsClosestPoints& found = g_found_points;
    const int32_t count = agent.proxy->character->closest_points(kClosestPointRange, found);
    const bool crowded = rules.crowded_exactly ? count == kCrowdPoints : count > kCrowdPoints;
    const float min_n = crowded ? rules.min_normal_z_crowded : rules.min_normal_z;
    bool up_seen = false;
    for (int32_t i = 0; i < count; ++i) {
        const platform::PhysicsCollectedPoint& point = found.points[static_cast<size_t>(i)];
        const float n = point.normal.z;
        if (n >= kUpSeenNormalZ)
            up_seen = true;
        if (point.other_kind == kSkippedSupportKind)
            continue;
        if (!(point.distance >= 0.0f && point.distance < rules.max_distance && n > min_n))
            continue;
        const float dx = point.position.x - at.x;
        const float dy = point.position.y - at.y;
        const float q = dx * dx + dy * dy;
        const bool far_ok = rules.steep_far ? n < kFarNormalZ : n > kFarNormalZ;
        if (q < rules.near_q || (far_ok && q < kFarQ))
            return true;
    }
    return count == platform::kClosestPointCapacity && up_seen && at.z - agent.position.z >= 0.0f;
}

void search_ground(const scene::Scene* scene, const core::Vec3& point, float& height, const resources::FaceBody*& face)
{
    resources::FaceBody* found = nullptr;
    height = 0.0f;
    if (scene)
        scene->find_ground_below(point, height, found);
    face = found;
}

bool is_live_agent_id(int32_t id) { return id >= 0 && mission()->is_live_agent(id); }

}  // namespace

core::Vec4 Agent::get_look_ahead_ground_point() const
{
    core::Vec4 ahead = position + facing * kSupportProbe;
    const Mission* owner = mission();
    float height = 0.0f;
    const resources::FaceBody* face = nullptr;
    search_ground(owner ? owner->scene.get() : nullptr, ahead.to_vec3(), height, face);
    if (face)
        ahead.z = height;
    ahead.w = 0.0f;
    return ahead;
}

void Agent::update_ground(core::Vec4& p, const core::Vec3& correction, float turn_after, float turn_before,
                          bool may_rear, bool replaying, const core::Vec3& step_velocity, float dt)
{
    float g = 0.0f;
    const resources::FaceBody* face = find_ground_below(p, g);

    core::Vec3 direction = (p - position).to_vec3();
    if (direction.length() <= kZeroLength)
        direction = facing.to_vec3();
    direction = direction.normalized();

    bool landed = false;
    if (grounded != 0)
        follow_ground(p, g, face, direction, dt);
    else
        landed = land_from_air(p, g);
    if (landed)
        take_landing(p, g, face, replaying);

    take_velocity_from_motion(p, correction, may_rear, replaying, step_velocity, dt);

    // A turn the contacts refused is taken back.
    if (std::fabs(turn_before) > 0.0f && turn_after == 0.0f)
        set_facing_yaw(facing_yaw - turn_before);

    // The commit.
    if (p.z > -kCommitLimit && p.z < kCommitLimit) {
        position = p;
        replicate_position_cells();
        ground_face = face;
        if (grounded) {
            const scene::Entity* standing_on = find_face_entity(face);
            if (standing_on && standing_on->kind == scene::kMissionObjectEntityKind)
                (void)touch_scene_prop(standing_on->owner_index, true, position, face->normal);
        }
    }
}

// The ground under the position (its height in g), retreating towards the
// agent while there is none; a wall counts no higher than its highest corner.
const resources::FaceBody* Agent::find_ground_below(core::Vec4& p, float& g)
{
    const scene::Scene* scene = mission()->scene.get();
    const resources::FaceBody* face = nullptr;
    for (int32_t i = 0; i < kGroundSearches; ++i) {
        search_ground(scene, p.to_vec3(), g, face);
        if (face)
            break;
        p.x = position.x + kGroundRetreat * (p.x - position.x);
        p.y = position.y + kGroundRetreat * (p.y - position.y);
        p.z = position.z + kGroundRetreat * (p.z - position.z);
    }
    if (!face) {
        face = ground_face ? ground_face : (scene ? scene->find_upward_face() : nullptr);
        if (face) {
            const core::Vec4& first = face->world_points[0];
            p.x = first.x;
            p.y = first.y;
            p.z = std::max(first.z, kNoGroundMinHeight);
            g = first.z;
        } else {
            g = p.z;  // no scene at all: the ground follows the agent
        }
    }
    // A wall: the ground is no higher than its highest corner.
    if (face && face->normal.z < kWallNormalZ) {
        float top = face->world_points[0].z;
        for (int32_t i = 1; i < std::min(face->point_count, resources::FaceBody::kMaxPoints); ++i)
            top = std::max(top, face->world_points[i].z);
        g = std::min(g, top);
    }
    return face;
}

// On the ground: support, steep faces, a fall, a wall too high, or the step onto the ground.
void Agent::follow_ground(core::Vec4& p, float& g, const resources::FaceBody*& face, const core::Vec3& direction,
                          float dt)
{
    Mission& owner = *mission();
    const scene::Scene* scene = owner.scene.get();
    const core::GameContext& context = core::game_context();
    float e = position.z - g;
    bool support = false;
    // A step down ahead, or the closest points, hold the agent up.
    if (e > 0.0f) {
        float g2 = 0.0f;
        const resources::FaceBody* ahead = nullptr;
        search_ground(scene, (position.to_vec3() + direction * kSupportProbe), g2, ahead);
        const float below = position.z - g2;
        if (ahead != ground_face && below >= kSupportBelow && below < kSupportAbove) {
            support = true;
        } else if (supported_by_closest_points(*this, p, kGroundedSupport)) {
            support = true;
            e = 0.0f;
        }
    }
    // Steep faces.
    bool refused = false;
    if (face && (face->flags & kSteepFaceFlag) != 0) {
        if (kind == kAgentHuman) {
            const float limit = kHumanSteepBase * face->normal.z +
                                (e > 0.0f ? kHumanSteepAboveGround : kHumanSteepOnGround);
            const float speed = std::sqrt(local_speed[0] * local_speed[0] + local_speed[1] * local_speed[1]);
            if (speed > limit) {
                const float old_forward = local_speed[1];
                local_speed[0] *= limit / speed;
                local_speed[1] *= limit / speed;
                speed_loss += old_forward - local_speed[1];
            }
        } else if (face->normal.z < kHorseSteepNormalZ &&
                   (e < 0.0f || !ground_face || (ground_face->flags & kSteepFaceFlag) == 0)) {
            float g3 = 0.0f;
            const resources::FaceBody* ahead = nullptr;
            search_ground(scene, position.to_vec3() + direction * kHorseSlopeProbe, g3, ahead);
            const float rise = g - g3;
            refused = !(rise >= kHorseStepBelow && rise < kHorseStepAbove);
        }
    }
    if (refused) {
        p = position;
        g = position.z;
        face = ground_face;
        e = 0.0f;
    }
    // Falling.
    if (e > local_speed[1] * dt + kFallMargin) {
        const bool too_deep = e > kAiMaxDrop || g < owner.water_level - kAiMaxDepth;
        const bool follows_server = context.is_client() && owner.player_agent != id() &&
                                    !(has_rider() && rider == owner.player_agent);
        if (support) {
        } else if (controller == kControllerAi && too_deep && local_speed[1] < kAiDaringSpeed) {
            p = position;
            face = ground_face;
        } else if (!follows_server) {
            grounded = 0;
            const bool with_action = kind == kAgentHuman && e > kFallActionDrop;
            if (with_action)
                (void)set_action(kLowerChannel, kActionFall);
            if (context.is_server())
                send_agent_fall(*this, with_action);
        }
    } else if (e < kMaxClimb) {
        // A wall too high to climb.
        p = position;
        g = position.z;
        face = ground_face;
    } else if (!support) {
        p.z = g;
        if (std::fabs(e) > kVisibleStep)
            push_offset[2] += e;
    }
}

// In the air: landing on the ground or on what the proxy touches.
bool Agent::land_from_air(core::Vec4& p, float g)
{
    bool landed = false;
    if (g > p.z) {
        p.z = g;
        landed = true;
    } else if (velocity[2] < 3.0f && supported_by_closest_points(*this, p, kAirborneSupport)) {
        landed = true;
    }
    if (landed)
        grounded = 1;
    return landed;
}

// The landing: its action and sound, and the fall damage.
void Agent::take_landing(const core::Vec4& p, float g, const resources::FaceBody* face, bool replaying)
{
    Mission& owner = *mission();
    const core::GameContext& context = core::game_context();
    // The landing.
    const float s = std::min(core::Vec3{velocity[0], velocity[1], velocity[2]}.length(), kLandingSpeedCap);
    const bool in_water = g < owner.water_level;
    if (!replaying) {
        if (kind == kAgentHuman) {
            (void)set_action(kLowerChannel, s > kHardLandingSpeed ? kActionLandHard : kActionLand);
            const int32_t sound = in_water ? kSoundHumanLandWater : kSoundHumanLand;
            play_sound(false, sound, sound, kLandingPitchSpread);
        } else {
            (void)set_action(kLowerChannel, kActionHorseLand);
            const int32_t sound = in_water ? kSoundHorseLandWater : kSoundHorseLand;
            play_sound(false, sound, sound, kLandingPitchSpread);
        }
    }
    if (!context.is_client()) {
        const bool human = kind == kAgentHuman;
        int32_t attacker = id();
        if (is_live_agent_id(last_attacker))
            attacker = last_attacker;
        else if (!human && has_rider())
            attacker = rider;
        take_fall_damage(face ? face->normal : core::Vec4{0.0f, 0.0f, 1.0f, 0.0f},
                         human ? kHumanLanding : kHorseLanding, attacker, p);
    }
}

// The velocity from what really moved; a held-back agent loses forward speed, a horse may rear.
void Agent::take_velocity_from_motion(const core::Vec4& p, const core::Vec3& correction, bool may_rear, bool replaying,
                                      const core::Vec3& step_velocity, float dt)
{
    const core::GameContext& context = core::game_context();
    // The velocity from what really moved.
    if (dt > kMinVelocityStep) {
        const core::Vec3 moved = (p - position).to_vec3();
        const core::Vec3 actual = moved * (1.0f / dt);
        // The real motion, also for an agent knocked into the air: taking
        // the step's velocity less the real motion would leave it almost
        // nothing each frame, and it would sink slowly instead of falling.
        (void)step_velocity;
        velocity = {actual.x, actual.y, actual.z};
        const float k = kSmoothingRate * dt;
        for (size_t i = 0; i < 3; ++i)
            smoothed_velocity[i] = (1.0f - k) * smoothed_velocity[i] + k * velocity[i];
        // Held back: the forward speed follows what the agent achieved.
        const bool blocked = correction.x != 0.0f || correction.y != 0.0f;
        const bool did_move = !(moved == core::Vec3{});
        if (!did_move || blocked) {
            const float r = did_move ? moved.length() / dt : 0.0f;
            if (local_speed[1] > r) {
                speed_loss += local_speed[1] - r;
                if (kind == kAgentHuman) {
                    local_speed[1] -= (local_speed[1] - r) * dt * kHumanSpeedLossRate;
                } else if (may_rear && local_speed[1] > kRearMinSpeed && r < kRearMaxActual && speed_loss > kRearLoss) {
                    local_speed[1] = 0.0f;
                    if (!replaying && !context.is_client()) {
                        play_voice(true, kVoiceNeigh);
                        (void)set_action(kLowerChannel, kActionHorseRear);
                    }
                } else {
                    local_speed[1] = r;
                }
            }
            if (!did_move)
                local_speed = {};
        }
    }
}

void Agent::replicate_position_cells()
{
    if (!core::game_context().is_server())
        return;
    const float axes[3] = {position.x, position.y, position.z};
    for (int32_t axis = 0; axis < 3; ++axis) {
        const auto target = static_cast<int32_t>(std::floor(axes[axis] / kCellSize));
        int32_t& cell = network_cell[static_cast<size_t>(axis)];
        while (cell != target) {
            const bool negative = target < cell;
            cell += negative ? -1 : 1;
            send_agent_cell_step(*this, axis, negative);
        }
    }
    if (!(kind == kAgentHuman && mount >= 0)) {
        set_agent_cell_offset(*this, core::Vec3{position.x - kCellSize * static_cast<float>(network_cell[0]),
                                                position.y - kCellSize * static_cast<float>(network_cell[1]),
                                                position.z - kCellSize * static_cast<float>(network_cell[2])});
    }
}

void Agent::keep_strongest_hit(const Hit& hit)
{
    if (has_pending_hit && hit.damage < pending_hit.damage)
        return;
    pending_hit = hit;
    has_pending_hit = 1;
}

void Agent::take_fall_damage(const core::Vec4& normal, const FallDamageRule& rule, int32_t attacker,
                             const core::Vec4& at)
{
    core::Vec3 u{velocity[0], velocity[1], velocity[2]};
    const float s = std::min(u.length(), kLandingSpeedCap);
    u = u.normalized();
    if (s <= rule.min_speed || smoothed_velocity[2] >= rule.max_descent)
        return;
    const bool human = kind == kAgentHuman;
    Hit hit;
    hit.kind = kHitFall;
    hit.flags |= kHitFlagPhysical;
    hit.attacker = attacker;
    hit.point = core::Vec4{at.x, at.y, at.z + kHitPointLift, hit.point.w};
    hit.swing_direction = core::Vec4{normal.x, normal.y, normal.z, 0.0f};
    hit.impact_direction = hit.swing_direction;
    hit.bone = human ? kHumanFallBone : kHorseFallBone;
    hit.damage_type = kFallDamageType;
    hit.kill_icon = 0;
    float damage = (1.0f - normal.dot3(u)) * (s - 7.0f) * kFallDamageScale * (s - 6.0f) *
                   config::settings::battle.fFallDamageMultiplier;
    if (!human || mount >= 0)
        damage *= kMountedFallFactor;
    hit.raw_damage = std::min(damage, kMaxRawDamage);
    apply_armour(hit);
    keep_strongest_hit(hit);
}

}  // namespace zyn::mission
