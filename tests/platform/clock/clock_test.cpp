/*
 * Checks the clock layer against real time: the monotonic counter, the two ways of sleeping and
 * the local time fields. Sleeps are tested for their lower bound, because a busy machine may wake
 * a thread late; the one upper bound leaves a whole second of room. The local time test changes
 * the TZ variable of the whole process and puts it back at the end.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace zyn::platform {

namespace {

// Day of the week of a date, 0 Sunday (Sakamoto's method).
int day_of_week(int year, int month, int day)
{
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // last. For 1 March 2024: 2024 + 506 - 20 + 5 + 2 + 1 = 2518, and 2518 % 7 = 5, a Friday. The
    // month must be 1 to 12, as it indexes the table.
    return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

TEST(Clock, CountersNeverGoBackwards)
{
    EXPECT_EQ(platform::performance_frequency(), 1000000000);
    const int64_t first = platform::performance_counter();
    platform::sleep_milliseconds(1);
    const int64_t second = platform::performance_counter();
    // At 1000000000 ticks a second, a thousandth of the frequency is 1000000 ticks, or 1 ms.
    EXPECT_GE(second - first, platform::performance_frequency() / 1000);  // slept at least 1 ms
}

TEST(Clock, SleepUntilACounterWakesNoEarlierAndNotForAPastOne)
{
    const int64_t deadline = platform::performance_counter() + platform::performance_frequency() / 500;  // 2 ms on
    platform::sleep_until_counter(deadline);
    EXPECT_GE(platform::performance_counter(), deadline);
    // Deadlines already past, and none at all, return without sleeping:
    // the next counter reading is still below a second later.
    const int64_t now = platform::performance_counter();
    // One second in the past. Code that slept for the size of the difference would run over the
    // limit checked below.
    platform::sleep_until_counter(now - platform::performance_frequency());
    platform::sleep_until_counter(0);
    EXPECT_LT(platform::performance_counter(), now + platform::performance_frequency());
}

TEST(Clock, LocalTimeFieldsAreInTheirRanges)
{
    // Copied into a string before setenv runs, because changing the environment may invalidate the
    // pointer that getenv returned.
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    // Makes the C library read TZ again, so that the new zone takes effect.
    tzset();
    const platform::LocalTime now = platform::get_local_time();
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LT(now.hour, 24);
    EXPECT_LT(now.minute, 60);
    // 60 is allowed, since the C library's seconds field can hold a leap second.
    EXPECT_LT(now.second, 61);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
    EXPECT_EQ(now.day_of_week, day_of_week(now.year, now.month, now.day));
    // Tests the pointer and not the saved text, so a TZ that was set but empty is restored as
    // empty and one that was not set is removed again.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace

}  // namespace zyn::platform
