#pragma once
// Where the agent code finds a ragdoll's parts: the skeleton instance the
// ragdoll drives and each bone's body. The builder makes one body for
// every bone whose definition has ragdoll capsules, in bone order, so the
// body of a bone is found by counting those bones before it.

#include <cstdint>

namespace zyn::platform {
class PhysicsBody;
}
namespace zyn::core {
struct Position;
}
namespace zyn::resources {
class SkeletonAnimator;
}

namespace zyn::mission {

class Agent;

// The skeleton instance of the agent's entity; null without one.
[[nodiscard]] resources::SkeletonAnimator* agent_skeleton(const Agent& agent);
// Whether the bone's definition gives it a ragdoll body.
[[nodiscard]] bool bone_has_ragdoll_body(const resources::SkeletonAnimator& skeleton, int32_t bone);
// The body of a bone of the agent's active ragdoll; null when there is none.
[[nodiscard]] platform::PhysicsBody* ragdoll_bone_body(const Agent& agent, int32_t bone);
// The ragdoll mass of a bone (its definition's), 0 outside the skeleton.
[[nodiscard]] float ragdoll_bone_mass(const Agent& agent, int32_t bone);
// Where the capsule under a fallen rider lies: the horse's root bone frame
// in the world, axes of unit length.
[[nodiscard]] core::Position horse_back_frame(const Agent& horse, resources::SkeletonAnimator& skeleton);

}  // namespace zyn::mission
