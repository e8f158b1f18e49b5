/*
 * Tests a timer that reads the seconds its clock has moved since a starting point. Time passes
 * only when a test calls advance_clock or writes clock_ticks, so results don't depend on the
 * machine's speed. init ties a timer to one clock, and reset, reset_delayed and set_elapsed then
 * shift what it reads.
 */
#include "core/tasks/timer.h"

#include <gtest/gtest.h>

#include "core/clock_fixture.h"

namespace zyn::core {

using TimerTest = ClockTest;

TEST_F(TimerTest, ReadsTheTimeItsClockMovedSinceInit)
{
    // The clock already stands at 3 seconds when init runs, so a reading of 0 shows that the timer
    // counts from init and not from the clock's zero.
    advance_clock(kMissionClock, 3.0f);
    Timer timer;
    timer.init(kMissionClock);
    EXPECT_EQ(timer.clock, kMissionClock);
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), 0.0f);

    advance_clock(kMissionClock, 0.25f);
    advance_clock(kApplicationClock, 5.0f);  // another clock: no effect
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), 0.25f);

    timer.reset();
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), 0.0f);
}

TEST_F(TimerTest, DelayedResetReadsNegativeUntilTheDelayHasPassed)
{
    Timer timer;
    timer.init(kApplicationClock);
    timer.reset_delayed(2.0f);
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), -2.0f);
    EXPECT_FALSE(timer.has_elapsed(0.0f));

    // 199 steps of 0.01 make 1.99 seconds, just short of the delay of 2. The next step reaches it
    // exactly, so rounding errors must not add up over the steps.
    for (int i = 0; i < 199; ++i)
        advance_clock(kApplicationClock, 0.01f);
    EXPECT_FALSE(timer.has_elapsed(0.0f));
    advance_clock(kApplicationClock, 0.01f);
    EXPECT_TRUE(timer.has_elapsed(0.0f));
}

TEST_F(TimerTest, SetElapsedReadsThatTimeAtOnce)
{
    advance_clock(kCampaignClock, 1.0f);
    Timer timer;
    timer.init(kCampaignClock);
    timer.set_elapsed(5.0f);
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), 5.0f);
    EXPECT_TRUE(timer.has_elapsed(5.0f));
    EXPECT_FALSE(timer.has_elapsed(5.01f));
}

TEST_F(TimerTest, HasElapsedIsTrueOnceExactlyThatTimeHasPassed)
{
    struct Case {
        float step;
        int steps;
        float t;
    };
    const Case cases[] = {
        {0.016f, 1, 0.016f},
        {0.5f, 1, 0.5f},
        {0.25f, 8, 2.0f},
        {1.0f, 3600, 3600.0f},
    };
    for (const Case& c : cases) {
        Timer timer;
        timer.init(kMissionClock);
        // Takes all steps but the last; with one step the loop does nothing and the timer still
        // reads 0.
        for (int i = 0; i < c.steps - 1; ++i)
            advance_clock(kMissionClock, c.step);
        EXPECT_FALSE(timer.has_elapsed(c.t)) << c.t;
        advance_clock(kMissionClock, c.step);
        EXPECT_TRUE(timer.has_elapsed(c.t)) << c.t;
    }
}

TEST_F(TimerTest, AClockSetByItsOwnerIsReadAsASignedDifference)
{
    // The campaign starts at 06:00 of the first day by setting its clock.
    Timer timer;
    timer.init(kCampaignClock);
    // 600000 ticks read as 6 seconds, so one second is 100000 ticks.
    clock_ticks[kCampaignClock] = 600000;
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), 6.0f);

    // Set back before the timer's start: negative, not a huge unsigned value.
    clock_ticks[kCampaignClock] = 1000000;
    timer.reset();
    clock_ticks[kCampaignClock] = 600000;
    // 600000 - 1000000 is -400000 ticks, or -4 seconds.
    EXPECT_FLOAT_EQ(timer.get_elapsed_seconds(), -4.0f);
    EXPECT_FALSE(timer.has_elapsed(0.0f));
}

TEST_F(TimerTest, CopiesMeasureIndependently)
{
    Timer a;
    a.init(kMissionClock);
    advance_clock(kMissionClock, 1.0f);
    Timer b = a;
    // Moves only b's start to the 1 second mark; a still counts from 0 and reads 2 at the end.
    b.reset();
    advance_clock(kMissionClock, 1.0f);
    EXPECT_FLOAT_EQ(a.get_elapsed_seconds(), 2.0f);
    EXPECT_FLOAT_EQ(b.get_elapsed_seconds(), 1.0f);
}

}  // namespace zyn::core
