/*
 * Writes a simulated ragdoll's pose back into its skeleton in a single pass over the bones, in
 * which each model frame found serves the children that follow.
 */
#include "scene/physics/ragdoll_pose.h"

#include "platform/physics/physics_world.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/physics/physics_bridge.h"
#include "scene/physics/physics_transform.h"

namespace zyn::scene {

void follow_ragdoll_pose(resources::SkeletonAnimator& animator, const PhysicsSlot& slot,
                         const core::Position& entity_frame)
{
    // Parents come before their children, so a parent's model frame is
    // already the one its body gave when a child is expressed in it.
    for (int32_t b = 0; b < animator.bone_count(); ++b) {
        resources::AnimatorBone& bone = animator.bone(b);
        const auto index = static_cast<size_t>(b);
        // A bone past the list or with a null entry goes the other way round: its local frame is
        // kept and its model frame is composed from the parent's new one.
        if (index < slot.bodies.size() && slot.bodies[index] != nullptr) {
            const core::Position world = from_physics_transform(slot.bodies[index]->transform());
            bone.model_frame = entity_frame.transform_to_local_general(world);
            bone.local_frame = bone.parent < 0
                                   ? bone.model_frame
                                   : animator.bone(bone.parent).model_frame.transform_to_local(bone.model_frame);
            bone.local_rotation = bone.local_frame.to_quaternion();
        } else if (bone.parent >= 0) {
            bone.model_frame = animator.bone(bone.parent).model_frame.transform_to_global(bone.local_frame);
        } else {
            bone.model_frame = bone.local_frame;
        }
    }
    // Each branch above rewrites the bone's model frame, so the flag is cleared whether or not a
    // body was found.
    animator.evaluated = false;
}

}  // namespace zyn::scene
