#pragma once
// The frame timer: the high-resolution counter read as frame, application
// and absolute times, with a stop state for pause and single step.

#include <cstdint>

namespace zyn::graphics {

enum class FrameTimerCommand : int32_t {
    reset = 0,
    start = 1,
    stop = 2,
    advance = 3,        // moves the stop time on by 0.1 s
    absolute_time = 4,  // seconds of the counter
    application_time = 5,
    elapsed_time = 6,  // seconds since the last elapsed-time reading
};

struct FrameTimerState {
    int64_t frequency = 0;  // counter ticks per second
    bool counter_available = false;
    bool stopped = true;
    int64_t base = 0;
    int64_t last_elapsed = 0;
    int64_t stop = 0;  // 0 = not stopped
};

// Reads the counter's frequency; the timer starts out stopped.
void init_frame_timer();
double frame_timer(FrameTimerCommand command);
double frame_timer(int32_t command);  // an unknown command gives -1.0
FrameTimerState& frame_timer_state();
// Sleeps until `seconds` have passed since the last elapsed-time reading
// (command 6), so that the next reading is at least that long; nothing
// while the timer is stopped or when that time has already passed.
void frame_timer_sleep_until_elapsed(double seconds);
// The counter reading the timer uses and the sleep until one of its
// readings; tests replace them. Null restores the platform's.
using CounterSource = int64_t (*)();
using CounterSleep = void (*)(int64_t counter);
void set_frame_timer_counter(CounterSource source, CounterSleep sleep = nullptr);

}  // namespace zyn::graphics
