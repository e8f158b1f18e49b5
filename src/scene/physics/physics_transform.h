#pragma once
// Frames to and from the physics kit's transforms: the origin and the
// rotation as a unit quaternion in the kit's order (x, y, z, w). The axes
// of the frame must be orthonormal (scale divided out) for the way there.

#include "core/math/position.h"
#include "platform/physics/physics_kit.h"

namespace zyn::scene {

[[nodiscard]] platform::PhysicsTransform to_physics_transform(const core::Position& frame);
// The frame of a kit transform; every w of the rows becomes 0.
[[nodiscard]] core::Position from_physics_transform(const platform::PhysicsTransform& transform);

}  // namespace zyn::scene
