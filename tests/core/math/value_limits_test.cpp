/*
 * Checks small numeric helpers that pick the nearest candidate, clamp, take a minimum or maximum
 * and test ranges. Rows of inputs and expected results run through the real calls, with the weight
 * on ties, empty input and bounds in the wrong order. No row depends on an earlier one.
 */
#include "core/math/value_limits.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace zyn::core {

namespace {

TEST(ValueLimits, NearestOfValues)
{
    struct Case {
        int32_t value;
        std::vector<int32_t> candidates;
        int32_t expected;
    };
    // For INT32_MIN the distances are 4294967295 and 2147483648, so 0 wins; a 32-bit subtraction
    // would wrap the first to 1 and pick INT32_MAX.
    const Case cases[] = {
        {300, {128, 256, 512}, 256},
        {384, {256, 512}, 256},  // equally near: the first wins
        {384, {512, 256}, 512},
        {512, {128, 512}, 512},
        {1000, {128, 256, 512}, 512},
        {-5, {3, -4}, -4},
        {7, {}, 0},
        {INT32_MIN, {INT32_MAX, 0}, 0},  // differences beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearest_of_values(c.value, static_cast<int32_t>(c.candidates.size()), c.candidates.data()),
                  c.expected)
            << c.value;
    EXPECT_EQ(nearest_of_values(300, {128, 256, 512}), 256);
    // A count below zero must end the search before the null pointer is read.
    EXPECT_EQ(nearest_of_values(300, -1, nullptr), 0);
}

TEST(ValueLimits, ClampAndCompare)
{
    struct Case {
        float value, low, high, expected;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f}, {-1.0f, 0.0f, 1.0f, 0.0f},
        {2.0f, 0.0f, 1.0f, 1.0f}, {0.0f, 5.0f, 1.0f, 5.0f},  // below low gives low even when low > high
        {3.0f, 2.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clamp_float(c.value, c.low, c.high), c.expected) << c.value << " in " << c.low << ".." << c.high;

    EXPECT_EQ(min_float(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(min_float(2.0f, 1.0f), 1.0f);
    // The two zeros compare equal, so only the sign bit tells which argument came back.
    EXPECT_TRUE(std::signbit(min_float(-0.0f, 0.0f))) << "equal values give a";
    EXPECT_FALSE(std::signbit(min_float(0.0f, -0.0f)));
    EXPECT_EQ(min_int(-3, 2), -3);
    EXPECT_EQ(max_int(-3, 2), 2);
    // The lower bound belongs to the range, the upper one does not.
    EXPECT_TRUE(is_in_range(0, 0, 5));
    EXPECT_FALSE(is_in_range(5, 0, 5));
    EXPECT_FALSE(is_in_range(-1, 0, 5));
    EXPECT_TRUE(is_at_most(5, 5));
    EXPECT_FALSE(is_at_most(6, 5));
}

}  // namespace

}  // namespace zyn::core
