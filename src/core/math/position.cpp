/*
 * Composes, inverts and converts frames by treating their axes as matrix rows. Going to the parent
 * weighs the axes by a row's components; going back takes dot products, or multiplies by a true
 * inverse when the axes are not orthonormal. Directions are only rotated, while origins are also
 * offset, and that difference runs through each conversion.
 */
#include "core/math/position.h"

#include "core/files/file_stream.h"

#include <initializer_list>

namespace zyn::core {

namespace {

// A local vector (row) in the frame's parent: r.x*s + r.y*f + r.z*u.
Vec4 rotate_row(const Rotation& frame, const Vec4& r) { return frame.s * r.x + frame.f * r.y + frame.u * r.z; }

// The row's dot products with each axis: the row expressed in the frame,
// when the frame is orthonormal.
Vec4 project_row(const Rotation& frame, const Vec4& r)
{
    // Each dot product gives one local component. This undoes rotate_row only for unit, mutually
    // perpendicular axes; an axis of length 2 would give a component 4 times too large.
    return {r.dot3(frame.s), r.dot3(frame.f), r.dot3(frame.u), 0.0f};
}

Vec4 with_w(const Vec4& v, float w) { return {v.x, v.y, v.z, w}; }

}  // namespace

void Position::set_identity() { *this = kIdentityPosition; }

void Position::assign(const Position& other)
{
    s = with_w(other.s, 1.0f);
    f = with_w(other.f, 1.0f);
    u = with_w(other.u, 1.0f);
    origin = with_w(other.origin, 1.0f);
}

Vec3 Position::transform_point(const Vec3& p) const { return (origin + s * p.x + f * p.y + u * p.z).to_vec3(); }

Position Position::transform_to_global(const Position& child) const
{
    Position result;
    result.s = rotate_row(*this, child.s);
    result.f = rotate_row(*this, child.f);
    result.u = rotate_row(*this, child.u);
    // The child's origin is a point, so it is turned like the axes and then moved by this frame's
    // origin.
    result.origin = origin + rotate_row(*this, child.origin);
    return result;
}

Position Position::transform_to_local(const Position& other) const
{
    Position result;
    result.s = project_row(*this, other.s);
    result.f = project_row(*this, other.f);
    result.u = project_row(*this, other.u);
    // The offset must be taken in parent coordinates before projecting; projecting other.origin
    // alone would ignore where this frame stands.
    result.origin = project_row(*this, other.origin - origin);
    return result;
}

Position Position::inverse_rotation() const
{
    // Cofactors of M (rows s, f, u); the inverse is the transposed cofactor
    // matrix over the determinant, expanded along the first column.
    const float c00 = f.y * u.z - f.z * u.y;
    // The signs alternate like a chessboard over the cofactors: those whose row and column indices
    // add up to an odd number are negated.
    const float c10 = -(s.y * u.z - s.z * u.y);
    const float c20 = s.y * f.z - s.z * f.y;
    const float c01 = -(f.x * u.z - f.z * u.x);
    const float c11 = s.x * u.z - s.z * u.x;
    const float c21 = -(s.x * f.z - s.z * f.x);
    const float c02 = f.x * u.y - f.y * u.x;
    const float c12 = -(s.x * u.y - s.y * u.x);
    const float c22 = s.x * f.y - s.y * f.x;

    const float det = s.x * c00 + f.x * c10 + u.x * c20;

    Position result;
    // Each row collects cofactors with one column index, which does the transposing. With s =
    // (2,0,0), f = (0,4,0), u = (0,0,1), the diagonal cofactors are 4, 2 and 8 and det is 8, so
    // the diagonal becomes 0.5, 0.25 and 1.
    result.s = {c00, c10, c20, 0.0f};
    result.f = {c01, c11, c21, 0.0f};
    result.u = {c02, c12, c22, 0.0f};
    if (det != 0.0f) {
        // A singular matrix keeps the undivided adjugate instead of dividing by zero.
        for (Vec4* row : {&result.s, &result.f, &result.u}) {
            row->x /= det;
            row->y /= det;
            row->z /= det;
        }
    }
    // Only the axes are inverted, so the result is not the inverse of the whole frame. A caller
    // must subtract the origin itself, as transform_to_local_general does.
    result.origin = origin;
    return result;
}

Position Position::transform_to_local_general(const Position& other) const
{
    const Position inverse = inverse_rotation();
    Position result;
    result.s = rotate_row(inverse, other.s);
    result.f = rotate_row(inverse, other.f);
    result.u = rotate_row(inverse, other.u);
    result.origin = rotate_row(inverse, other.origin - origin);
    return result;
}

Matrix4 Position::to_matrix() const
{
    Matrix4 m;
    const Vec4* rows[4] = {&s, &f, &u, &origin};
    for (int i = 0; i < 4; ++i) {
        m.m[i][0] = rows[i]->x;
        m.m[i][1] = rows[i]->y;
        m.m[i][2] = rows[i]->z;
        // The last column is fixed at 0, 0, 0, 1 whatever w the rows hold, since assign and
        // set_identity leave different values there.
        m.m[i][3] = i == 3 ? 1.0f : 0.0f;
    }
    return m;
}

void Position::serialize(FileStreamBase& stream)
{
    // The order of rows and components is the stream layout; changing it would misread stored
    // frames.
    for (Vec4* row : {&s, &f, &u, &origin}) {
        stream.read_float(row->x);
        stream.read_float(row->y);
        stream.read_float(row->z);
    }
}

bool Position::equals(const Position& other) const
{
    return s.to_vec3() == other.s.to_vec3() && f.to_vec3() == other.f.to_vec3() && u.to_vec3() == other.u.to_vec3() &&
           origin.to_vec3() == other.origin.to_vec3();
}

}  // namespace zyn::core
