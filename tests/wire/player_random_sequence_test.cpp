// The player random sequence: lockstep draws, catching up with a counter
// that jumped ahead, and creeping while the position runs ahead.

#include "wire/player_random_sequence.h"

#include <gtest/gtest.h>

#include "core/random/crt_random.h"

namespace zyn::mission {
namespace {

class PlayerRandomSequenceTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = core::crt_rand_state(); }
    void TearDown() override { core::crt_set_rand_state(m_saved); }

private:
    uint32_t m_saved = 0;
};

TEST_F(PlayerRandomSequenceTest, TheTableIsFixedAndInRange)
{
    const int32_t first[] = {452594563, 152533435, 773468534, 847615748, 848065216, 972942234, 684661125, 211017294};
    for (size_t i = 0; i < std::size(first); ++i)
        EXPECT_EQ(kPlayerRandomTable[i], first[i]) << i;
    for (int32_t value : kPlayerRandomTable) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 998532538);
    }
}

TEST_F(PlayerRandomSequenceTest, InLockstepEveryDrawAdvancesBothByOne)
{
    PlayerRandomSequence sequence;
    sequence.synchronise(5);
    for (int32_t entry : {6, 7, 8}) {
        EXPECT_EQ(sequence.next(), kPlayerRandomTable[static_cast<size_t>(entry)]);
        EXPECT_EQ(sequence.position, entry);
        EXPECT_EQ(sequence.counter, entry);
    }
    sequence.synchronise(1023);
    sequence.next();
    EXPECT_EQ(sequence.position, 0) << "wraps";
    const float unit = sequence.next_unit();
    EXPECT_GE(unit, 0.0f);
    EXPECT_LT(unit, 1.0f);
}

TEST_F(PlayerRandomSequenceTest, ACounterAheadIsCaughtUpTenEntriesADraw)
{
    PlayerRandomSequence sequence;
    sequence.position = 5;
    sequence.counter = 40;
    const int32_t positions[] = {15, 25, 35, 44, 45, 46};
    for (int32_t expected : positions) {
        sequence.next();
        EXPECT_EQ(sequence.position, expected) << "counter " << sequence.counter;
    }
    EXPECT_EQ(sequence.counter, 46);
}

// A position 20 ahead of the counter never runs further ahead: it moves by
// 0 or 1 while the counter moves by one, so they meet after 20 draws at the
// soonest.
TEST_F(PlayerRandomSequenceTest, APositionAheadOfTheCounterOnlyCreeps)
{
    for (uint32_t seed : {1u, 7u, 12345u}) {
        core::crt_srand(seed);
        PlayerRandomSequence sequence;
        sequence.position = 120;
        sequence.counter = 100;
        int32_t draws = 0;
        while (sequence.position != sequence.counter) {
            const int32_t before = sequence.position;
            sequence.next();
            ++draws;
            const int32_t step = (sequence.position - before + kRandomTableSize) % kRandomTableSize;
            ASSERT_LE(step, 1) << "seed " << seed << ", draw " << draws;
            ASSERT_LT(draws, 200);
        }
        EXPECT_GE(draws, 20) << "seed " << seed;
        sequence.next();
        EXPECT_EQ(sequence.position, sequence.counter) << "lockstep again";
    }
}

}  // namespace
}  // namespace zyn::mission
