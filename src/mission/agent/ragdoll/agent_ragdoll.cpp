// A dying body's ragdoll: physics bodies built from the last animated pose
// (one capsule per bone with ragdoll capsules, joined to the nearest
// ancestor that has a body), the push of the killing shot, and the rules
// that purge it or leave a corpse in its place.

#include <algorithm>
#include <cmath>
#include <vector>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/math/position.h"
#include "core/random/random_draws.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/mission.h"
#include "platform/physics/physics_world.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"

namespace zyn::mission {

namespace {

constexpr float kMinPoseStep = 0.001f;  // seconds; a shorter last pose step has no usable velocities
constexpr float kFallbackPoseStep = 0.1f;
constexpr float kMaxStartSpeed = 50.0f;    // units per second, each component
constexpr float kMaxStartTurn = 10.0f;     // radians per second, each component
constexpr float kCorpseAfter = 3.0f;       // seconds after death without a ragdoll
constexpr float kShotPushSeconds = 0.35f;  // the killing shot pushes this long
constexpr float kShotForce = 85.0f * 0.85f;
constexpr float kShotPushCooldown = 0.025f;  // seconds between pushes
constexpr float kMaxRagdollCoordinate = 1.0e6f;
constexpr int32_t kRootBone = 0;
constexpr int32_t kCheckedBone = 7;  // with the root, the bone whose body is checked after a push
constexpr float kForceScalePerMass = 0.5f;
constexpr float kMinForceScale = 1.0f;
constexpr float kMaxForceScale = 10.0f;
constexpr float kMinPushStep = 0.025f;   // seconds a push acts at least
constexpr float kChildShareBase = 0.4f;  // a child takes 0.4 to 0.7 of its parent's push
constexpr float kChildShareSpread = 0.3f;
constexpr float kInertiaBalance = 1.5f;  // joined bodies' inertias within this ratio
// The capsule that takes the place of a horse's back under its fallen
// rider, in the horse's root bone frame and units of the horse's scale.
constexpr float kHorseBackRadius = 0.2414f;
constexpr core::Vec3 kHorseBackAxis{0.0f, 1.2886f, 0.06f};
constexpr float kHorseBackCentre = 0.5443f;  // along the root bone's forward axis
// The ground a ragdoll lies on: a grid of ground heights around the body.
constexpr int32_t kGroundCellsPerSide = 8;
constexpr float kGroundCell = 0.75f;        // units between grid points
constexpr float kGroundProbeHeight = 3.0f;  // the ground is searched from this far above the agent

core::Vec3 turned_by(const core::Rotation& by, const core::Vec3& v)
{
    return by.s.to_vec3() * v.x + by.f.to_vec3() * v.y + by.u.to_vec3() * v.z;
}

core::Vec3 clamp_each(const core::Vec3& v, float limit)
{
    return {std::clamp(v.x, -limit, limit), std::clamp(v.y, -limit, limit), std::clamp(v.z, -limit, limit)};
}

platform::PhysicsVector to_kit(const core::Vec3& v) { return {v.x, v.y, v.z}; }

// A frame whose first row runs along the axis (normalised), at `origin`.
core::Position capsule_frame(const core::Vec3& axis, const core::Vec3& origin)
{
    core::Position result;
    result.set_identity();
    const core::Vec3 s = axis.normalized();
    const core::Vec3 helper = std::fabs(s.z) < 0.9f ? core::Vec3{0.0f, 0.0f, 1.0f} : core::Vec3{1.0f, 0.0f, 0.0f};
    const core::Vec3 f = helper.cross(s).normalized();
    const core::Vec3 u = s.cross(f);
    result.s = core::Vec4{s.x, s.y, s.z, 0.0f};
    result.f = core::Vec4{f.x, f.y, f.z, 0.0f};
    result.u = core::Vec4{u.x, u.y, u.z, 0.0f};
    result.origin = core::Vec4{origin.x, origin.y, origin.z, 1.0f};
    return result;
}

// Whether a rigid body already stands for the ground face: the terrain's
// faces while its body is in the world.
bool ground_has_rigid_body(const resources::FaceBody& face, bool terrain_body)
{
    return terrain_body && (face.flags & scene::kTerrainFaceFlag) != 0;
}

// The scene's ground around the agent as a triangle grid, so the ragdoll
// lies where the agent stood, where the ground under it has no rigid body
// of its own. Where it has one (the terrain's) the ragdoll lies on that:
// a second ground there would only double every bone's ground contacts.
void add_ground_under(const Agent& agent, const Mission& owner, int32_t slot)
{
    if (!owner.scene)
        return;
    const bool terrain_body = scene::terrain_generator().has_terrain_body_in_world();
    constexpr int32_t kSide = kGroundCellsPerSide + 1;
    constexpr float kHalf = kGroundCell * kGroundCellsPerSide * 0.5f;
    std::vector<platform::PhysicsVector> vertices;
    vertices.reserve(kSide * kSide);
    bool uncovered = false;  // a face found with no rigid body of its own
    for (int32_t j = 0; j < kSide; ++j) {
        for (int32_t i = 0; i < kSide; ++i) {
            const core::Vec3 probe{agent.position.x - kHalf + kGroundCell * static_cast<float>(i),
                                   agent.position.y - kHalf + kGroundCell * static_cast<float>(j),
                                   agent.position.z + kGroundProbeHeight};
            float height = agent.position.z;
            resources::FaceBody* face = nullptr;
            owner.scene->find_ground_below(probe, height, face);
            if (face)
                uncovered = uncovered || !ground_has_rigid_body(*face, terrain_body);
            else
                height = agent.position.z;
            vertices.push_back({probe.x, probe.y, height});
        }
    }
    if (!uncovered)
        return;
    std::vector<int32_t> indices;
    indices.reserve(kGroundCellsPerSide * kGroundCellsPerSide * 6);
    for (int32_t j = 0; j < kGroundCellsPerSide; ++j) {
        for (int32_t i = 0; i < kGroundCellsPerSide; ++i) {
            const int32_t a = j * kSide + i;
            const int32_t b = a + 1;
            const int32_t c = a + kSide;
            const int32_t d = c + 1;
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
    (void)scene::physics_bridge().add_ragdoll_ground(slot, vertices, indices);
}

}  // namespace

core::Position horse_back_frame(const Agent& horse, resources::SkeletonAnimator& skeleton)
{
    core::Position back = horse.render_frame.transform_to_global(skeleton.get_bone_frame(kRootBone));
    back.normalize_axes();
    return back;
}

resources::SkeletonAnimator* Agent::build_ragdoll()
{
    Mission& owner = *mission();
    scene::PhysicsBridge& bridge = scene::physics_bridge();
    resources::SkeletonAnimator* skeleton = agent_skeleton(*this);
    if (!skeleton || !bridge.has_world() || !bone_has_ragdoll_body(*skeleton, kRootBone))
        return nullptr;
    const int32_t count = skeleton->bone_count();

    // The registry slot and its empty system.
    const int32_t slot = bridge.take_slot();
    if (!bridge.create_system(slot)) {
        bridge.release_slot(slot);
        return nullptr;
    }

    // The velocities of the last pose step.
    if (skeleton->last_step < kMinPoseStep)
        skeleton->last_step = kFallbackPoseStep;
    skeleton->compute_handoff_velocities();

    // The bones' world frames (unscaled axes) and turning speeds.
    std::vector<core::Position> world(static_cast<size_t>(count));
    std::vector<core::Vec3> spin(static_cast<size_t>(count));
    for (int32_t b = 0; b < count; ++b) {
        const core::Position& model = skeleton->get_bone_frame(b);
        core::Position& w = world[static_cast<size_t>(b)];
        w = render_frame.transform_to_global(model);
        w.orthonormalize();
        spin[static_cast<size_t>(b)] = turned_by(frame, turned_by(model, skeleton->bone(b).angular_velocity));
    }

    // What each bone gains from the turning of its ancestors: the parent
    // always, further ancestors only when they have bodies of their own.
    std::vector<core::Vec3> linear_sum(static_cast<size_t>(count));
    std::vector<core::Vec3> angular_sum(static_cast<size_t>(count));
    for (int32_t j = 0; j < count; ++j) {
        const core::Vec3 at = world[static_cast<size_t>(j)].origin.to_vec3();
        bool parent = true;
        for (int32_t k = skeleton->bone(j).parent; k >= 0; k = skeleton->bone(k).parent) {
            if (parent || bone_has_ragdoll_body(*skeleton, k)) {
                const core::Vec3& w = spin[static_cast<size_t>(k)];
                linear_sum[static_cast<size_t>(j)] += w.cross(at - world[static_cast<size_t>(k)].origin.to_vec3());
                angular_sum[static_cast<size_t>(j)] += w;
            }
            parent = false;
        }
    }

    // The bodies, each joined to the nearest ancestor that has one.
    ragdoll.mount_velocity = core::Vec4{};
    core::Vec3 carried{smoothed_velocity[0], smoothed_velocity[1], smoothed_velocity[2]};
    if (mount != -1) {
        if (owner.is_live_agent(mount)) {
            const std::array<float, 3>& v = owner.get_agent(mount).velocity;
            ragdoll.mount_velocity = core::Vec4{v[0], v[1], v[2], 0.0f};
        }
        carried = core::Vec3{};
    }
    const core::Vec3 root_speed = turned_by(frame, skeleton->root_velocity) + carried;
    std::vector<platform::PhysicsBody*> bodies(static_cast<size_t>(count), nullptr);
    for (int32_t b = 0; b < count; ++b) {
        if (!bone_has_ragdoll_body(*skeleton, b))
            continue;
        const resources::SkeletonBone& definition = *skeleton->bone(b).skeleton_bone;
        // The last ragdoll capsule shapes the body.
        const resources::BoneCapsule& capsule =
            definition.capsules[static_cast<size_t>(definition.ragdoll_capsules.back())];
        const core::Vec3 axis = capsule.end2 - capsule.end1;
        const float length = axis.length() * scale;
        const float radius = capsule.radius * scale;
        const core::Position shape = capsule_frame(axis, (capsule.end1 + capsule.end2) * (0.5f * scale));

        platform::PhysicsBody* parent = nullptr;
        for (int32_t k = skeleton->bone(b).parent; k >= 0 && !parent; k = skeleton->bone(k).parent)
            parent = bodies[static_cast<size_t>(k)];
        const core::Position& placed = world[static_cast<size_t>(b)];
        const core::Position bone_frame =
            parent ? scene::from_physics_transform(parent->transform()).transform_to_local(placed) : placed;
        scene::RagdollBoneLimits limits;
        limits.socket_direction = turned_by(frame, definition.socket_dir);
        limits.plane_direction = turned_by(frame, definition.plane_dir);
        limits.cone_min = definition.bone_cone_min;
        limits.cone_max = definition.bone_cone_max;
        limits.plane_min = definition.bone_plane_min;
        limits.plane_max = definition.bone_plane_max;
        limits.twist_min = definition.bone_twist_limit_min;
        limits.twist_max = definition.bone_twist_limit_max;
        platform::PhysicsBody* body = bridge.add_ragdoll_bone(definition.bone_mass, slot, parent, bone_frame, radius,
                                                              length, shape, limits, index);
        if (!body) {
            bridge.release_slot(slot);
            return nullptr;
        }
        bodies[static_cast<size_t>(b)] = body;
        // The starting velocities of the pose.
        const core::Vec3 linear = clamp_each(linear_sum[static_cast<size_t>(b)] + root_speed, kMaxStartSpeed);
        const core::Vec3 angular = clamp_each(angular_sum[static_cast<size_t>(b)] + spin[static_cast<size_t>(b)],
                                              kMaxStartTurn);
        body->activate();
        body->set_velocities(to_kit(linear), to_kit(angular));
    }

    // Light limbs on a heavy trunk jitter: the joint tree's inertias are
    // evened out from the first body.
    if (const scene::PhysicsSlot* made = bridge.slot(slot); made && made->system && bodies[kRootBone])
        made->system->balance_inertias(*bodies[kRootBone], kInertiaBalance);

    // Every body exactly at its bone (a child was placed through its parent's body).
    for (int32_t b = 0; b < count; ++b) {
        if (platform::PhysicsBody* body = bodies[static_cast<size_t>(b)])
            body->set_transform(scene::to_physics_transform(world[static_cast<size_t>(b)]));
    }
    add_ground_under(*this, owner, slot);

    // A rider killed in the saddle falls onto his horse's back, not through it.
    horse_body = nullptr;
    if (mount_at_death >= 0 && owner.is_live_agent(mount_at_death)) {
        const Agent& horse = owner.get_agent(mount_at_death);
        if (resources::SkeletonAnimator* horse_skeleton = agent_skeleton(horse)) {
            const float s = horse.scale;
            const core::Position back = horse_back_frame(horse, *horse_skeleton);
            const core::Position shape = capsule_frame(kHorseBackAxis, core::Vec3{0.0f, kHorseBackCentre * s, 0.0f});
            horse_body = bridge.add_capsule_body(kHorseBackRadius * s, kHorseBackAxis.length() * s, slot, 0.0f, back,
                                                 shape);
            if (horse_body)
                horse_body->set_collision_layer(scene::kRagdollGroundLayer);
        }
    }

    // The ragdoll starts in the air.
    ragdoll.index = slot;
    ragdoll.active = 1;
    ragdoll.on_ground = 0;
    ragdoll.first_frame = {1, 1};
    ragdoll_landing_z = world[kRootBone].origin.z;
    skeleton->physics_driven = true;
    ++owner.ragdoll_tally.made;
    return skeleton;
}

void Agent::destroy_ragdoll(bool fade)
{
    scene::physics_bridge().release_slot(ragdoll.index);
    ragdoll.index = -1;
    horse_body = nullptr;
    if (ragdoll.active)
        ++mission()->ragdoll_tally.purged;
    ragdoll.active = 0;
    turn_into_corpse(fade);
}

void Agent::push_ragdoll_bone(const core::Vec3& force, int32_t bone)
{
    resources::SkeletonAnimator* skeleton = agent_skeleton(*this);
    if (!skeleton || bone < 0 || bone >= skeleton->bone_count())
        return;
    if (platform::PhysicsBody* body = ragdoll_bone_body(*this, bone)) {
        const float k = std::clamp(ragdoll_bone_mass(*this, bone) * kForceScalePerMass, kMinForceScale, kMaxForceScale);
        body->activate();
        body->apply_force(to_kit(force * k), std::max(core::clock_delta[core::kMissionClock], kMinPushStep));
    }
    // A copy: the recursion below reads the same list.
    const std::vector<int32_t> children = skeleton->bone(bone).children;
    for (const int32_t child : children) {
        if (child != bone)
            push_ragdoll_bone(force * (kChildShareBase + kChildShareSpread * core::random_unit_float()), child);
    }
}

void Agent::push_ragdoll_chain(const core::Vec3& force, int32_t bone)
{
    resources::SkeletonAnimator* skeleton = agent_skeleton(*this);
    if (!skeleton || !ragdoll_bone_body(*this, bone))
        return;
    for (int32_t b = bone; b >= 0; b = skeleton->bone(b).parent) {
        platform::PhysicsBody* body = ragdoll_bone_body(*this, b);
        if (!body)
            continue;
        const float k = std::clamp(ragdoll_bone_mass(*this, b) * kForceScalePerMass, kMinForceScale, kMaxForceScale);
        body->activate();
        body->apply_force(to_kit(force * k), std::max(core::clock_delta[core::kMissionClock], kMinPushStep));
        const std::vector<int32_t> children = skeleton->bone(b).children;
        for (const int32_t child : children)
            push_ragdoll_bone(force * (kChildShareBase + kChildShareSpread * core::random_unit_float()), child);
    }
}

void Agent::update_ragdoll_life()
{
    scene::PhysicsBridge& bridge = scene::physics_bridge();
    const float since_death = state_timers[kTimerDeath].get_elapsed_seconds();
    const float age = ragdoll_timer.get_elapsed_seconds();  // from the end of the death animation
    // Too long without a ragdoll: a corpse.
    if (!ragdoll.active && !corpse && since_death > kCorpseAfter)
        turn_into_corpse(false);
    // A ragdoll once the death animation played, while there is room.
    if (!ragdoll.active && !corpse && bridge.slots_in_use() < config::settings::battle.iMaxNumRagdolls &&
        since_death > 0.0f && age > 0.0f)
        (void)build_ragdoll();
    if (!ragdoll.active)
        return;
    // The killing shot pushes the ragdoll in its first moments.
    if (ragdoll.force_bone >= 0 && config::settings::physics.bRagdollHeadshots && age < kShotPushSeconds) {
        if (bridge.steps_this_frame() > 0 && ragdoll.force_cooldown < kShotPushCooldown &&
            ragdoll_bone_body(*this, ragdoll.force_bone)) {
            const core::Vec3 push = ragdoll.force_vector * ((kShotPushSeconds - age) / kShotPushSeconds * kShotForce);
            resources::SkeletonAnimator* skeleton = agent_skeleton(*this);
            for (int32_t b = ragdoll.force_bone; b >= 0; b = skeleton->bone(b).parent)
                push_ragdoll_bone(push, b);
            ragdoll.force_cooldown = kShotPushCooldown;
            for (const int32_t checked : {kRootBone, kCheckedBone}) {
                const platform::PhysicsBody* body = ragdoll_bone_body(*this, checked);
                if (!body)
                    continue;
                const float x = body->transform().position.x;
                if (!(x >= -kMaxRagdollCoordinate && x < kMaxRagdollCoordinate)) {
                    destroy_ragdoll(true);
                    return;
                }
            }
        }
        ragdoll.force_cooldown -= core::clock_delta[core::kMissionClock];
    }
    // The purges.
    const config::settings::PhysicsSettings& physics = config::settings::physics;
    if ((ragdoll.on_ground && age > physics.fRagdollOnGroundPurgeTime) || age > physics.fRagdollPurgeTime ||
        (age > physics.fRagdollInactivePurgeTime && bridge.is_system_at_rest(ragdoll.index))) {
        // The timed purges take what never came to rest.
        if (!bridge.is_system_at_rest(ragdoll.index))
            ++mission()->ragdoll_tally.purged_awake;
        destroy_ragdoll(false);
    }
}

}  // namespace zyn::mission
