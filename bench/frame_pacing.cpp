// Frame pacing: how long a frame of the headless main loop takes with the
// frame limit at [General] iMaxFrameRate. The time per iteration should sit
// just above 1 / rate, the spread of single frames (spread_ms, their
// standard deviation; worst_ms, the longest) should stay small, and the
// waiting should cost little of a core (cpu_percent: the thread's CPU time
// against the wall time, the limiter sleeping through most of the wait).
//
// Two anchors run the same frames in the same run with the engine's limit
// off and wait in the loop instead: the limiter as it was before the
// deadline sleep (millisecond sleeps until 2 ms before the frame's end, then
// a spin), for the spread and cost to compare against, and a plain
// clock_nanosleep to the frame's end as an absolute CLOCK_MONOTONIC
// deadline with no spin, the least a waiting loop can cost and the spread
// the engine's limiter is held to. A shared machine's load changes from one
// run to the next, so a last run alternates the engine's limiter and the
// deadline sleep frame by frame and gives each one's spread under the same
// load (limiter_spread_ms beside deadline_spread_ms).

#include <benchmark/benchmark.h>

#include <time.h>

#include <cerrno>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "graphics/frame_timer.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "platform/clock/clock.h"
#include "platform/gfx/headless/headless_graphics.h"
#include "platform/window/window.h"

namespace {

double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The spread of the frames (their standard deviation) and the longest, as
// <prefix>spread_ms and <prefix>worst_ms.
void report_spread(benchmark::State& state, const std::vector<double>& frames, const std::string& prefix)
{
    if (frames.empty())
        return;
    double sum = 0.0;
    for (const double frame : frames)
        sum += frame;
    const double mean = sum / static_cast<double>(frames.size());
    double squares = 0.0;
    for (const double frame : frames)
        squares += (frame - mean) * (frame - mean);
    state.counters[prefix + "spread_ms"] = std::sqrt(squares / static_cast<double>(frames.size())) * 1000.0;
    state.counters[prefix + "worst_ms"] = *std::max_element(frames.begin(), frames.end()) * 1000.0;
}

void report_frames(benchmark::State& state, const std::vector<double>& frames, double cpu_seconds, double wall_seconds)
{
    if (frames.empty() || wall_seconds <= 0.0)
        return;
    report_spread(state, frames, "");
    state.counters["cpu_percent"] = cpu_seconds / wall_seconds * 100.0;
}

using SteadyTime = std::chrono::steady_clock::time_point;
using SteadyDuration = std::chrono::steady_clock::duration;

SteadyDuration frame_period(int32_t rate)
{
    return std::chrono::duration_cast<SteadyDuration>(std::chrono::duration<double>(1.0 / rate));
}

// Runs `frames(graphics)` in the headless main loop with the engine's frame
// limit at `limit_rate` (0: off), after a first frame that measures from
// the start. No game runs in the frames: the loop, the device and the
// waiting are measured.
template <typename Frames>
void in_headless_loop(benchmark::State& state, int32_t limit_rate, Frames frames)
{
    const int32_t saved_rate = zyn::config::settings::general.iMaxFrameRate;
    const bool saved_threaded = zyn::config::settings::threads.bThreadedRenderer;
    zyn::config::settings::general.iMaxFrameRate = limit_rate;
    zyn::config::settings::threads.bThreadedRenderer = false;
    zyn::graphics::init_frame_timer();
    {
        zyn::graphics::GraphicsManager graphics;
        graphics.set_graphics_backend(std::make_unique<zyn::platform::HeadlessGraphicsBackend>());
        graphics.create_direct3d();
        if (graphics.create_window(std::make_unique<zyn::platform::HeadlessWindow>())) {
            graphics.start();
            graphics.run_frame();
            frames(graphics);
            graphics.release_device();
        } else {
            state.SkipWithError("no window");
        }
        zyn::graphics::render_device().direct3d.reset();
    }
    zyn::config::settings::general.iMaxFrameRate = saved_rate;
    zyn::config::settings::threads.bThreadedRenderer = saved_threaded;
}

// The frames of the headless main loop at `rate`: the engine limits them
// when `wait` is null, otherwise the limit is off and `wait(deadline)` is
// called before each frame's work, as the engine's limiter waits, with the
// steady clock time one period after the last wait ended. Every frame is
// timed at the same point, after its work, where the frame would be shown:
// a delay in the work then counts against an anchor as it counts against
// the engine's limiter, rather than being hidden in the anchor's next wait.
template <typename Wait>
void run_frames(benchmark::State& state, int32_t rate, const Wait* wait)
{
    const SteadyDuration period = frame_period(rate);
    in_headless_loop(state, wait ? 0 : rate, [&](zyn::graphics::GraphicsManager& graphics) {
        std::vector<double> frames;
        frames.reserve(4096);
        const double cpu_start = thread_cpu_seconds();
        const auto wall_start = std::chrono::steady_clock::now();
        auto frame_start = wall_start;
        auto waited = wall_start;
        for (auto _ : state) {
            if (wait) {
                (*wait)(waited + period);
                waited = std::chrono::steady_clock::now();
            }
            graphics.run_frame();
            const auto frame_end = std::chrono::steady_clock::now();
            frames.push_back(std::chrono::duration<double>(frame_end - frame_start).count());
            frame_start = frame_end;
        }
        report_frames(state, frames, thread_cpu_seconds() - cpu_start,
                      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count());
        state.counters["target_ms"] = 1000.0 / rate;
    });
}

using WaitUntil = void (*)(SteadyTime);

constexpr auto kFormerSpin = std::chrono::milliseconds(2);

// Millisecond sleeps while more than the spin is left, then a spin.
void former_wait(SteadyTime deadline)
{
    for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
        const auto asleep = deadline - now - kFormerSpin;
        if (asleep >= std::chrono::milliseconds(1))
            zyn::platform::sleep_milliseconds(
                static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(asleep).count()));
    }
}

