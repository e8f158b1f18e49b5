/*
 * Checks the gradient noise and the two fixed tables behind it. The table tests come first because
 * the noise hashes a cell's coordinates through the permutation to choose a gradient for each
 * corner. The later tests compare the noise function with values worked out from those tables, or
 * with itself at related points. Throughout, a point is shifted by 1 and divided by the scale
 * before its cell is found.
 */
#include "core/random/noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/math/expect_vec.h"

namespace zyn::core {

TEST(Noise, TablesBeginWithTheirFixedValues)
{
    // Changing an entry changes the noise wherever that entry is used, so the start of each table
    // is held to exact values.
    const uint8_t permutation_head[] = {198, 12, 146, 95, 44, 18, 240, 28, 151, 32, 45, 20, 30, 23, 141, 248};
    for (size_t i = 0; i < std::size(permutation_head); ++i)
        EXPECT_EQ(noise_permutation[i], permutation_head[i]) << i;

    const Vec3 gradient_head[] = {
        {-0.382332f, 0.045987f, 0.412422f},
        {0.322819f, -0.523555f, 0.155692f},
        {-0.599637f, 0.610314f, 0.204491f},
        {-0.326772f, 0.183249f, 0.170122f},
    };
    for (size_t i = 0; i < std::size(gradient_head); ++i)
        EXPECT_EQ(noise_gradients[i], gradient_head[i]) << i;
}

TEST(Noise, PermutationIsComplete)
{
    std::vector<int> values(noise_permutation, noise_permutation + kNoiseTableSize);
    // After sorting, a duplicate or a gap puts some value off its own index.
    std::sort(values.begin(), values.end());
    for (int i = 0; i < kNoiseTableSize; ++i)
        ASSERT_EQ(values[i], i);
}

TEST(Noise, GradientsLieInsideTheUnitBall)
{
    for (int i = 0; i < kNoiseTableSize; ++i) {
        const float len = noise_gradients[i].length();
        EXPECT_LE(len, 1.0f) << i;
        EXPECT_GT(len, 0.0f) << i;
    }
}

TEST(Noise, ZeroAtLatticePointsAndForScaleZero)
{
    struct Case {
        Vec3 p;
        float scale;
    };
    // The point (-1, -1, -1) maps to the origin at any scale. At scale 0 the result must be zero
    // without a division.
    const Case cases[] = {
        {{-1, -1, -1}, 1.0f},        {{-1, -1, -1}, 0.37f},
        {{-1, -1, -1}, 96.0f},       {{2, -1, 0.5f}, 1.5f},  // (p + 1) / scale = (2, 0, 1)
        {{9, 19, -21}, 10.0f},                               // (1, 2, -2): negative cells hash too
        {{0.3f, 4.7f, -8.1f}, 0.0f}, {{123, 456, 789}, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gradient_noise(c.p, c.scale), Vec3(0, 0, 0)) << c.p.x << " " << c.scale;
}

// Halfway along a lattice edge in x, only the edge's two corners weigh in
// (each with weight 1/2), and only the x component can be non-zero.
TEST(Noise, HalfwayAlongAnEdgeMixesTheTwoCornerGradients)
{
    struct Case {
        int ix, iy, iz;
    };
    const Case cases[] = {{0, 0, 0}, {3, 7, 250}, {-2, 5, -9}, {255, 255, 255}};
    for (const Case& c : cases) {
        // The 1 taken off here cancels the shift inside the noise, so the point lands at ix + 0.5
        // on the lattice.
        const Vec3 p(static_cast<float>(c.ix) + 0.5f - 1.0f, static_cast<float>(c.iy) - 1.0f,
                     static_cast<float>(c.iz) - 1.0f);
        // The mask wraps indices in both directions: -2 becomes 254, and 256, reached from ix =
        // 255, becomes 0.
        const auto hash = [](int i) { return static_cast<int>(noise_permutation[i & 255]); };
        const Vec3& g0 = noise_gradients[hash(hash(hash(c.ix) + c.iy) + c.iz)];
        const Vec3& g1 = noise_gradients[hash(hash(hash(c.ix + 1) + c.iy) + c.iz)];
        const Vec3 n = gradient_noise(p, 1.0f);
        // The corner offsets in x are +1/2 and -1/2, and each is weighted by 1/2, which gives the
        // factor 0.25 and the minus sign. In y and z the offset is 0.
        EXPECT_NEAR(n.x, 0.25f * (g0.x - g1.x), 1e-6f) << c.ix;
        EXPECT_EQ(n.y, 0.0f);
        EXPECT_EQ(n.z, 0.0f);
    }
}

TEST(Noise, ContinuousAcrossCellBoundariesAndScaled)
{
    const Vec3 probes[] = {{0.3f, 1.7f, 2.2f}, {-5.25f, 0.6f, 11.1f}};
    for (const Vec3& base : probes) {
        // Crossing x = 2 (a cell boundary at scale 1) changes the value only a little.
        const Vec3 below = gradient_noise({0.9999f, base.y, base.z}, 1.0f);
        // With the shift, these x values fall at 1.9999 and 2.0001, in neighboring cells.
        const Vec3 above = gradient_noise({1.0001f, base.y, base.z}, 1.0f);
        expect_vec3_near(below, above, 1e-3f);
        // Scaling the point and the scale together keeps the value.
        expect_vec3_near(gradient_noise(base, 1.0f),
                         gradient_noise({(base.x + 1) * 4 - 1, (base.y + 1) * 4 - 1, (base.z + 1) * 4 - 1}, 4.0f),
                         1e-4f);
    }
}

}  // namespace zyn::core
