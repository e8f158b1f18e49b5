#pragma once
// Unit quaternion, w first. It turns local vectors into parent vectors, the
// same way as the Rotation it came from.

#include "core/vec3.h"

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
};
