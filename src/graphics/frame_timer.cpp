/*
 * Turns a performance counter into reset, stop and time readings over one shared state, g_state. A
 * command first picks its reading, the live counter or the frozen stop time, and then moves the
 * base, last reading or stop mark. init_frame_timer must run first, since the conversions divide
 * by the frequency it reads. The counter and the sleep are replaceable pointers, and both must
 * count in the same ticks.
 */
#include "graphics/frame_timer.h"

#include "platform/clock/clock.h"

namespace zyn::graphics {

namespace {

FrameTimerState g_state;
CounterSource g_counter = &platform::performance_counter;
CounterSleep g_sleep = &platform::sleep_until_counter;

int64_t read_now(int32_t command)
{
    // A stopped timer reads its stop time, except for start and the absolute time.
    if (g_state.stopped && command != 1 && command != 4)
        return g_state.stop;
    return g_counter();
}

double to_seconds(int64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(g_state.frequency); }

}  // namespace

FrameTimerState& frame_timer_state() { return g_state; }

void set_frame_timer_counter(CounterSource source, CounterSleep sleep)
{
    g_counter = source ? source : &platform::performance_counter;
    g_sleep = sleep ? sleep : &platform::sleep_until_counter;
}

void frame_timer_sleep_until_elapsed(double seconds)
{
    // Written as a negated comparison so that a NaN is turned away along with zero and negatives.
    if (g_state.stopped || !(seconds > 0.0))
        return;
    const auto ticks = static_cast<int64_t>(seconds * static_cast<double>(g_state.frequency));
    if (ticks > 0)
        g_sleep(g_state.last_elapsed + ticks);
}

void init_frame_timer()
{
    g_state.frequency = platform::performance_frequency();
    g_state.counter_available = g_state.frequency > 0;
    g_state.stopped = true;
}

double frame_timer(FrameTimerCommand command) { return frame_timer(static_cast<int32_t>(command)); }

double frame_timer(int32_t command)
{
    if (command < 0 || command > 6)
        return -1.0;
    const int64_t now = read_now(command);
    switch (command) {
    case 0:
        g_state.base = g_state.last_elapsed = now;
        g_state.stop = 0;
        g_state.stopped = false;
        return 0.0;
    case 1:
        // Moves the base on by the stopped span so that application time leaves it out: base 100,
        // stop 500 and now 800 give base 400, and 800 - 400 equals the 500 - 100 read while
        // stopped.
        if (g_state.stopped)
            g_state.base += now - g_state.stop;
        g_state.stop = 0;
        g_state.last_elapsed = now;
        g_state.stopped = false;
        return 0.0;
    case 2:
        // A second stop keeps the first stop time.
        if (!g_state.stopped) {
            g_state.stop = now;
            g_state.last_elapsed = now;
            g_state.stopped = true;
        }
        return 0.0;
    case 3:
        // Later readings of a stopped timer use this mark, so the next elapsed time is 0.1 s
        // longer.
        g_state.stop += g_state.frequency / 10;
        return 0.0;
    case 4:
        return to_seconds(now);
    case 5:
        return to_seconds(now - g_state.base);
    default: {
        const double elapsed = to_seconds(now - g_state.last_elapsed);
        g_state.last_elapsed = now;
        return elapsed;
    }
    }
}

}  // namespace zyn::graphics
