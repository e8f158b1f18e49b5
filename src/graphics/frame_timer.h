#pragma once
// The frame timer: the high-resolution counter read as frame, application
// and absolute times, with a stop state for pause and single step.

#include <cstdint>

enum class FrameTimerCommand : int32_t {
    reset = 0,
    start = 1,
    stop = 2,
    advance = 3,        // moves the stop time on by 0.1 s
    absolute_time = 4,  // seconds of the counter
    application_time = 5,
    elapsed_time = 6,   // seconds since the last elapsed-time reading
};

struct FrameTimerState {
    int64_t frequency = 0;       // counter ticks per second
    bool counter_available = false;
    bool stopped = true;
    int64_t base = 0;
    int64_t last_elapsed = 0;
    int64_t stop = 0;            // 0 = not stopped
};

// Reads the counter's frequency; the timer starts out stopped.
void init_frame_timer();
double frame_timer(FrameTimerCommand command);
double frame_timer(int32_t command);  // an unknown command gives -1.0
FrameTimerState& frame_timer_state();
// The counter reading the timer uses; tests replace it.
using CounterSource = int64_t (*)();
void set_frame_timer_counter(CounterSource source);  // null restores the platform counter
