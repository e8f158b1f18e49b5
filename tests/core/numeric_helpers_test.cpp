/*
 * Checks random draws, nearest-value search, clamping, comparisons and color blending in one
 * suite. The random tests share the generator's global state, so each one seeds or sets it before
 * drawing, and the order of draws within a test matters. To reach a chosen draw directly,
 * state_before_draw runs the generator's step backwards.
 */
#include "core/numeric_helpers.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/crt_random.h"

namespace {

// The rand() state whose next draw is `result`.
uint32_t state_before_draw(int32_t result)
{
    // The multiplier is odd, so it has an inverse modulo 2^32 (Newton's iteration).
    uint32_t inverse = 214013u;
    // Each round doubles the number of correct low bits: an odd start has 3 right, then 6, 12, 24
    // and more than 32, so five rounds are enough.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    // A draw is read from bit 16 of the state upwards, so the wanted result goes there and the low
    // bits can stay zero.
    const uint32_t next = static_cast<uint32_t>(result) << 16;
    // Undoes next = state * 214013 + 2531011; unsigned wraparound supplies the modulo 2^32.
    return (next - 2531011u) * inverse;
}

TEST(NumericHelpers, RandomHelpersFollowTheOriginalSequence)
{
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, ...
    crt_srand(1);
    // Each call takes one draw and reduces it by remainder: 18467 % 100 is 67 and 6334 % 1000 is
    // 334.
    EXPECT_EQ(random_int(100), 41);
    EXPECT_EQ(random_int(100), 67);
    EXPECT_EQ(random_int(1000), 334);
    EXPECT_EQ(random_int(7), 26500 % 7);

    crt_srand(1);
    // The numerators are the draws modulo 15817: 18467 - 15817 = 2650 and 26500 - 15817 = 10683.
    const float expected[] = {41.0f / 15817.0f, 2650.0f / 15817.0f, 6334.0f / 15817.0f, 10683.0f / 15817.0f};
    for (float value : expected)
        EXPECT_FLOAT_EQ(random_unit_float(), value);
}

TEST(NumericHelpers, RandomUnitFloatStaysBelowOne)
{
    crt_set_rand_state(state_before_draw(15816));
    const float largest = random_unit_float();
    EXPECT_FLOAT_EQ(largest, 15816.0f / 15817.0f);
    EXPECT_LT(largest, 1.0f);
    // 15817 is the first draw that wraps to 0, which is what keeps the result from reaching 1.
    crt_set_rand_state(state_before_draw(15817));
    EXPECT_EQ(random_unit_float(), 0.0f);
}

TEST(NumericHelpers, RandomIntOfZeroDrawsAndGivesZero)
{
    crt_srand(1);
    // A bound of zero must not reach the remainder, but the sequence still moves on by one.
    EXPECT_EQ(random_int(0), 0);
    EXPECT_EQ(crt_rand(), 18467) << "the draw was taken";
}

TEST(NumericHelpers, NearestOfValues)
{
    struct Case {
        int32_t value;
        std::vector<int32_t> candidates;
        int32_t expected;
    };
    // Candidate order settles a tie, so 384 appears with both orders of 256 and 512.
    const Case cases[] = {
        {300, {128, 256, 512}, 256},
        {384, {256, 512}, 256},           // equally near: the first wins
        {384, {512, 256}, 512},
        {512, {128, 512}, 512},
        {1000, {128, 256, 512}, 512},
        {-5, {3, -4}, -4},
        {7, {}, 0},
        {INT32_MIN, {INT32_MAX, 0}, 0},   // differences beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(nearest_of_values(c.value, static_cast<int32_t>(c.candidates.size()), c.candidates.data()),
                  c.expected)
            << c.value;
    EXPECT_EQ(nearest_of_values(300, {128, 256, 512}), 256);
    EXPECT_EQ(nearest_of_values(300, -1, nullptr), 0);
}

TEST(NumericHelpers, ClampAndCompare)
{
    struct Case {
        float value, low, high, expected;
    };
    // The low bound is tested first: 0 is below 5 and gives 5, while 3 is not below 2 and is then
    // cut to 1.
    const Case cases[] = {
        {0.5f, 0.0f, 1.0f, 0.5f},
        {-1.0f, 0.0f, 1.0f, 0.0f},
        {2.0f, 0.0f, 1.0f, 1.0f},
        {0.0f, 5.0f, 1.0f, 5.0f},   // below low gives low even when low > high
        {3.0f, 2.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clamp_float(c.value, c.low, c.high), c.expected) << c.value << " in " << c.low << ".." << c.high;

    EXPECT_EQ(min_float(1.0f, 2.0f), 1.0f);
    EXPECT_EQ(min_float(2.0f, 1.0f), 1.0f);
    EXPECT_TRUE(std::signbit(min_float(-0.0f, 0.0f))) << "equal values give a";
    EXPECT_FALSE(std::signbit(min_float(0.0f, -0.0f)));
    EXPECT_EQ(min_int(-3, 2), -3);
    EXPECT_EQ(max_int(-3, 2), 2);
    EXPECT_TRUE(is_in_range(0, 0, 5));
    EXPECT_FALSE(is_in_range(5, 0, 5));
    EXPECT_FALSE(is_in_range(-1, 0, 5));
    EXPECT_TRUE(is_at_most(5, 5));
    EXPECT_FALSE(is_at_most(6, 5));
}

TEST(NumericHelpers, LerpColorWorksPerChannelAndTruncates)
{
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t expected;
    };
    // In the fourth row each byte moves a quarter of the way: 0x10 to 0x20 gives 0x14, and 0x40 to
    // 0x80 gives 0x50. With t = 2 a channel would come to 510 or -255, and without the limit it
    // would spill into its neighbors.
    const Case cases[] = {
        {0xFF000000, 0x00FFFFFF, 0.0f, 0xFF000000},
        {0xFF000000, 0x00FFFFFF, 1.0f, 0x00FFFFFF},
        {0x00000000, 0xFFFFFFFF, 0.5f, 0x7F7F7F7F},   // 127.5 truncated
        {0x10203040, 0x20406080, 0.25f, 0x14283C50},
        {0x00000000, 0x000000FF, 2.0f, 0x000000FF},   // kept within the channel
        {0x000000FF, 0x00000000, 2.0f, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lerp_color(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

}  // namespace
