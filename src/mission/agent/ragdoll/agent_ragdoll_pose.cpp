// While a ragdoll drives the body, the agent's frame and the skeleton's
// bones are read back from its bodies each frame (parents first), a bone
// that touches the ground marks the ragdoll as lying there, and a rider's
// ragdoll rides on the capsule standing in for his horse, or takes its
// speed in its first frame.

#include <cmath>
#include <vector>

#include "core/log/log.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/mission.h"
#include "platform/physics/physics_world.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kAgentRagdollPoseMaxRagdollCoordinate = 1.0e6f;
constexpr int32_t kSlotBodyFall = 91;
constexpr float kFallPitchBase = 0.8f;
constexpr float kFallPitchSpread = 0.4f;
constexpr uint32_t kShareMultiplier = 2654435761u;  // Knuth's multiplicative hash
constexpr uint32_t kShareShift = 15;
constexpr uint32_t kShareSteps = 15817;
constexpr uint32_t kFallenHorseLayer = 10;  // meets nothing: once the horse is down, its back holds no one

// The bones whose touching the ground lays the ragdoll down, with how close they must come.
struct LandingBone {
    int32_t kind;
    int32_t bone;
    float threshold;
};
constexpr LandingBone kLandingBones[] = {
    {kAgentHuman, 8, 0.35f},
    {kAgentHuman, 10, 0.15f},
    {kAgentHuman, 15, 0.15f},
    {kAgentHorse, 2, 0.4f},
};

// The pitch's random share of a body falling, in [0, 1): from the agent
// and the bone, not from the decisions' random sequence, since a sound
// heard here only must not change how the battle goes on.
float landing_share(int32_t agent, int32_t bone)
{
    uint32_t mixed = static_cast<uint32_t>(agent) * kShareMultiplier + static_cast<uint32_t>(bone);
    mixed ^= mixed >> kShareShift;
    mixed *= kShareMultiplier;
    return static_cast<float>(mixed % kShareSteps) / static_cast<float>(kShareSteps);
}

// How close the bone must come to the ground to count; negative when it is not checked.
float landing_threshold(int32_t kind, int32_t bone)
{
    for (const LandingBone& landing : kLandingBones) {
        if (landing.kind == kind && landing.bone == bone)
            return landing.threshold;
    }
    return -1.0f;
}

}  // namespace

void Agent::read_ragdoll_pose()
{
    resources::SkeletonAnimator* skeleton = agent_skeleton(*this);
    const scene::PhysicsSlot* slot = scene::physics_bridge().slot(ragdoll.index);
    if (!entity || !skeleton || !slot)
        return;
    Mission& owner = *mission();
    const int32_t count = skeleton->bone_count();
    // Bone frames in the skeleton's space: relative to the agent's frame,
    // origins divided by the agent's scale, as the animation poses them.
    std::vector<core::Position> model(static_cast<size_t>(count));
    const float unscale = scale > 0.0f ? 1.0f / scale : 1.0f;
    size_t next_body = 0;
    for (int32_t b = 0; b < count; ++b) {
        resources::AnimatorBone& bone = skeleton->bone(b);
        platform::PhysicsBody* body = nullptr;
        if (bone_has_ragdoll_body(*skeleton, b) && next_body < slot->bodies.size())
            body = slot->bodies[next_body++];
        core::Position& here = model[static_cast<size_t>(b)];
        if (bone.parent < 0) {
            // The root body places the agent.
            if (!body)
                break;
            const core::Position root = scene::from_physics_transform(body->transform());
            if (!(root.origin.x >= -kAgentRagdollPoseMaxRagdollCoordinate &&
                  root.origin.x < kAgentRagdollPoseMaxRagdollCoordinate)) {
                core::log_warning_once("Invalid ragdoll status");
                skeleton->physics_driven = false;
                break;
            }
            frame = root;
            render_frame = root;
            render_frame.s = root.s * scale;
            render_frame.f = root.f * scale;
            render_frame.u = root.u * scale;
            entity->set_frame(render_frame, entity->get_scale());
            here.set_identity();
            bone.local_frame = here;
        } else if (body) {
            const core::Position placed = scene::from_physics_transform(body->transform());
            const float threshold = landing_threshold(kind, b);
            if (threshold >= 0.0f) {
                if (!ragdoll.first_frame[0] && !ragdoll.on_ground && placed.origin.z > ragdoll_landing_z &&
                    owner.scene) {
                    float ground = 0.0f;
                    resources::FaceBody* face = nullptr;
                    owner.scene->find_ground_below(placed.origin.to_vec3(), ground, face);
                    if (face && placed.origin.z - ground < threshold) {
                        play_local_sound(kSlotBodyFall, entity->frame.origin.to_vec3(),
                                         kFallPitchBase + kFallPitchSpread * landing_share(id(), b));
                        ragdoll.on_ground = 1;
                    }
                }
                ragdoll_landing_z = placed.origin.z;
            }
            here = frame.transform_to_local(placed);
            here.origin = here.origin * unscale;
            here.origin.w = 1.0f;
            bone.local_frame = model[static_cast<size_t>(bone.parent)].transform_to_local(here);
        } else {
            here = model[static_cast<size_t>(bone.parent)].transform_to_global(bone.local_frame);
        }
        bone.local_rotation = bone.local_frame.to_quaternion();
    }
    skeleton->compute_world_frames();
    if (skeleton->physics_driven)
        lay_weapons_on_ground();

    // A fallen rider's horse: the capsule standing in for its back follows
    // it, and carries the rider along while he lies above it.
    const bool on_horse = mount_at_death >= 0 && owner.is_live_agent(mount_at_death);
    bool carried = false;
    if (on_horse && horse_body) {
        const Agent& horse = owner.get_agent(mount_at_death);
        if (resources::SkeletonAnimator* horse_skeleton = agent_skeleton(horse)) {
            if (!horse.is_alive() && horse_body->collision_layer() != kFallenHorseLayer)
                horse_body->set_collision_layer(kFallenHorseLayer);
            const platform::PhysicsVector was = horse_body->transform().position;
            const core::Position back = horse_back_frame(horse, *horse_skeleton);
            horse_body->set_transform(scene::to_physics_transform(back));
            const platform::PhysicsBody* root = slot->bodies.empty() ? nullptr : slot->bodies.front();
            if (root && root->transform().position.z > was.z) {
                carried = true;
                const core::Vec3 moved = back.origin.to_vec3() - core::Vec3{was.x, was.y, was.z};
                for (platform::PhysicsBody* body : slot->bodies) {
                    platform::PhysicsTransform at = body->transform();
                    at.position = {at.position.x + moved.x, at.position.y + moved.y, at.position.z + moved.z};
                    body->set_transform(at);
                }
            }
        }
    }
    // Otherwise the ragdoll takes its horse's speed once.
    if (!carried && ragdoll.first_frame[1]) {
        ragdoll.first_frame[1] = 0;
        const std::array<float, 3>* horse = on_horse ? &owner.get_agent(mount_at_death).velocity : nullptr;
        const float vx = horse ? (*horse)[0] : ragdoll.mount_velocity.x;
        const float vy = horse ? (*horse)[1] : ragdoll.mount_velocity.y;
        if (vx != 0.0f || vy != 0.0f) {
            for (platform::PhysicsBody* body : slot->bodies) {
                const platform::PhysicsVector v = body->linear_velocity();
                body->activate();
                body->set_velocities({v.x + vx, v.y + vy, v.z}, body->angular_velocity());
            }
        }
    }
    ragdoll.first_frame[0] = 0;
}

}  // namespace zyn::mission
