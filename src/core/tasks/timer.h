#pragma once
// Measures how far one game clock has moved past a start stamp. A plain
// value: valid once init (or a copy of an initialised timer) has set its
// clock; it never stops or expires by itself. "Seconds" are units of the
// timer's clock (game hours on the campaign clock).

#include <cassert>
#include <cstdint>

#include "core/tasks/game_clock.h"

namespace zyn::core {

struct Timer {
    int32_t clock = 0;   // index of the clock it measures, [0, kClockCount)
    uint64_t start = 0;  // clock ticks at which the timer reads 0; may lie in the future

    void init(int32_t clock_index);
    void reset();
    // Reads -t now and 0 after t units.
    void reset_delayed(float t);
    // Reads t now.
    void set_elapsed(float t);
    // (ticks now - start) taken as signed, in units. Read here, not in the
    // timer's source: every agent asks its timers many times a frame.
    float get_elapsed_seconds() const
    {
        assert(clock >= 0 && clock < kClockCount);
        const int64_t elapsed = static_cast<int64_t>(clock_ticks[clock] - start);
        return static_cast<float>(elapsed) / static_cast<float>(kClockTicksPerUnit);
    }
    bool has_elapsed(float t) const { return t <= get_elapsed_seconds(); }
};

}  // namespace zyn::core
