/*
 * Length, normalising and angles of the 2-D vector, with the arctangents taken in double and
 * narrowed to float.
 */
#include "core/math/vec2.h"

#include <cmath>

#include "core/math/vec3.h"

namespace zyn::core {

float Vec2::length() const { return std::sqrt(x * x + y * y); }

float Vec2::normalize()
{
    const float len = length();
    if (len > 0.0f) {
        x /= len;
        y /= len;
    } else {
        x = 0.0f;
        y = 1.0f;
    }
    return len;
}

Vec2 Vec2::normalized() const
{
    Vec2 copy = *this;
    copy.normalize();
    return copy;
}

float Vec2::angle() const { return static_cast<float>(std::atan2(static_cast<double>(-x), static_cast<double>(y))); }

float Vec2::angle_to(const Vec2& other) const
{
    const float c = x * other.x + y * other.y;  // |a||b| cos
    // Positive when other lies counter-clockwise: from (1, 0) to (0, 1), c is 0 and k is 1, which
    // gives pi/2.
    const float k = x * other.y - y * other.x;  // |a||b| sin
    const float d = std::sqrt(c * c + k * k);
    // Negated so that a NaN d also returns 0 instead of reaching the division.
    if (!(d > 0.0f))
        return 0.0f;
    return static_cast<float>(std::atan2(static_cast<double>(k / d), static_cast<double>(c / d)));
}

Vec3 Vec2::to_vec3(float z) const { return Vec3(x, y, z); }

}  // namespace zyn::core
