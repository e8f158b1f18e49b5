#pragma once
// The three axis rows of a frame: s (side), f (forward), u (up). They form
// the 3x3 matrix M whose rows are s, f and u; a local vector (x, y, z) is
// x*s + y*f + z*u in the parent frame (the row vector times M). Axes need
// not be unit length or orthogonal unless an operation says so.

#include "core/math/vec4.h"

namespace zyn::core {

struct Position;
struct Quaternion;

struct Rotation {
    Vec4 s{1.0f, 0.0f, 0.0f, 0.0f};
    Vec4 f{0.0f, 1.0f, 0.0f, 0.0f};
    Vec4 u{0.0f, 0.0f, 1.0f, 0.0f};

    void set_identity();
    void copy_from(const Rotation& other);

    // Turns about the frame's own axes by a radians: s for x, f for y, u for z.
    void rotate_x(float a);
    void rotate_y(float a);
    void rotate_z(float a);
    // Turns every row about the parent's x, y or z axis by a radians.
    void rotate_parent_x(float a);
    void rotate_parent_y(float a);
    void rotate_parent_z(float a);

    void rebuild_s();  // s = normalise(f x u)
    void rebuild_f();  // f = normalise(u x s)
    void rebuild_u();  // u = normalise(s x f)
    // Keeps the direction of f and rebuilds a right-handed orthonormal frame around it.
    void orthonormalize();
    void normalize_axes();

    // Rows of the other rotation expressed in this rotation's parent; origin 0.
    Position multiply(const Rotation& other) const;
    Position to_position() const;
    Quaternion to_quaternion() const;
};

inline constexpr Rotation kIdentityRotation{};

}  // namespace zyn::core
