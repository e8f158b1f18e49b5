#pragma once
// Three-component float vector: points and directions in the world and in
// frames. Normalising a vector not longer than 1e-10 gives (0, 1, 0); callers
// rely on that fixed fallback instead of checking for zero themselves.
// Length and normalising are defined here: agents, bones and rays call them
// hundreds of thousands of times a frame, mostly on values already in
// registers.

#include <cmath>

namespace zyn::core {

struct Vec4;

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_value, float y_value, float z_value) : x(x_value), y(y_value), z(z_value) {}

    void set_all(float v) { x = y = z = v; }

    Vec3 add(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 sub(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 scale(float s) const { return {x * s, y * s, z * s}; }
    void add_assign(const Vec3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
    }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }

    float length() const { return std::sqrt(length_squared()); }
    float length_squared() const { return x * x + y * y + z * z; }
    // Divides by the length when it is above 1e-10, else becomes (0, 1, 0); returns the length.
    inline float normalize();
    Vec3 normalized() const
    {
        Vec3 copy = *this;
        copy.normalize();
        return copy;
    }

    // Each component differs by less than 0.01.
    bool is_near(const Vec3& other) const;
    // Some component is not equal to v.
    bool differs_from(float v) const { return x != v || y != v || z != v; }
    Vec4 to_vec4() const;

    Vec3 operator+(const Vec3& o) const { return add(o); }
    Vec3 operator-(const Vec3& o) const { return sub(o); }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return scale(s); }
    Vec3& operator+=(const Vec3& o)
    {
        add_assign(o);
        return *this;
    }
    Vec3& operator-=(const Vec3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    bool operator==(const Vec3&) const = default;
};

// The length at or below which a vector normalises to the fallback.
constexpr float kNormalizeThreshold = 1e-10f;

float Vec3::normalize()
{
    const float len = length();
    if (len > kNormalizeThreshold) {
        x /= len;
        y /= len;
        z /= len;
    } else {
        x = 0.0f;
        y = 1.0f;
        z = 0.0f;
    }
    return len;
}

}  // namespace zyn::core
