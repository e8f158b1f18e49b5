/*
 * Pins the generator's first ten draws for seed 1 and checks that seeding again replays them;
 * tests of helpers built on these draws rely on the same numbers.
 */
#include "core/random/crt_random.h"

#include <gtest/gtest.h>

namespace zyn::core {

TEST(CrtRandom, SeedOneGivesTheOriginalSequence)
{
    crt_srand(1);
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32_t value : expected)
        EXPECT_EQ(crt_rand(), value);
}

TEST(CrtRandom, ReseedingRestartsTheSequence)
{
    crt_srand(12345);
    const int32_t first = crt_rand();
    const int32_t second = crt_rand();
    crt_srand(12345);
    EXPECT_EQ(crt_rand(), first);
    EXPECT_EQ(crt_rand(), second);
}

}  // namespace zyn::core
