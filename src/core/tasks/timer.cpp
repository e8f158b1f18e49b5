#include "core/tasks/timer.h"

#include <cassert>

#include "core/tasks/game_clock.h"

namespace zyn::core {

namespace {

uint64_t ticks_of(int32_t clock)
{
    assert(clock >= 0 && clock < kClockCount);
    return clock_ticks[clock];
}

}  // namespace

void Timer::init(int32_t clock_index)
{
    clock = clock_index;
    reset();
}

void Timer::reset() { start = ticks_of(clock); }

// Unsigned arithmetic wraps like the signed 64-bit difference it stands for.
void Timer::reset_delayed(float t) { start = ticks_of(clock) + static_cast<uint64_t>(clock_units_to_ticks(t)); }

void Timer::set_elapsed(float t) { start = ticks_of(clock) - static_cast<uint64_t>(clock_units_to_ticks(t)); }

}  // namespace zyn::core
