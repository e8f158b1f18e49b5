/*
 * Finds the skeleton an agent's ragdoll drives, and the body or mass of a single bone in it. A
 * bone's body is reached by its rank among the bones with capsules, so the physics slot must keep
 * its bodies in bone order. An absent entity, skeleton or slot gives null or 0 instead of failing.
 */
#include "mission/agent/ragdoll/ragdoll_bodies.h"

#include <vector>

#include "mission/agent/agent.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/physics/physics_bridge.h"

namespace zyn::mission {

resources::SkeletonAnimator* agent_skeleton(const Agent& agent)
{
    if (!agent.entity)
        return nullptr;
    // The cast gives null both for an entity without an animator and for one whose animator does
    // not drive a skeleton.
    auto* animated = dynamic_cast<scene::SkeletonEntityAnimator*>(agent.entity->animator.get());
    return animated ? &animated->animator() : nullptr;
}

bool bone_has_ragdoll_body(const resources::SkeletonAnimator& skeleton, int32_t bone)
{
    if (bone < 0 || bone >= skeleton.bone_count())
        return false;
    const resources::SkeletonBone* definition = skeleton.bone(bone).skeleton_bone;
    return definition && !definition->ragdoll_capsules.empty();
}

platform::PhysicsBody* ragdoll_bone_body(const Agent& agent, int32_t bone)
{
    if (!agent.ragdoll.active)
        return nullptr;
    const resources::SkeletonAnimator* skeleton = agent_skeleton(agent);
    const scene::PhysicsSlot* slot = scene::physics_bridge().slot(agent.ragdoll.index);
    if (!skeleton || !slot || !bone_has_ragdoll_body(*skeleton, bone))
        return nullptr;
    // With capsules on bones 0, 1 and 3, bone 3 has two before it and takes bodies[2].
    size_t before = 0;
    for (int32_t b = 0; b < bone; ++b)
        before += bone_has_ragdoll_body(*skeleton, b) ? 1 : 0;
    return before < slot->bodies.size() ? slot->bodies[before] : nullptr;
}

float ragdoll_bone_mass(const Agent& agent, int32_t bone)
{
    const resources::SkeletonAnimator* skeleton = agent_skeleton(agent);
    if (!skeleton || bone < 0 || bone >= skeleton->bone_count() || !skeleton->bone(bone).skeleton_bone)
        return 0.0f;
    return skeleton->bone(bone).skeleton_bone->bone_mass;
}

}  // namespace zyn::mission
