#pragma once
// Monotonic high-resolution counter and wall-clock time.

#include <cstdint>

namespace zyn::platform {

int64_t performance_counter();    // monotonic ticks (nanoseconds)
int64_t performance_frequency();  // ticks per second (1,000,000,000)
uint32_t
milliseconds_since_start();  // since the system started, monotonic; wraps after ~49 days like the original tick count
void sleep_milliseconds(uint32_t ms);
// Sleeps until performance_counter() reaches `counter`: an absolute
// deadline, so time lost before the call or to a signal never moves it.
// Returns at once for a deadline already past.
void sleep_until_counter(int64_t counter);

struct LocalTime {
    int year, month, day;  // month 1..12, day 1..31
    int hour, minute, second;
    int millisecond;
    int day_of_week;  // 0 Sunday
};
LocalTime get_local_time();

}  // namespace zyn::platform
