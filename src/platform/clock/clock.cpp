/*
 * Reads the POSIX clocks for elapsed time and local time, and sleeps. The counter, the millisecond
 * count and sleep_until_counter share CLOCK_MONOTONIC, so setting the wall clock does not disturb
 * them; get_local_time reads CLOCK_REALTIME instead.
 */
#include "platform/clock/clock.h"

#include <time.h>

#include <cerrno>

namespace zyn::platform {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

int64_t read_clock_ns(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

int64_t performance_counter() { return read_clock_ns(CLOCK_MONOTONIC); }

int64_t performance_frequency() { return kNanosecondsPerSecond; }

// Unsigned subtraction of two readings stays right across one wrap: 5 - 4294967290 gives 11.
uint32_t milliseconds_since_start()
{
    // The 32-bit wrap is the original tick count's, kept on purpose.
    return static_cast<uint32_t>(static_cast<uint64_t>(read_clock_ns(CLOCK_MONOTONIC) / 1000000));
}

void sleep_milliseconds(uint32_t ms)
{
    // nanosleep wants under a billion nanoseconds, hence the split: 1500 ms is 1 s and 500000000
    // ns.
    timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // A signal cuts the sleep short with the rest written to remaining, which the next pass
    // sleeps.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

void sleep_until_counter(int64_t counter)
{
    if (counter <= 0)
        return;
    const timespec deadline{static_cast<time_t>(counter / kNanosecondsPerSecond),
                            static_cast<long>(counter % kNanosecondsPerSecond)};
    // The counter is CLOCK_MONOTONIC in nanoseconds, so the deadline is one of its readings.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

LocalTime get_local_time()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    LocalTime local{};
    // tm counts years from 1900 and months from 0.
    local.year = parts.tm_year + 1900;
    local.month = parts.tm_mon + 1;
    local.day = parts.tm_mday;
    local.hour = parts.tm_hour;
    local.minute = parts.tm_min;
    local.second = parts.tm_sec;
    local.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    local.day_of_week = parts.tm_wday;
    return local;
}

}  // namespace zyn::platform
