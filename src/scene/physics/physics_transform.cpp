/*
 * Converts both ways between a frame's axis rows with an origin and the physics kit's position
 * with a quaternion, so bodies can be placed from frames and their simulated transforms read back.
 */
#include "scene/physics/physics_transform.h"

#include "core/math/quaternion.h"

namespace zyn::scene {

platform::PhysicsTransform to_physics_transform(const core::Position& frame)
{
    const core::Quaternion q = frame.to_quaternion();
    return {{frame.origin.x, frame.origin.y, frame.origin.z}, {q.x, q.y, q.z, q.w}};
}

// The axes are the images of the unit vectors under the rotation.
core::Position from_physics_transform(const platform::PhysicsTransform& transform)
{
    const platform::PhysicsQuaternion& q = transform.rotation;
    // A quarter turn about z, (0, 0, 0.7071, 0.7071), has zz = wz = 0.5 and gives s = (0, 1, 0), f
    // = (-1, 0, 0), u = (0, 0, 1).
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    core::Position frame;
    frame.s = core::Vec4{1.0f - 2.0f * (yy + zz), 2.0f * (xy + wz), 2.0f * (xz - wy), 0.0f};
    frame.f = core::Vec4{2.0f * (xy - wz), 1.0f - 2.0f * (xx + zz), 2.0f * (yz + wx), 0.0f};
    frame.u = core::Vec4{2.0f * (xz + wy), 2.0f * (yz - wx), 1.0f - 2.0f * (xx + yy), 0.0f};
    frame.origin = core::Vec4{transform.position.x, transform.position.y, transform.position.z, 0.0f};
    return frame;
}

}  // namespace zyn::scene
