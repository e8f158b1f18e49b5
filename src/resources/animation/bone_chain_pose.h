#pragma once
// BoneChainPose: what composing one bone's model frame reads from an
// animator whose last evaluation waits to be composed, copied out of it:
// the local rotations of the bone and of its parents up to the root, and
// the root's translation. The rest origins come from the skeleton, which
// the animator checked its bones still carry.
//
// Composing the copy takes the steps the animator's own composition takes
// on the same values, so it gives the same bits, whatever the animator has
// done since (evaluated again, been posed by a ragdoll). A reader that is
// rarely needed can so keep the copy in place of the frame and compose it
// only when someone asks: copying the rotations reads one line per bone,
// where composing writes two more.

#include <cstdint>

#include "core/math/position.h"
#include "core/math/quaternion.h"
#include "core/math/vec3.h"

namespace zyn::resources {

class Skeleton;

struct BoneChainPose {
    // Longer chains are composed by the animator at once.
    static constexpr int32_t kMaxBones = 16;

    const Skeleton* skeleton = nullptr;  // the rest origins and the parents
    int32_t bone = -1;
    int32_t length = 0;  // bones from `bone` up to the root, `bone` first
    core::Vec3 root_translation;
    core::Quaternion rotations[kMaxBones];  // local rotations, `bone` first
};

// The model frame of the pose's bone, as the animator composed it.
[[nodiscard]] core::Position compose_bone_chain(const BoneChainPose& pose);

}  // namespace zyn::resources
