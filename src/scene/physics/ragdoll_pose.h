#pragma once
// A ragdoll drives its skeleton animator: each bone whose rigid body the
// ragdoll holds takes that body's frame, brought into the entity's space
// and then into its parent's, as its local frame. The animator is physics
// driven by then, so its next update only composes these frames.

namespace zyn::core {
struct Position;
}
namespace zyn::resources {
class SkeletonAnimator;
}

namespace zyn::scene {

struct PhysicsSlot;

// The slot's bodies stand for the bones in bone order (the ragdoll builder
// adds one per bone); bones past the last body keep their local frames.
void follow_ragdoll_pose(resources::SkeletonAnimator& animator, const PhysicsSlot& slot,
                         const core::Position& entity_frame);

}  // namespace zyn::scene
