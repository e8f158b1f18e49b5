/*
 * Tolerance comparison and widening to Vec4; a NaN component makes is_near false, since its
 * comparisons fail.
 */
#include "core/math/vec3.h"

#include <cmath>

#include "core/math/vec4.h"

namespace zyn::core {

bool Vec3::is_near(const Vec3& other) const
{
    return std::fabs(x - other.x) < 0.01f && std::fabs(y - other.y) < 0.01f && std::fabs(z - other.z) < 0.01f;
}

Vec4 Vec3::to_vec4() const { return Vec4{x, y, z, 0.0f}; }

}  // namespace zyn::core
