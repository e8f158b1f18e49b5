#pragma once
// Two-component float vector (map coordinates, screen positions, 2-D
// directions). Normalising a zero vector gives (0, 1).

namespace zyn::core {

struct Vec3;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_value, float y_value) : x(x_value), y(y_value) {}

    void set(float x_value, float y_value)
    {
        x = x_value;
        y = y_value;
    }
    void assign(const Vec2& other) { *this = other; }
    Vec2& copy_to(Vec2& output) const
    {
        output = *this;
        return output;
    }

    float length() const;
    // Divides by the length when it is above 0, else becomes (0, 1); returns the length.
    float normalize();
    Vec2 normalized() const;
    // atan2(-x, y): 0 for (0, 1), pi/2 for (-1, 0), -pi/2 for (1, 0).
    float angle() const;
    // Signed angle in radians from this vector to the other, in (-pi, pi]; 0 when either is zero.
    float angle_to(const Vec2& other) const;
    Vec3 to_vec3(float z) const;

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

}  // namespace zyn::core
