/*
 * Fixes the edge behaviour of the float helpers: which way halves round, what a conversion yields
 * when the value does not fit, and how angle units convert. Rounding sends a half towards negative
 * infinity, and values outside the target range give the lowest integer of that type. A plain C++
 * cast would be undefined there.
 */
#include "core/math/math_constants.h"
#include "core/math/numeric_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zyn::core {

// Both widths must agree here: 2.5 goes to 2 and -2.5 to -3, unlike std::round, which gives 3 and
// -3.
TEST(NumericHelpers, RoundToIntRoundsHalvesDown)
{
    struct Case {
        float x;
        int32_t expected;
    };
    const Case cases[] = {
        {0.5f, 0}, {0.50001f, 1}, {-0.5f, -1}, {-0.49f, 0}, {2.5f, 2},          {-2.5f, -3}, {2.51f, 3},
        {0.0f, 0}, {-0.0f, 0},    {7.0f, 7},   {-7.0f, -7}, {1e9f, 1000000000}, {-1.5f, -2}, {-1.4f, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(round_to_int(c.x), c.expected) << c.x;
        EXPECT_EQ(round_to_int64(c.x), c.expected) << c.x;
    }
}

TEST(NumericHelpers, RoundToInt64ReachesBeyondThirtyTwoBits)
{
    // Powers of two are exact as floats, and the low 32 bits of these are zero, so a detour
    // through a 32-bit integer could not return them.
    EXPECT_EQ(round_to_int64(1099511627776.0f), 1099511627776LL);  // 2^40
    EXPECT_EQ(round_to_int64(-1099511627776.0f), -1099511627776LL);
    EXPECT_EQ(round_to_int64(4294967296.0f), 4294967296LL);
}

TEST(NumericHelpers, TruncationOutOfRangeGivesTheLowestValue)
{
    constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
    struct Case {
        float x;
        int32_t expected32;
        int64_t expected64;
    };
    // 2^31 is the first positive value too large for 32 bits. The lowest integer is also the
    // proper result for -2^31, so a caller cannot tell from it alone that the input was out of
    // range.
    const Case cases[] = {
        {2.9f, 2, 2},
        {-2.9f, -2, -2},
        {-2147483648.0f, kMin32, -2147483648LL},
        {2147483648.0f, kMin32, 2147483648LL},
        {3e9f, kMin32, 3000000000LL},
        {1e30f, kMin32, kMin64},
        {-1e30f, kMin32, kMin64},
        {std::numeric_limits<float>::quiet_NaN(), kMin32, kMin64},
        {std::numeric_limits<float>::infinity(), kMin32, kMin64},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncate_float_to_int32(c.x), c.expected32) << c.x;
        EXPECT_EQ(truncate_float_to_int64(c.x), c.expected64) << c.x;
    }
    // Far out of range rounds the same way, without undefined behaviour.
    EXPECT_EQ(round_to_int(1e30f), kMin32);
}

TEST(NumericHelpers, FloatFunctionsAndAngleUnits)
{
    EXPECT_EQ(abs_float(-3.5f), 3.5f);
    EXPECT_EQ(abs_float(2.0f), 2.0f);
    EXPECT_EQ(sqrt_float(16.0f), 4.0f);
    EXPECT_EQ(square_float(-3.0f), 9.0f);
    EXPECT_NEAR(tan_float(kPi / 4), 1.0f, 1e-6f);
    EXPECT_NEAR(deg_to_rad(180.0f), kPi, 1e-6f);
    EXPECT_NEAR(rad_to_deg(kPi), 180.0f, 1e-4f);
    // Multiplying by 1 is exact, so these two lines compare the conversion factors themselves
    // without a tolerance.
    EXPECT_EQ(deg_to_rad(1.0f), 0.017453292f);
    EXPECT_EQ(rad_to_deg(1.0f), 57.29578f);
}

}  // namespace zyn::core
