/*
 * Accumulates time as integer ticks and converts to float on reading, so small deltas still count
 * after a long run.
 */
#include "core/tasks/game_clock.h"

#include <cassert>

#include "core/math/numeric_helpers.h"

namespace zyn::core {

uint64_t clock_ticks[kClockCount] = {0, 0, 0};
float clock_delta[kClockCount] = {0.01f, 0.01f, 0.01f};

int64_t clock_units_to_ticks(float units)
{
    return truncate_float_to_int64(units * static_cast<float>(kClockTicksPerUnit));
}

void advance_clock(int32_t clock, float delta)
{
    assert(clock >= 0 && clock < kClockCount);
    clock_delta[clock] = delta;
    // A negative tick count wraps to a huge unsigned value, and the modulo 2^64 addition then
    // subtracts it: a delta of -1 takes off 100000 ticks.
    clock_ticks[clock] += static_cast<uint64_t>(clock_units_to_ticks(delta));
}

float get_clock_seconds(int32_t clock)
{
    assert(clock >= 0 && clock < kClockCount);
    return static_cast<float>(clock_ticks[clock]) / static_cast<float>(kClockTicksPerUnit);
}

float get_clock_seconds_wrapped(int32_t clock)
{
    assert(clock >= 0 && clock < kClockCount);
    constexpr uint64_t kWrapTicks = 1000000000;
    // The remainder is taken on the integer, before precision is lost: 1000050000 ticks leave
    // 50000, which reads as 0.5.
    return static_cast<float>(clock_ticks[clock] % kWrapTicks) / static_cast<float>(kClockTicksPerUnit);
}

float get_app_clock_seconds() { return get_clock_seconds(kApplicationClock); }

}  // namespace zyn::core
