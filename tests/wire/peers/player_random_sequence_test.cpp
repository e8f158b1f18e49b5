// The player random sequence: lockstep draws, catching up with a counter
// that jumped ahead, and creeping while the position runs ahead.

#include "wire/peers/player_random_sequence.h"

#include <gtest/gtest.h>

#include "core/random/crt_random.h"

namespace zyn::wire {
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

// The server keeps its own draws for a player's shots: a counter the
// client reports is taken only near the server's own, across the table's
// wrap too; anything else leaves the server's counter as it was.
TEST_F(PlayerRandomSequenceTest, AReportedCounterIsTakenOnlyNearTheServersOwn)
{
    struct Case {
        const char* name;
        int32_t own;
        int32_t reported;
        bool taken;
    };
    const Case cases[] = {
        {"the same counter", 500, 500, true},
        {"a few draws ahead", 500, 507, true},
        {"at the window's edge ahead", 500, 510, true},
        {"past the window ahead", 500, 511, false},
        {"a few draws behind", 500, 495, true},
        {"past the window behind", 500, 489, false},
        {"ahead across the wrap", 1020, 4, true},
        {"behind across the wrap", 3, 1019, true},
        {"half the table away", 0, 512, false},
        {"outside the table", 500, 1024, false},
        {"negative", 500, -1, false},
    };
    for (const Case& c : cases) {
        PlayerRandomSequence sequence;
        sequence.position = c.own;
        sequence.counter = c.own;
        EXPECT_EQ(sequence.accept_reported_counter(c.reported), c.taken) << c.name;
        EXPECT_EQ(sequence.counter, c.taken ? c.reported : c.own) << c.name;
        EXPECT_EQ(sequence.position, c.own) << c.name << ": the position follows by drawing";
    }
}

}  // namespace
}  // namespace zyn::wire
