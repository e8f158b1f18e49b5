// The render-call queue and the render thread's hand-over: call kinds,
// skipped draws, and a long threaded run with zero-elapsed, skipped and lost
// frames that must end at the close.

#include "graphics/graphics_fixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "graphics/render_device.h"
#include "graphics/render_thread.h"

namespace zyn::graphics {

namespace {

// Ends the process when the guarded work has not finished in time, so a
// hang fails the test instead of stalling the run. Passing never depends on
// the time: the limit is far above what the work takes.
class Watchdog {
public:
    explicit Watchdog(std::chrono::seconds limit)
        : m_thread([this, limit] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done_cv.wait_for(lock, limit, [this] { return m_done; })) {
                std::fprintf(stderr, "watchdog: the render thread test hung\n");
                std::_Exit(2);
            }
        })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_done_cv.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done_cv;
    bool m_done = false;
    std::thread m_thread;
};

class RenderCallTest : public GraphicsFixture {};

}  // namespace

TEST_F(RenderCallTest, KindsThatSkipTheDrawStillLetTheNextFrameStart)
{
    start_manager();
    struct Case {
        int32_t kind;
        const char* call;  // what the renderer was asked
        bool draws;
    };
    const Case cases[] = {
        {kRenderCallLoadMainEffect, "load_main_effect", false},
        {kRenderCallLoadTexture, "load_texture", true},
        {kRenderCallCreateTextureObjects, "create_texture_device_resources", true},
        {kRenderCallReleaseTexture, "release_texture", false},
        {kRenderCallLoadPostEffects, "load_post_effect_shaders", false},
        {kRenderCallResolveShaderTechniques, "resolve_shader_techniques", false},
        {kRenderCallResolveMaterialShaders, "resolve_material_shaders", false},
    };
    for (const Case& c : cases) {
        record.clear();
        render_thread().frame_start_event.reset();
        const int32_t drawn = renderer.frames_drawn;
        queue_render_call_with_data(c.kind, nullptr);
        execute_render_calls(false);
        EXPECT_EQ(record.calls(), std::vector<std::string>{c.call}) << c.kind;
        EXPECT_EQ(renderer.frames_drawn - drawn, c.draws ? 1 : 0) << c.kind;
        EXPECT_TRUE(render_thread().frame_start_event.is_set()) << c.kind;
        EXPECT_TRUE(render_thread().calls.empty());
    }
    EXPECT_TRUE(graphics->force_reset);   // kind 7
    EXPECT_EQ(renderer.views_copied, 0);  // drawn where it was built: nothing to hand over
}

TEST_F(RenderCallTest, CallsWaitForADeviceAndEffectParametersAreCheckedByName)
{
    queue_render_call(kRenderCallResolveShaderTechniques);
    execute_render_calls(false);  // no device yet: kept
    EXPECT_EQ(render_thread().calls.size(), 1u);
    start_manager();  // the start's first queue run comes with the first frame
    record.clear();
    queue_shader_float(0.5f, core::EngineString("g_fTime"));
    queue_shader_vector(1, 2, 3, 4, core::EngineString("g_vMissing"));
    execute_render_calls(false);
    EXPECT_EQ(record.calls(),
              (std::vector<std::string>{"resolve_shader_techniques", "effect parameter g_fTime",
                                        "script error Unable to find shader parameter named: g_vMissing"}));
}

TEST_F(RenderCallTest, APresentThatFailsMarksTheDeviceLost)
{
    start_manager();
    const struct {
        platform::GfxResult lost_answer;
    } cases[] = {{platform::GfxResult::device_not_reset},
                 {platform::GfxResult::device_removed},
                 {platform::GfxResult::device_hung}};
    for (const auto& c : cases) {
        render_device().device_lost = false;
        backend->set_lost_state(c.lost_answer);
        backend->lose_device_at_present(0);
        execute_render_calls(false);
        EXPECT_TRUE(render_device().device_lost);
        graphics->reset_device();  // leaves the device usable for the next case
        backend->set_lost_state(platform::GfxResult::device_not_reset);
        graphics->release_device();
        graphics->choose_device_settings();
        graphics->create_device();
    }
}

TEST_F(RenderCallTest, LockingForWorkInAFrameDoesNothingWithoutARenderThread)
{
    config::settings::threads.bThreadedRenderer = false;
    lock_render_thread_in_frame();  // no buffer lock held: it must not touch it
    RenderThreadLock nothing_taken;
    // The locks are recursive: only another thread sees whether this one holds them.
    bool buffer_lock_free = false;
    bool thread_lock_free = false;
    std::thread other([&] {
        RenderThread& rt = render_thread();
        buffer_lock_free = rt.buffer_lock.try_lock();
        if (buffer_lock_free)
            rt.buffer_lock.unlock();
        thread_lock_free = rt.thread_lock.try_lock();
        if (thread_lock_free)
            rt.thread_lock.unlock();
    });
    other.join();
    EXPECT_TRUE(buffer_lock_free);
    EXPECT_TRUE(thread_lock_free);
}

