#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "extension/extension_fixture.h"

namespace zyn::extension {

namespace {

class RandomEngineTest : public ExtensionTest {};

// The standard's check value of MT19937.
TEST_F(RandomEngineTest, SeededWith5489TheTenThousandthOutputIsTheStandardOne)
{
    random_engine().seed(12345);
    EXPECT_TRUE(run(script::kOpSeedRandomEngine, {5489}));
    for (int i = 1; i < 10000; ++i)
        random_engine()();
    EXPECT_EQ(random_engine()(), 4123659995u);
}

// Below a range that divides 2^32 - 1 into many whole parts nearly every
// output is taken: the draw is the output's remainder.
TEST_F(RandomEngineTest, SmallRangesTakeTheRemainderOfEachOutput)
{
    std::mt19937 copy;  // the same default seed
    std::vector<int64_t> expected;
    std::vector<int64_t> drawn;
    for (int i = 0; i < 50; ++i) {
        uint32_t r = copy();
        while (r / 6u >= 0xFFFFFFFFu / 6u)
            r = copy();
        expected.push_back(r % 6u);
        drawn.push_back(compute(script::kOpStoreUniformRandom, -1, {0, 6}));
    }
    EXPECT_EQ(drawn, expected);
}

// For n = 3 * 2^30 only outputs below n are taken; the others are drawn again.
TEST_F(RandomEngineTest, LargeRangesRejectOutputsAboveTheLastWholePart)
{
    constexpr uint32_t n = 0xC0000000u;
    std::mt19937 copy;
    int rejected = 0;
    for (int i = 0; i < 40; ++i) {
        uint32_t r = copy();
        while (r >= n) {
            ++rejected;
            r = copy();
        }
        // The range and the result wrap around as 32-bit two's complement, so
        // the sums are made unsigned: a signed sum would overflow.
        const int32_t lo = -0x40000000;
        const auto wrapped_sum = [lo](uint32_t offset) {
            return static_cast<int32_t>(static_cast<uint32_t>(lo) + offset);
        };
        EXPECT_EQ(draw_uniform_int(random_engine(), lo, wrapped_sum(n)), wrapped_sum(r));
    }
    EXPECT_GT(rejected, 0) << "the case needs a rejected output";
}

TEST_F(RandomEngineTest, EmptyRangeTakesAFullOutput)
{
    std::mt19937 copy;
    const uint32_t r = copy();
    EXPECT_EQ(compute(script::kOpStoreUniformRandom, -1, {7, 7}), static_cast<int32_t>(7u + r));
    context().registers[1] = std::numeric_limits<int32_t>::min();
    context().registers[2] = std::numeric_limits<int32_t>::min();
    const uint32_t r2 = copy();
    EXPECT_EQ(compute(script::kOpStoreUniformRandom, -1, {test_support::reg(1), test_support::reg(2)}),
              static_cast<int32_t>(0x80000000u + r2));
}

TEST_F(RandomEngineTest, ReseedingRepeatsTheSequence)
{
    EXPECT_TRUE(run(script::kOpSeedRandomEngine, {-5}));
    std::vector<int64_t> first;
    for (int i = 0; i < 10; ++i)
        first.push_back(compute(script::kOpStoreUniformRandom, -1, {-100, 100}));
    EXPECT_TRUE(run(script::kOpSeedRandomEngine, {-5}));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(compute(script::kOpStoreUniformRandom, -1, {-100, 100}), first[static_cast<size_t>(i)]);
    for (int64_t v : first) {
        EXPECT_GE(v, -100);
        EXPECT_LT(v, 100);
    }
}

}  // namespace

}  // namespace zyn::extension
