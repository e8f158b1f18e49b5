/*
 * Turns, repairs and combines the axis rows of a frame, and converts them to a Position or a
 * quaternion. Turns about the frame's own axes mix whole rows, while turns about the parent's axes
 * mix components within each row. Repeated turns gather rounding errors, which orthonormalize
 * removes; to_quaternion expects rows that are already orthonormal.
 */
#include "core/math/rotation.h"

#include <cmath>
#include <initializer_list>

#include "core/math/position.h"
#include "core/math/quaternion.h"

namespace zyn::core {

namespace {

// Trigonometry of float angles goes through double and is narrowed, so
// frames turn by exactly the same amounts everywhere.
float cos_of(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
float sin_of(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }

Vec4 normalized_row(const Vec3& v) { return v.normalized().to_vec4(); }

Vec4 normalized_row(const Vec4& row) { return normalized_row(row.to_vec3()); }

Vec4 cross_rows(const Vec4& a, const Vec4& b) { return a.to_vec3().cross(b.to_vec3()).to_vec4(); }

}  // namespace

void Rotation::set_identity() { *this = kIdentityRotation; }

void Rotation::copy_from(const Rotation& other)
{
    s = other.s;
    f = other.f;
    u = other.u;
}

void Rotation::rotate_x(float a)
{
    const float c = cos_of(a);
    const float n = sin_of(a);
    // The old row is kept because u is computed after f has been overwritten. A quarter turn takes
    // f to the old u and u to minus the old f.
    const Vec4 old_f = f;
    f = old_f * c + u * n;
    u = u * c - old_f * n;
}

void Rotation::rotate_y(float a)
{
    const float c = cos_of(a);
    const float n = sin_of(a);
    // A quarter turn takes s to minus the old u and u to the old s.
    const Vec4 old_s = s;
    s = old_s * c - u * n;
    u = old_s * n + u * c;
}

void Rotation::rotate_z(float a)
{
    const float c = cos_of(a);
    const float n = sin_of(a);
    // A quarter turn takes s to the old f and f to minus the old s.
    const Vec4 old_s = s;
    s = old_s * c + f * n;
    f = f * c - old_s * n;
}

void Rotation::rotate_parent_x(float a)
{
    const float c = cos_of(a);
    const float n = sin_of(a);
    for (Vec4* row : {&s, &f, &u}) {
        // Both new components need both old ones, so they are read before either is written.
        const float y = row->y;
        const float z = row->z;
        row->y = y * c - z * n;
        row->z = y * n + z * c;
    }
}

void Rotation::rotate_parent_y(float a)
{
    const float c = cos_of(a);
    const float n = sin_of(a);
    for (Vec4* row : {&s, &f, &u}) {
        const float x = row->x;
        const float z = row->z;
        row->x = x * c + z * n;
        row->z = z * c - x * n;
    }
}

void Rotation::rotate_parent_z(float a)
{
    const float c = cos_of(a);
    const float n = sin_of(a);
    for (Vec4* row : {&s, &f, &u}) {
        const float x = row->x;
        const float y = row->y;
        // A quarter turn takes (1, 0, 0) to (0, 1, 0), the same sense as rotate_z.
        row->x = x * c - y * n;
        row->y = x * n + y * c;
    }
}

// The operands follow the cycle s, f, u, which keeps the frame right-handed; swapping them would
// flip the axis. The two source rows must not be parallel, since their cross product would then be
// zero and have no direction.
void Rotation::rebuild_s() { s = normalized_row(cross_rows(f, u)); }
void Rotation::rebuild_f() { f = normalized_row(cross_rows(u, s)); }
void Rotation::rebuild_u() { u = normalized_row(cross_rows(s, f)); }

void Rotation::orthonormalize()
{
    // The order matters: f is settled first, and u only helps to find s before being replaced. So
    // u may lean towards f but must not be parallel to it.
    f = normalized_row(f);
    s = normalized_row(cross_rows(f, u));
    // s and f are unit and orthogonal, so their cross product is unit already.
    u = cross_rows(s, f);
}

void Rotation::normalize_axes()
{
    // Only lengths change; skewed axes stay skewed.
    s = normalized_row(s);
    f = normalized_row(f);
    u = normalized_row(u);
}

Position Rotation::multiply(const Rotation& other) const
{
    Position result;
    // Each row of the other rotation is a local vector here, so its components weigh this frame's
    // axes. A vector mapped by the result goes through the other rotation first and then this one.
    result.s = s * other.s.x + f * other.s.y + u * other.s.z;
    result.f = s * other.f.x + f * other.f.y + u * other.f.z;
    result.u = s * other.u.x + f * other.u.y + u * other.u.z;
    result.origin = Vec4{};
    return result;
}

Position Rotation::to_position() const
{
    Position result;
    result.copy_from(*this);
    result.origin = Vec4{};
    return result;
}

// The largest-diagonal method: the square root is taken of the largest of
// the four candidate terms, so it never divides by a value near zero.
Quaternion Rotation::to_quaternion() const
{
    Quaternion q;
    // For orthonormal rows the trace is 4w² - 1, so r below is 2w. The identity has trace 3,
    // giving r = 2, w = 1 and x = y = z = 0.
    const float trace = s.x + f.y + u.z;
    if (trace > 0.0f) {
        const float r = std::sqrt(trace + 1.0f);
        const float k = 0.5f / r;
        q.w = r * 0.5f;
        q.x = (f.z - u.y) * k;
        q.y = (u.x - s.z) * k;
        q.z = (s.y - f.x) * k;
        return q;
    }
    // A half turn about s has diagonal 1, -1, -1 and trace -1, so w is 0 and cannot be the
    // divisor. This branch gets r = 2 and x = 1 instead.
    if (s.x >= f.y && s.x >= u.z) {
        const float r = std::sqrt(s.x - f.y - u.z + 1.0f);
        const float k = r != 0.0f ? 0.5f / r : 0.0f;
        q.x = r * 0.5f;
        q.w = (f.z - u.y) * k;
        q.y = (f.x + s.y) * k;
        q.z = (u.x + s.z) * k;
    } else if (f.y >= u.z) {
        const float r = std::sqrt(f.y - s.x - u.z + 1.0f);
        const float k = r != 0.0f ? 0.5f / r : 0.0f;
        q.y = r * 0.5f;
        q.w = (u.x - s.z) * k;
        q.x = (f.x + s.y) * k;
        q.z = (u.y + f.z) * k;
    } else {
        const float r = std::sqrt(u.z - s.x - f.y + 1.0f);
        const float k = r != 0.0f ? 0.5f / r : 0.0f;
        q.z = r * 0.5f;
        // As in the other branches, differences of mirrored elements give w and sums give the
        // remaining components, each divided by four times the component found first.
        q.w = (s.y - f.x) * k;
        q.x = (u.x + s.z) * k;
        q.y = (u.y + f.z) * k;
    }
    return q;
}

}  // namespace zyn::core