TEST_F(RenderCallTest, ThreadedSoakWithZeroSkippedAndLostFramesEndsAtTheClose)
{
    Watchdog watchdog(std::chrono::seconds(600));
    config::settings::threads.bThreadedRenderer = true;
    start_render_thread();
    start_manager();
    ASSERT_TRUE(render_thread().thread.joinable());

    constexpr int32_t kFrames = 10000;
    int32_t lost_injected = 0;
    int32_t zero_frames = 0;
    for (int32_t frame = 0; frame < kFrames; ++frame) {
        if (frame % 7 == 3) {
            ++zero_frames;  // the counter does not move: the elapsed time reads exactly 0
        } else {
            advance_ms(16);
        }
        if (frame % 13 == 5)
            queue_render_call(kRenderCallResolveShaderTechniques);
        if (frame % 29 == 11)
            queue_render_call_with_data(kRenderCallReleaseTexture, nullptr);
        if (frame % 997 == 500)
            queue_render_call(kRenderCallResolveMaterialShaders);  // forces a reset in a later frame
        if (frame % 101 == 50) {
            backend->lose_device_at_present(0);
            ++lost_injected;
        }
        if (frame % 1000 == 999) {
            // Ctrl+Alt+Enter twice: a stretch of frames with the timer stopped.
            graphics->main_window_proc({platform::WindowMessageKind::command, kCommandPauseTimer, 0, 0});
            graphics->run_frame();
            graphics->main_window_proc({platform::WindowMessageKind::command, kCommandPauseTimer, 0, 0});
        }
        graphics->run_frame();
    }
    // A lost device found by the last frames is reset by the frames that follow.
    for (int32_t frame = 0; frame < 4 && render_device().device_lost; ++frame) {
        advance_ms(16);
        graphics->run_frame();
    }

    graphics->main_window_proc({platform::WindowMessageKind::close, 0, 0, 0});
    EXPECT_FALSE(render_thread().thread.joinable());
    EXPECT_FALSE(render_device().device);
    EXPECT_FALSE(graphics->window_exists());

    const platform::HeadlessGraphicsStats stats = device_stats();
    EXPECT_TRUE(stats.call_errors.empty()) << stats.call_errors.front();
    EXPECT_GE(stats.failed_presents, 1);
    EXPECT_GE(stats.resets, 1);
    EXPECT_EQ(stats.devices_created, 1);
    // How many frames the render thread draws depends on scheduling; each one it drew was
    // presented or failed to present, never dropped.
    EXPECT_GT(stats.presents, 0);
    EXPECT_EQ(stats.presents + stats.failed_presents, renderer.frames_drawn);
    // Zero-elapsed frames, forced resets and stopped-timer frames run no game frame.
    EXPECT_LE(ui.frames_submitted, kFrames - zero_frames);
    EXPECT_GT(ui.frames_submitted, kFrames / 2);
    // The render thread handed over each frame it drew before drawing it.
    EXPECT_EQ(renderer.views_copied, renderer.frames_drawn);
    EXPECT_EQ(renderer.copies_out_of_hand_over, 0);
}

// A frame built while the render thread draws the one before is handed over
// before the main thread may start the next: starting it earlier builds it
// over the frame not yet copied, which is then never seen.
TEST_F(RenderCallTest, NextFrameWaitsForTheHandOverOfTheFrameBuiltDuringADraw)
{
    Watchdog watchdog(std::chrono::seconds(600));
    config::settings::threads.bThreadedRenderer = true;
    renderer.frames_submitted = &ui.frames_submitted;
    start_render_thread();
    start_manager();
    platform::Event draw_gate(true);
    renderer.draw_gate = &draw_gate;
    advance_ms(16);
    graphics->run_frame();  // frame 1: handed over, its draw held
    renderer.draw_started.wait();
    advance_ms(16);
    graphics->run_frame();  // frame 2: built while frame 1 is drawn
    EXPECT_FALSE(render_thread().frame_start_event.is_set());
    // The render thread's next pass is held at its first call, before it
    // copies frame 2.
    platform::Event call_gate(true);
    renderer.call_gate = &call_gate;
    queue_render_call_with_data(kRenderCallLoadTexture, nullptr);
    draw_gate.set();
    renderer.call_started.wait();
    EXPECT_FALSE(render_thread().frame_start_event.is_set()) << "frame 3 may start over frame 2, not yet copied";
    call_gate.set();
    advance_ms(16);
    graphics->run_frame();  // frame 3, once frame 2 is copied
    graphics->main_window_proc({platform::WindowMessageKind::close, 0, 0, 0});
    EXPECT_FALSE(render_thread().thread.joinable());
    // Frame 3 may be drawn or left at the close; each frame drawn was copied first.
    EXPECT_EQ(ui.frames_submitted, 3);
    EXPECT_GE(renderer.frames_drawn, 2);
    EXPECT_EQ(renderer.views_copied, renderer.frames_drawn);
}

TEST_F(RenderCallTest, CloseWakesARenderThreadWaitingForItsEvent)
{
    Watchdog watchdog(std::chrono::seconds(600));
    config::settings::threads.bThreadedRenderer = true;
    start_render_thread();
    start_manager();
    advance_ms(16);
    graphics->run_frame();
    // Let the thread finish the pass and wait for its event again.
    render_thread().frame_start_event.wait();
    render_thread().thread_lock.lock();
    render_thread().thread_lock.unlock();
    graphics->main_window_proc({platform::WindowMessageKind::close, 0, 0, 0});
    EXPECT_FALSE(render_thread().thread.joinable());
    EXPECT_FALSE(app_running);
}

}  // namespace zyn::graphics
