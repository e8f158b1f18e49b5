/*
 * Tests the path from a rotation to a quaternion and on to an axis and angle. The way back is
 * built here with Rodrigues' formula, independently of the quaternion code, so an error in either
 * conversion shows as a rotation that does not return. Whole rotations are compared because the
 * same turn has two descriptions: an axis with an angle, or the opposite axis with the negated
 * angle.
 */
#include "core/math/math_constants.h"
#include "core/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/math/rotation.h"
#include "expect_vec.h"

namespace zyn::core {

namespace {

// Rodrigues' formula: v turned by angle about the unit axis.
Vec3 turn_about(const Vec3& v, const Vec3& axis, float angle)
{
    // The axis must have unit length, or the last term comes out scaled by its squared length.
    // Turning (1, 0, 0) by 90 degrees about z leaves just the cross product, (0, 1, 0).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1.0f - c));
}

// The rotation whose rows are the parent axes turned by angle about axis:
// it maps local vectors to parent vectors the way the quaternion does.
Rotation rotation_from_axis_angle(const Vec3& axis, float angle)
{
    Rotation r;
    r.s = turn_about({1, 0, 0}, axis, angle).to_vec4();
    r.f = turn_about({0, 1, 0}, axis, angle).to_vec4();
    r.u = turn_about({0, 0, 1}, axis, angle).to_vec4();
    return r;
}

}  // namespace

TEST(Quaternion, IdentityAndHalfTurnAboutUp)
{
    const Quaternion identity = kIdentityRotation.to_quaternion();
    EXPECT_FLOAT_EQ(identity.w, 1.0f);
    EXPECT_FLOAT_EQ(identity.x, 0.0f);
    EXPECT_FLOAT_EQ(identity.y, 0.0f);
    EXPECT_FLOAT_EQ(identity.z, 0.0f);

    // The u row stays (0, 0, 1), so the diagonal sums to -1 and w, half the root of 1 plus that
    // sum, is 0. The angle is then 2 * acos(0), which is pi.
    Rotation half;
    half.s = {-1, 0, 0, 0};
    half.f = {0, -1, 0, 0};
    const Quaternion q = half.to_quaternion();
    EXPECT_FLOAT_EQ(q.w, 0.0f);
    EXPECT_FLOAT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, 0.0f);
    EXPECT_FLOAT_EQ(q.z, 1.0f);

    const AxisAngle aa = q.to_axis_angle();
    EXPECT_EQ(aa.axis, Vec3(0, 0, 1));
    EXPECT_FLOAT_EQ(aa.angle, kPi);
}

// Rotation -> quaternion -> axis and angle -> rotation gives the rotation
// back, through each branch of the largest-diagonal method.
TEST(Quaternion, RoundTripThroughAxisAngle)
{
    struct Case {
        const char* name;
        Vec3 axis;
        float angle;
    };
    // The diagonal sums to 1 + 2 * cos(angle): about 2.91 for the 0.3 turn, but -1 for a half
    // turn, where w is 0 and cannot serve as divisor. The largest diagonal element then picks the
    // component to start from.
    const Case cases[] = {
        {"small turn, trace > 0", {0.48f, 0.6f, 0.64f}, 0.3f},
        {"quarter turn about up", {0, 0, 1}, kPi / 2},
        {"negative turn", {0, 1, 0}, -1.2f},
        {"half turn about side, s.x largest", {1, 0, 0}, kPi},
        {"half turn about forward, f.y largest", {0, 1, 0}, kPi},
        {"half turn about up, u.z largest", {0, 0, 1}, kPi},
        {"near half turn about a skew axis", {0.267261f, -0.534522f, 0.801784f}, 3.0f},
        {"near half turn about another", {-0.8f, 0.36f, 0.48f}, 2.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rotation original = rotation_from_axis_angle(c.axis, c.angle);
        const Quaternion q = original.to_quaternion();
        // Unit length is a precondition of the next step, which reads w as the cosine of half the
        // angle and 1 - w^2 as the squared sine.
        EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);

        const AxisAngle aa = q.to_axis_angle();
        const Rotation back = rotation_from_axis_angle(aa.axis, aa.angle);
        expect_row_near(back.s, original.s.to_vec3(), 1e-4f);
        expect_row_near(back.f, original.f.to_vec3(), 1e-4f);
        expect_row_near(back.u, original.u.to_vec3(), 1e-4f);
    }
}

TEST(Quaternion, RoundTripOfLocalTurns)
{
    // A half turn has a symmetric matrix and looks the same in either direction; this mixed turn
    // does not, so a quaternion with the wrong sign on its axis fails here.
    Rotation original;
    original.rotate_z(2.2f);
    original.rotate_x(-0.8f);
    original.rotate_y(0.4f);
    const AxisAngle aa = original.to_quaternion().to_axis_angle();
    const Rotation back = rotation_from_axis_angle(aa.axis, aa.angle);
    expect_row_near(back.s, original.s.to_vec3(), 1e-4f);
    expect_row_near(back.f, original.f.to_vec3(), 1e-4f);
    expect_row_near(back.u, original.u.to_vec3(), 1e-4f);
}

TEST(Quaternion, AxisAngleNearIdentityAndSmallSines)
{
    struct Case {
        const char* name;
        Quaternion q;
        Vec3 axis;
        float angle;
    };
    // Close to w = 1 or -1 the result is the fixed axis (1, 0, 0) with angle 0, which avoids
    // dividing by a vanishing sine. In the undivided case 1 - w^2 is about 2e-6 and the axis keeps
    // its length of 0.001, so callers cannot rely on a unit axis.
    const Case cases[] = {
        {"identity", {1, 0, 0, 0}, {1, 0, 0}, 0.0f},
        {"w just above the limit", {0.99999995f, 0, 0.0003f, 0}, {1, 0, 0}, 0.0f},
        {"negative identity", {-1, 0, 0, 0}, {1, 0, 0}, 0.0f},
        // 1 - w^2 at or below 1e-5: the axis is not divided.
        {"tiny sine is not divided", {0.999999f, 0.001f, 0, 0}, {0.001f, 0, 0}, 2.0f * std::acos(0.999999f)},
        {"quarter turn about forward", {0.70710677f, 0, 0.70710677f, 0}, {0, 1, 0}, kPi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AxisAngle aa = c.q.to_axis_angle();
        expect_vec3_near(aa.axis, c.axis, 1e-5f);
        EXPECT_NEAR(aa.angle, c.angle, 1e-5f);
    }
}

}  // namespace zyn::core
