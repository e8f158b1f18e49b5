#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/random/crt_random.h"
#include "operations/operation_fixture.h"

namespace zyn::operations {

namespace {

class RandomNumbersTest : public OperationTest {};

// The draws follow the C runtime sequence: rand() % range.
TEST_F(RandomNumbersTest, DrawsFollowTheRuntimeSequence)
{
    core::crt_srand(1234);
    std::vector<int32_t> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(core::crt_rand() % 7);
    expected.push_back(10 + core::crt_rand() % 5);

    core::crt_srand(1234);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 8; ++i)
        drawn.push_back(static_cast<int32_t>(compute(script::kOpStoreRandom, -1, {7})));
    drawn.push_back(static_cast<int32_t>(compute(script::kOpStoreRandomInRange, -1, {10, 15})));
    EXPECT_EQ(drawn, expected);
}

TEST_F(RandomNumbersTest, EmptyRangesDrawNothing)
{
    core::crt_srand(99);
    EXPECT_EQ(compute(script::kOpStoreRandom, -1, {1}), 0);
    EXPECT_EQ(compute(script::kOpStoreRandom, -1, {0}), 0);
    EXPECT_EQ(compute(script::kOpStoreRandom, -1, {-4}), 0);
    EXPECT_EQ(compute(script::kOpStoreRandomInRange, -1, {5, 6}), 5);
    EXPECT_EQ(compute(script::kOpStoreRandomInRange, -1, {5, 2}), 5);
    core::crt_srand(99);
    const int32_t first = core::crt_rand();
    core::crt_srand(99);
    EXPECT_EQ(compute(script::kOpStoreRandom, -1, {32768}), first) << "no draw was taken before";
}

TEST_F(RandomNumbersTest, ShuffleSwapsEachRegisterWithOneOfTheWholeRange)
{
    for (int32_t i = 0; i < 6; ++i)
        context().registers[10 + i] = i;
    core::crt_srand(7);
    std::vector<int64_t> expected = {0, 1, 2, 3, 4, 5};
    for (int32_t i = 0; i < 6; ++i)
        std::swap(expected[static_cast<size_t>(i)], expected[static_cast<size_t>(core::crt_rand() % 6)]);
    core::crt_srand(7);
    EXPECT_TRUE(run(script::kOpShuffleRegisters, {10, 16}));
    EXPECT_EQ(std::vector<int64_t>(context().registers + 10, context().registers + 16), expected);
}

TEST_F(RandomNumbersTest, ShuffleChecksBothRegisters)
{
    context().registers[120] = 5;
    EXPECT_TRUE(run(script::kOpShuffleRegisters, {120, 128}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
    EXPECT_EQ(context().registers[120], 5);
}

}  // namespace

}  // namespace zyn::operations
