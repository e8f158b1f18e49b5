/*
 * Checks the game clocks, which count time in integer ticks, 100000 to the unit, and keep the last
 * step as a float. Advancing a clock converts the step to ticks, adds them and stores the step;
 * the readers turn ticks back into units. The clocks are global arrays, and the tests expect them
 * at their starting values when they begin.
 */
#include "core/tasks/game_clock.h"

#include <gtest/gtest.h>

#include "core/clock_fixture.h"

namespace zyn::core {

using GameClock = ClockTest;

TEST_F(GameClock, StartsAtZeroWithDeltaOfOneHundredth)
{
    for (int32_t clock = 0; clock < kClockCount; ++clock) {
        EXPECT_EQ(clock_ticks[clock], 0u);
        EXPECT_FLOAT_EQ(clock_delta[clock], 0.01f);
    }
}

TEST_F(GameClock, AdvanceTruncatesTheTicksAndStoresTheDelta)
{
    struct Case {
        float delta;
        int64_t ticks;
    };
    const Case cases[] = {
        {0.016f, 1600},   {0.0000099f, 0},                    // 0.99 ticks truncate to none
        {1.0f, 100000},   {0.1f, 10000},   {-0.016f, -1600},  // truncated toward zero, subtracted
        {-0.0000099f, 0},
    };
    for (const Case& c : cases) {
        // The unsigned count starts well above zero so that negative steps can be subtracted
        // without wrapping.
        clock_ticks[kMissionClock] = 1000000;
        advance_clock(kMissionClock, c.delta);
        EXPECT_EQ(static_cast<int64_t>(clock_ticks[kMissionClock]) - 1000000, c.ticks) << c.delta;
        // The step is stored as given, even when it is too small to add a tick.
        EXPECT_EQ(clock_delta[kMissionClock], c.delta);
    }
}

TEST_F(GameClock, ClocksAreIndependent)
{
    advance_clock(kApplicationClock, 0.5f);
    advance_clock(kCampaignClock, 2.0f);
    EXPECT_FLOAT_EQ(get_clock_seconds(kApplicationClock), 0.5f);
    EXPECT_FLOAT_EQ(get_app_clock_seconds(), 0.5f);
    EXPECT_FLOAT_EQ(get_clock_seconds(kCampaignClock), 2.0f);
    // A clock that was not advanced keeps both its zero count and its starting delta.
    EXPECT_FLOAT_EQ(get_clock_seconds(kMissionClock), 0.0f);
    EXPECT_FLOAT_EQ(clock_delta[kMissionClock], 0.01f);
}

TEST_F(GameClock, WrappedSecondsRestartEveryTenThousandUnits)
{
    for (int i = 0; i < 12345; ++i)
        advance_clock(kApplicationClock, 1.0f);
    EXPECT_FLOAT_EQ(get_clock_seconds(kApplicationClock), 12345.0f);
    // 12345 steps make 1234500000 ticks; the remainder after 1000000000 is 234500000, or 2345
    // units.
    EXPECT_FLOAT_EQ(get_clock_seconds_wrapped(kApplicationClock), 2345.0f);

    struct Case {
        uint64_t ticks;
        float wrapped;
    };
    // 3000050000 ticks leave 50000 after three full turns, which is half a unit.
    const Case cases[] = {
        {999900000, 9999.0f},
        {1000000000, 0.0f},
        {3000050000, 0.5f},
    };
    for (const Case& c : cases) {
        clock_ticks[kMissionClock] = c.ticks;
        EXPECT_FLOAT_EQ(get_clock_seconds_wrapped(kMissionClock), c.wrapped) << c.ticks;
    }
}

TEST_F(GameClock, UnitsToTicksTruncatesTheSinglePrecisionProduct)
{
    EXPECT_EQ(clock_units_to_ticks(0.016f), 1600);
    EXPECT_EQ(clock_units_to_ticks(-2.5f), -250000);
    EXPECT_EQ(clock_units_to_ticks(0.0000099f), 0);
}

}  // namespace zyn::core
