/*
 * Pins down the 3-D vector's arithmetic, its normalization threshold and its two comparisons, one
 * with a tolerance and one against a scalar. Unlike the 2-D vector, which falls back only for an
 * exact zero, this one gives unit Y for any length up to 1e-10.
 */
#include "core/math/vec3.h"

#include <gtest/gtest.h>

#include "core/math/vec4.h"

namespace zyn::core {

TEST(Vec3, NormalizeFallsBackToUnitYAtOrBelowThreshold)
{
    struct Case {
        Vec3 input;
        Vec3 expected;
        float length;
    };
    // The fallback replaces the direction but not the returned length: an input of length 1e-11
    // becomes (0, 1, 0) and still reports 1e-11.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f},     {{0.0f, 0.0f, 1e-11f}, {0.0f, 1.0f, 0.0f}, 1e-11f},
        {{1e-10f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 1e-10f},  // exactly the threshold: not greater
        {{0.0f, 0.0f, 2e-10f}, {0.0f, 0.0f, 1.0f}, 2e-10f}, {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}, 5.0f},
        {{0.0f, -7.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 7.0f},
    };
    for (const Case& c : cases) {
        Vec3 v = c.input;
        EXPECT_FLOAT_EQ(v.normalize(), c.length);
        EXPECT_FLOAT_EQ(v.x, c.expected.x);
        EXPECT_FLOAT_EQ(v.y, c.expected.y);
        EXPECT_FLOAT_EQ(v.z, c.expected.z);
        // Exact equality requires the copying form to give the same bits as the in-place one.
        EXPECT_EQ(c.input.normalized(), v);
    }
}

TEST(Vec3, ArithmeticAndRightHandedCross)
{
    const Vec3 x(1.0f, 0.0f, 0.0f);
    const Vec3 y(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(x.cross(y), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(y.cross(x), Vec3(0.0f, 0.0f, -1.0f));
    // By component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    EXPECT_EQ(Vec3(1, 2, 3).cross(Vec3(4, 5, 6)), Vec3(-3, 6, -3));
    EXPECT_FLOAT_EQ(Vec3(1, 2, 3).dot(Vec3(4, 5, 6)), 32.0f);
    EXPECT_EQ(Vec3(1, 2, 3).add(Vec3(4, 5, 6)), Vec3(5, 7, 9));
    EXPECT_EQ(Vec3(1, 2, 3).sub(Vec3(4, 5, 6)), Vec3(-3, -3, -3));
    EXPECT_EQ(Vec3(1, 2, 3).scale(2.0f), Vec3(2, 4, 6));
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).length(), 3.0f);
    EXPECT_FLOAT_EQ(Vec3(1, 2, 2).length_squared(), 9.0f);

    Vec3 v(1, 1, 1);
    v.add_assign(Vec3(1, 2, 3));
    EXPECT_EQ(v, Vec3(2, 3, 4));
    v.set_all(-1.5f);
    EXPECT_EQ(v, Vec3(-1.5f, -1.5f, -1.5f));
    // Widening sets w to 0.
    EXPECT_EQ(Vec3(1, 2, 3).to_vec4(), (Vec4{1, 2, 3, 0}));
}

TEST(Vec3, IsNearUsesAStrictHundredthPerComponent)
{
    struct Case {
        Vec3 a;
        Vec3 b;
        bool near;
    };
    // The third pair is about 0.0127 apart, more than a hundredth, yet counts as near because each
    // component is compared by itself.
    const Case cases[] = {
        {{0, 0, 0}, {0.005f, 0, 0}, true},
        {{0, 0, 0}, {0.01f, 0, 0}, false},
        {{0, 0, 0}, {0, -0.009f, 0.009f}, true},
        {{1, 2, 3}, {1, 2, 3.02f}, false},
    };
    for (const Case& c : cases) {
        // Both orders are tried, since the result must not depend on which vector is the receiver.
        EXPECT_EQ(c.a.is_near(c.b), c.near);
        EXPECT_EQ(c.b.is_near(c.a), c.near);
    }
}

TEST(Vec3, DiffersFromScalar)
{
    // One component that differs from the scalar is enough for true.
    EXPECT_FALSE(Vec3(2, 2, 2).differs_from(2.0f));
    EXPECT_TRUE(Vec3(2, 2, 2.5f).differs_from(2.0f));
    EXPECT_TRUE(Vec3(0, 0, 0).differs_from(1.0f));
}

}  // namespace zyn::core
