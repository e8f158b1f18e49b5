#pragma once
// A frame: the three axis rows of a Rotation and an origin, all in the
// parent's coordinates. Laid out as four rows of four floats (s, f, u,
// origin) so that frames and rotations copy whole between each other.
// Objects in the world and the script position registers carry one.

#include "core/math/matrix4.h"
#include "core/math/rotation.h"
#include "core/math/vec3.h"

namespace zyn::core {

class FileStreamBase;

struct Position : Rotation {
    Vec4 origin{0.0f, 0.0f, 0.0f, 0.0f};

    void set_identity();
    // Copies x, y, z of all four rows; every w becomes 1.
    void assign(const Position& other);

    // A local point in the parent's coordinates: origin + p.x*s + p.y*f + p.z*u.
    Vec3 transform_point(const Vec3& p) const;
    // The child frame, given in this frame, expressed in this frame's parent.
    Position transform_to_global(const Position& child) const;
    // The other frame, given in the parent, expressed in this frame.
    // Uses dot products, so it holds only for orthonormal frames.
    Position transform_to_local(const Position& other) const;
    // Rows: the inverse of the 3x3 axis matrix (adjugate over determinant);
    // for a singular matrix the undivided adjugate. The origin is copied.
    Position inverse_rotation() const;
    // transform_to_local for frames whose axes may be scaled or skewed.
    Position transform_to_local_general(const Position& other) const;

    Matrix4 to_matrix() const;

    // Exact comparison of the twelve x, y, z values; w is ignored.
    bool equals(const Position& other) const;
    bool differs(const Position& other) const { return !equals(other); }

    // Passes the twelve x, y, z values (side, forward, up, origin) to the
    // stream's float read: a reading stream loads the frame, a writing stream
    // (whose reads do nothing) leaves it as it is. w is untouched.
    void serialize(FileStreamBase& stream);
};

static_assert(sizeof(Position) == 64, "frames are copied as four rows of four floats");

// The identity frame; every w is 0.
inline constexpr Position kIdentityPosition{};

}  // namespace zyn::core