// The steady clock is CLOCK_MONOTONIC, so its readings are the deadline's.
void deadline_sleep(SteadyTime deadline)
{
    const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
    const timespec until{static_cast<time_t>(since_epoch / 1000000000), static_cast<long>(since_epoch % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The engine's limiter and the deadline sleep frame by frame in one run,
// so that both meet the same load: even frames are limited by the engine,
// odd ones have the limit off and sleep to one period after the frame
// timer's last reading, where the frame before ended its wait (the
// counter is CLOCK_MONOTONIC nanoseconds, the steady clock's). Each frame
// is timed after its work and counted for the wait that began it.
void run_alternating_frames(benchmark::State& state, int32_t rate)
{
    const SteadyDuration period = frame_period(rate);
    in_headless_loop(state, rate, [&](zyn::graphics::GraphicsManager& graphics) {
        const double limit = graphics.min_frame_time;
        std::vector<double> limited;
        std::vector<double> slept;
        auto frame_start = std::chrono::steady_clock::now();
        bool by_limiter = true;
        for (auto _ : state) {
            if (by_limiter) {
                graphics.set_min_frame_time(limit);
            } else {
                graphics.set_min_frame_time(0.0);
                const SteadyTime last_wait_end{
                    std::chrono::nanoseconds(zyn::graphics::frame_timer_state().last_elapsed)};
                deadline_sleep(last_wait_end + period);
            }
            graphics.run_frame();
            const auto frame_end = std::chrono::steady_clock::now();
            (by_limiter ? limited : slept).push_back(std::chrono::duration<double>(frame_end - frame_start).count());
            frame_start = frame_end;
            by_limiter = !by_limiter;
        }
        report_spread(state, limited, "limiter_");
        report_spread(state, slept, "deadline_");
        state.counters["target_ms"] = 1000.0 / rate;
        graphics.set_min_frame_time(limit);
    });
}

}  // namespace

static void BM_FramePacing(benchmark::State& state)
{
    run_frames<WaitUntil>(state, static_cast<int32_t>(state.range(0)), nullptr);
}

static void BM_FramePacingFormerWaitAnchor(benchmark::State& state)
{
    const WaitUntil wait = &former_wait;
    run_frames(state, static_cast<int32_t>(state.range(0)), &wait);
}

static void BM_FramePacingDeadlineSleepAnchor(benchmark::State& state)
{
    const WaitUntil wait = &deadline_sleep;
    run_frames(state, static_cast<int32_t>(state.range(0)), &wait);
}

static void BM_FramePacingAlternatingWithDeadlineSleep(benchmark::State& state)
{
    run_alternating_frames(state, static_cast<int32_t>(state.range(0)));
}

// Every run at 60, 90 and 144 frames per second, long enough (2 s, some
// hundreds of frames) that one late wake does not make the spread alone.
static void at_pacing_rates(benchmark::internal::Benchmark* run)
{
    run->Arg(60)->Arg(90)->Arg(144)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0)->Repetitions(3);
}

BENCHMARK(BM_FramePacing)->Apply(at_pacing_rates);
BENCHMARK(BM_FramePacingFormerWaitAnchor)->Apply(at_pacing_rates);
BENCHMARK(BM_FramePacingDeadlineSleepAnchor)->Apply(at_pacing_rates);
BENCHMARK(BM_FramePacingAlternatingWithDeadlineSleep)->Apply(at_pacing_rates);
