/*
 * Checks the integer and unit-interval draws built on the shared generator. Its state is global,
 * so each test seeds it or sets it before drawing. state_before_draw inverts the generator's step
 * to force a particular draw.
 */
#include "core/random/random_draws.h"

#include <gtest/gtest.h>

#include "core/random/crt_random.h"

namespace zyn::core {

namespace {

// The rand() state whose next draw is `result`.
uint32_t state_before_draw(int32_t result)
{
    // The multiplier is odd, so it has an inverse modulo 2^32 (Newton's iteration).
    uint32_t inverse = 214013u;
    // The count of correct low bits doubles each round, from 3 to beyond 32.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - 214013u * inverse;
    const uint32_t next = static_cast<uint32_t>(result) << 16;
    return (next - 2531011u) * inverse;
}

TEST(RandomDraws, RandomHelpersFollowTheOriginalSequence)
{
    // Seed 1 draws 41, 18467, 6334, 26500, 19169, ...
    crt_srand(1);
    EXPECT_EQ(random_int(100), 41);
    EXPECT_EQ(random_int(100), 67);
    EXPECT_EQ(random_int(1000), 334);
    EXPECT_EQ(random_int(7), 26500 % 7);

    crt_srand(1);
    // The divisor is also the modulus: draw 18467 leaves 2650.
    const float expected[] = {41.0f / 15817.0f, 2650.0f / 15817.0f, 6334.0f / 15817.0f, 10683.0f / 15817.0f};
    for (float value : expected)
        EXPECT_FLOAT_EQ(random_unit_float(), value);
}

TEST(RandomDraws, RandomUnitFloatStaysBelowOne)
{
    crt_set_rand_state(state_before_draw(15816));
    const float largest = random_unit_float();
    EXPECT_FLOAT_EQ(largest, 15816.0f / 15817.0f);
    EXPECT_LT(largest, 1.0f);
    // A draw equal to the modulus wraps to 0 instead of giving 1.
    crt_set_rand_state(state_before_draw(15817));
    EXPECT_EQ(random_unit_float(), 0.0f);
}

TEST(RandomDraws, RandomIntOfZeroDrawsAndGivesZero)
{
    crt_srand(1);
    // Even without a usable bound, one draw is consumed.
    EXPECT_EQ(random_int(0), 0);
    EXPECT_EQ(crt_rand(), 18467) << "the draw was taken";
}

}  // namespace

}  // namespace zyn::core
