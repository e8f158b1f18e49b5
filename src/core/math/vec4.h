#pragma once
// Four-float row of a Rotation or a Position. Rows are combined as whole
// 16-byte units; w is carried along but carries no meaning, so nothing
// reads it and operations that compute rows may leave any value there.

#include "core/math/vec3.h"

namespace zyn::core {

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vec3 to_vec3() const { return {x, y, z}; }
    // Dot product on x, y, z only.
    float dot3(const Vec4& o) const { return x * o.x + y * o.y + z * o.z; }
    float dot3(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }

    Vec4 operator+(const Vec4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vec4 operator-(const Vec4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    Vec4 operator-() const { return {-x, -y, -z, -w}; }
    Vec4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    Vec4& operator+=(const Vec4& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        w += o.w;
        return *this;
    }
    bool operator==(const Vec4&) const = default;
};

}  // namespace zyn::core
