// Frame pacing: how long a frame of the headless main loop takes with the
// frame limit at [General] iMaxFrameRate. The time per iteration should sit
// just above 1 / rate (the busy wait) and the deviation should stay small.

#include <benchmark/benchmark.h>

#include "config/application_settings.h"
#include "graphics/frame_timer.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless_graphics.h"
#include "platform/window/window.h"

static void BM_FramePacing(benchmark::State& state)
{
    const int32_t rate = static_cast<int32_t>(state.range(0));
    settings::general.iMaxFrameRate = rate;
    settings::threads.bThreadedRenderer = false;
    init_frame_timer();
    // No game runs in the frames: the loop, the device and the busy wait are measured.
    {
        GraphicsManager graphics;
        graphics.set_graphics_backend(std::make_unique<platform::HeadlessGraphicsBackend>());
        graphics.create_direct3d();
        if (!graphics.create_window(std::make_unique<platform::HeadlessWindow>())) {
            state.SkipWithError("no window");
            return;
        }
        graphics.start();
        graphics.run_frame();  // the first frame measures from the start
        for (auto _ : state)
            graphics.run_frame();
        state.counters["target_ms"] = 1000.0 / rate;
        graphics.release_device();
        render_device().direct3d.reset();
    }
}
BENCHMARK(BM_FramePacing)->Arg(60)->Arg(90)->Arg(144)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
