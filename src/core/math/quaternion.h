#pragma once
// Unit quaternion, w first. It turns local vectors into parent vectors, the
// same way as the Rotation it came from.

#include "core/math/vec3.h"

namespace zyn::core {

struct Rotation;

struct AxisAngle {
    Vec3 axis;
    float angle = 0.0f;  // radians
};

struct Quaternion {
    float w = 1.0f;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    // Angle 2 acos(w) about (x, y, z) / sin(angle / 2). Near the identity
    // (|w| > 0.9999999) the axis is the fixed (1, 0, 0) with angle 0; the
    // axis is not normalised where sin(angle / 2) is too small to divide by.
    AxisAngle to_axis_angle() const;
    // The rows: side (1 - 2(y² + z²), 2(xy + wz), 2(xz - wy)), forward
    // (2(xy - wz), 1 - 2(x² + z²), 2(yz + wx)), up (2(xz + wy), 2(yz - wx),
    // 1 - 2(x² + y²)); the inverse of Rotation::to_quaternion.
    Rotation to_rotation() const;

    // Hamilton product: this turn applied after `o` (parent × child).
    Quaternion operator*(const Quaternion& o) const
    {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    Quaternion operator+(const Quaternion& o) const { return {w + o.w, x + o.x, y + o.y, z + o.z}; }
    Quaternion operator*(float s) const { return {w * s, x * s, y * s, z * s}; }
    Quaternion operator-() const { return {-w, -x, -y, -z}; }
    [[nodiscard]] Quaternion conjugate() const { return {w, -x, -y, -z}; }
    [[nodiscard]] float dot(const Quaternion& o) const { return w * o.w + x * o.x + y * o.y + z * o.z; }
    bool operator==(const Quaternion&) const = default;
};

}  // namespace zyn::core
