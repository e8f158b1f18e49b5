/*
 * Pins down the 2-D vector's normalization, its two angle functions and its copy and widening
 * helpers. The angle tests fix the reference axis and the sign of rotation, and the zero vector
 * has a defined result in both normalization and angle_to.
 */
#include "core/math/math_constants.h"
#include "core/math/vec2.h"

#include <gtest/gtest.h>

#include "core/math/vec3.h"

namespace zyn::core {

namespace {
}

TEST(Vec2, NormalizeFallsBackToUnitYOnlyForZero)
{
    struct Case {
        Vec2 input;
        Vec2 expected;
        float length;
    };
    // Only an exact zero takes the fallback, so a length of 1e-10 must still be divided out to a
    // unit vector.
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 1.0f}, 0.0f},
        {{1e-10f, 0.0f}, {1.0f, 0.0f}, 1e-10f},  // far below the 3-D threshold, still divided
        {{3.0f, 4.0f}, {0.6f, 0.8f}, 5.0f},
        {{0.0f, -2.0f}, {0.0f, -1.0f}, 2.0f},
    };
    for (const Case& c : cases) {
        // normalize() changes the vector in place and returns the length it had before, hence the
        // working copy.
        Vec2 v = c.input;
        EXPECT_FLOAT_EQ(v.normalize(), c.length);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);

        const Vec2 copy = c.input.normalized();
        EXPECT_FLOAT_EQ(copy.x, c.expected.x);
        EXPECT_FLOAT_EQ(copy.y, c.expected.y);
    }
}

TEST(Vec2, NormalizedLeavesTheVectorUnchanged)
{
    const Vec2 v(3.0f, 4.0f);
    (void)v.normalized();
    EXPECT_EQ(v, Vec2(3.0f, 4.0f));
}

TEST(Vec2, AngleIsMeasuredFromPlusYTowardsMinusX)
{
    struct Case {
        Vec2 v;
        float angle;
    };
    // The rows agree with atan2(-x, y): (-1, -1) gives atan2(1, -1), which is 3/4 of pi.
    const Case cases[] = {
        {{0.0f, 1.0f}, 0.0f},          {{-1.0f, 0.0f}, kPi / 2}, {{1.0f, 0.0f}, -kPi / 2},
        {{-1.0f, -1.0f}, 3 * kPi / 4}, {{-2.0f, 2.0f}, kPi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.v.angle(), c.angle, 1e-6f) << c.v.x << ", " << c.v.y;
}

TEST(Vec2, AngleToIsSignedAndIgnoresLength)
{
    struct Case {
        Vec2 from;
        Vec2 to;
        float angle;
    };
    // A turn from +X to +Y is positive and the reverse negative; opposite directions must give
    // +kPi, as -kPi would be far outside the tolerance.
    const Case cases[] = {
        {{1.0f, 0.0f}, {0.0f, 1.0f}, kPi / 2}, {{0.0f, 1.0f}, {1.0f, 0.0f}, -kPi / 2},
        {{2.0f, 0.0f}, {0.0f, 5.0f}, kPi / 2}, {{1.0f, 0.0f}, {-1.0f, 0.0f}, kPi},
        {{1.0f, 1.0f}, {1.0f, 1.0f}, 0.0f},    {{0.0f, 0.0f}, {1.0f, 0.0f}, 0.0f},  // no direction: 0, not NaN
        {{1.0f, 0.0f}, {0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.from.angle_to(c.to), c.angle, 1e-6f);
}

TEST(Vec2, SetAssignCopyAndWiden)
{
    Vec2 a;
    a.set(1.5f, -2.0f);
    Vec2 b;
    b.assign(a);
    Vec2 out;
    // Comparing addresses shows that copy_to returns its target by reference, not a copy.
    EXPECT_EQ(&b.copy_to(out), &out);
    EXPECT_EQ(out, Vec2(1.5f, -2.0f));
    EXPECT_EQ(out.to_vec3(7.0f), Vec3(1.5f, -2.0f, 7.0f));
}

}  // namespace zyn::core
