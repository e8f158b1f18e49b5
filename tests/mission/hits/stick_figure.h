#pragma once
// A skeleton of known shape for the bone-contact and hit-sweep tests: ten
// bones standing in the rest pose, upright and unrotated, with hit
// capsules on the body (bone 1), the thighs (3, 6) and the head (9), and a
// capsule high above (bone 2) that only the ragdoll uses. The pose is
// marked evaluated, so bone frames read as the skeleton gives them.
//
//   bone 1 (body):   axis z 0.9 .. 1.4 over the feet, radius 0.15
//   bones 3, 6:      x +-0.1, axis z 0.9 down to 0.1, radius 0.08
//   bone 9 (head):   axis z 1.6 .. 1.75, radius 0.12
//   bone 2:          ragdoll only, at z 2.5, radius 0.2

#include <memory>

#include "mission/agent/agent.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

inline resources::BoneCapsule stick_capsule(core::Vec3 end1, core::Vec3 end2, float radius, uint32_t flags = 0)
{
    resources::BoneCapsule capsule;
    capsule.end1 = end1;
    capsule.end2 = end2;
    capsule.radius = radius;
    capsule.flags = flags;
    return capsule;
}

inline void build_stick_figure(resources::Skeleton& skeleton)
{
    constexpr int32_t kBones = 10;
    skeleton.bones.assign(kBones, resources::SkeletonBone{});
    const core::Vec3 origins[kBones] = {{0.0f, 0.0f, 0.9f},  {0.0f, 0.0f, 1.0f},  {0.0f, 0.0f, 2.5f},
                                        {0.1f, 0.0f, 0.9f},  {0.1f, 0.0f, 0.5f},  {0.1f, 0.0f, 0.1f},
                                        {-0.1f, 0.0f, 0.9f}, {-0.1f, 0.0f, 0.5f}, {-0.1f, 0.0f, 0.1f},
                                        {0.0f, 0.0f, 1.6f}};
    for (int32_t b = 0; b < kBones; ++b) {
        resources::SkeletonBone& bone = skeleton.bones[static_cast<size_t>(b)];
        bone.parent = b == 0 ? -1 : 0;
        bone.model_frame.set_identity();
        bone.model_frame.origin = core::Vec4{origins[b].x, origins[b].y, origins[b].z, 1.0f};
        bone.local_frame = bone.model_frame;
    }
    skeleton.bones[1].capsules = {stick_capsule({0.0f, 0.0f, -0.1f}, {0.0f, 0.0f, 0.4f}, 0.15f)};
    skeleton.bones[2].capsules = {
        stick_capsule({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.1f}, 0.2f, resources::kCapsuleRagdollOnly)};
    skeleton.bones[3].capsules = {stick_capsule({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.8f}, 0.08f)};
    skeleton.bones[6].capsules = {stick_capsule({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.8f}, 0.08f)};
    skeleton.bones[9].capsules = {stick_capsule({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.15f}, 0.12f)};
    for (resources::SkeletonBone& bone : skeleton.bones)
        bone.split_capsules();
}

// Gives the entity a posed animator of the skeleton.
inline void pose_stick_figure(scene::Entity& entity, const resources::Skeleton& skeleton)
{
    auto animator = std::make_unique<resources::SkeletonAnimator>();
    animator->bind_skeleton(skeleton);
    animator->evaluated = true;
    entity.set_animator(std::make_unique<scene::SkeletonEntityAnimator>(std::move(animator)));
}

// The agent's render frame: unrotated, at its position, unscaled.
inline void stand_at_position(Agent& agent)
{
    agent.render_frame.set_identity();
    agent.render_frame.origin = core::Vec4{agent.position.x, agent.position.y, agent.position.z, 1.0f};
}

}  // namespace zyn::mission
