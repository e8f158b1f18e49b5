#include "graphics/graphics_manager.h"

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "graphics/frame_queries.h"
#include "graphics/frame_timer.h"
#include "graphics/game_loop.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "graphics/screen_ui.h"
#include "platform/clock/clock.h"
#include "platform/gfx/graphics_device.h"
#include "platform/window/accelerators.h"
#include "platform/window/scripted_keys.h"

namespace zyn::graphics {

namespace {

// Managers alive, oldest first; the newest is the current one.
std::vector<GraphicsManager*>& live_managers()
{
    static std::vector<GraphicsManager*> managers;
    return managers;
}

constexpr uint32_t kLostDeviceSleepMs = 100;
// The frame limit sleeps to a deadline on the frame timer's counter some
// time before the frame's end and spins through the rest, so that a wake
// that lags its deadline by less than the spin does not lengthen the frame.
// The spin follows the lags it sees, a later wake quickly and an earlier
// one slowly, so it settles above most lags: on an idle system a sleeper
// wakes some tens of microseconds late and the spin stays near its least.
// It never takes more than a hundredth of the frame, so the waiting costs
// about 1% of a core however late a busy system wakes; a wake later still
// lengthens its frame by the lag past the spin, never more than a plain
// sleep to the deadline would.
constexpr double kFrameLimitSpinRise = 0.25;   // share of the gap to a later wake taken at once
constexpr double kFrameLimitSpinFall = 0.02;   // the same towards an earlier wake
constexpr double kFrameLimitSpinShare = 0.01;  // the most of a frame spun

// A frame rate rounded to an integer, an exact half rounding down.
int32_t round_frame_rate(float rate)
{
    const float whole = std::floor(rate);
    return static_cast<int32_t>(whole) + (rate - whole > 0.5f ? 1 : 0);
}

}  // namespace

GraphicsManager& graphics_manager()
{
    if (live_managers().empty()) {
        static GraphicsManager manager;
        return manager;
    }
    return *live_managers().back();
}

const std::vector<platform::Accelerator>& main_accelerator_table()
{
    static const std::vector<platform::Accelerator> table = {
        {platform::kVirtualKeyEnter, platform::kModifierAlt, kCommandToggleFullscreen},
        {platform::kVirtualKeyEnter, platform::kModifierControl | platform::kModifierAlt, kCommandPauseTimer},
        {platform::kVirtualKeySpace, platform::kModifierControl | platform::kModifierAlt, kCommandSingleStep},
        {platform::kVirtualKeyF4, platform::kModifierAlt, kCommandClose},
    };
    return table;
}

GraphicsManager::GraphicsManager()
{
    live_managers().push_back(this);
    // Paused until start has created the device.
    set_paused(true);
}

GraphicsManager::~GraphicsManager()
{
    std::vector<GraphicsManager*>& managers = live_managers();
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

void GraphicsManager::set_graphics_backend(std::unique_ptr<platform::GraphicsBackend> backend, std::string note)
{
    m_backend = std::move(backend);
    m_backend_note = std::move(note);
}

void GraphicsManager::set_sleep_function(SleepFunction sleep) { m_sleep = sleep; }

void GraphicsManager::sleep_for(uint32_t milliseconds)
{
    if (m_sleep)
        m_sleep(milliseconds);
    else
        platform::sleep_milliseconds(milliseconds);
}

void GraphicsManager::wait_for_frame_limit(double& elapsed)
{
    const double spin = std::min(m_frame_limit_spin, min_frame_time * kFrameLimitSpinShare);
    const double asleep = min_frame_time - elapsed - spin;
    if (asleep > 0.0) {
        frame_timer_sleep_until_elapsed(asleep);
        const double woken = frame_timer(FrameTimerCommand::elapsed_time);
        elapsed += woken;
        adapt_frame_limit_spin(woken - asleep);
    }
    while (min_frame_time > elapsed)
        elapsed += frame_timer(FrameTimerCommand::elapsed_time);
}

void GraphicsManager::adapt_frame_limit_spin(double lateness)
{
    const double rate = lateness > m_frame_limit_spin ? kFrameLimitSpinRise : kFrameLimitSpinFall;
    m_frame_limit_spin = std::clamp(m_frame_limit_spin + (lateness - m_frame_limit_spin) * rate, kMinFrameLimitSpin,
                                    kMaxFrameLimitSpin);
}

bool GraphicsManager::window_exists() const { return m_window && m_window->is_created(); }

void GraphicsManager::compute_frame_limit()
{
    if (config::settings::graphics.bForceVSync && display_mode.refresh_rate > 30) {
        min_frame_time = 1.0 / display_mode.refresh_rate;
        return;
    }
    // A rate of 0 or less would make the limit infinite and the busy wait
    // endless: it means no limit.
    const int32_t rate = config::settings::general.iMaxFrameRate;
    set_min_frame_time(rate > 0 ? 1.0 / rate : 0.0);
}

void GraphicsManager::set_min_frame_time(double seconds)
{
    if (config::settings::graphics.bForceVSync && display_mode.refresh_rate > 30) {
        min_frame_time = 1.0 / display_mode.refresh_rate;
        return;
    }
    min_frame_time = seconds;
    const float budget = static_cast<float>(seconds - seconds / 5);
    load_time_budget = budget > 0.0f ? budget : 0.0;
}

void GraphicsManager::start()
{
    RenderThreadLock thread_lock;
    compute_frame_limit();
    scripted_frame_seconds = platform::scripted_frame_seconds_from_environment();
    choose_device_settings();
    frame_timer(FrameTimerCommand::start);
    {
        const bool threaded = render_thread_mode();
        if (threaded)
            render_thread().buffer_lock.lock();
        game_loop().start_up();
        if (threaded)
            render_thread().buffer_lock.unlock();
    }
    create_device();
    set_paused(false);
    if (m_window) {
        m_window->show(config::settings::graphics.bMaximized ? platform::ShowCommand::maximized
                                                             : platform::ShowCommand::normal);
        m_window->update();
    }
}

void GraphicsManager::set_paused(bool pause)
{
    m_pause_count += pause ? 1 : -1;
    if (pause && m_pause_count == 1 && timer_running)
        frame_timer(FrameTimerCommand::stop);
    if (!pause && m_pause_count == 0 && timer_running)
        frame_timer(FrameTimerCommand::start);
}

int GraphicsManager::run_message_loop()
{
    if (!m_window)
        return 0;
    const std::vector<platform::Accelerator>& accelerators = main_accelerator_table();
    platform::WindowMessage message;
    for (;;) {
        bool got;
        if (active()) {
            got = m_window->peek_message(message);
        } else {
            // Paused: wait for the next message; a quit reads as false.
            got = m_window->get_message(message) || message.kind == platform::WindowMessageKind::quit;
        }
        if (got) {
            if (message.kind == platform::WindowMessageKind::quit)
                return static_cast<int>(message.wparam);
            uint32_t command = 0;
            if (window_exists() && platform::translate_accelerator(accelerators, message, command))
                main_window_proc({platform::WindowMessageKind::command, command, 0, 0});
            else
                main_window_proc(message);
            if (quit_requested && window_exists()) {
                main_window_proc({platform::WindowMessageKind::close, 0, 0, 0});
                quit_requested = false;
            }
            continue;
        }
        if (window_exists()) {
            if (render_device().device_lost)
                sleep_for(kLostDeviceSleepMs);
            if (active())
                run_frame();
        }
    }
}

// A lost device is reset when it can be and recreated when it is gone.
// Entered and left holding buffer_lock in render-thread mode; device work
// runs under thread_lock, taken after buffer_lock is let go (lock order).
void GraphicsManager::handle_device_check(bool threaded)
{
    RenderThread& rt = render_thread();
    RenderDevice& rd = render_device();
    if (threaded) {
        rt.buffer_lock.unlock();
        rt.thread_lock.lock();
        rt.buffer_lock.lock();
    }
    platform::GfxResult state = platform::GfxResult::ok;
    if (rd.device)
        state = rd.device_is_ex ? rd.device->check_device_state() : rd.device->test_cooperative_level();
    using platform::GfxResult;
    if (state == GfxResult::device_not_reset || state == GfxResult::device_lost || state == GfxResult::device_hung) {
        if (threaded)
            rt.buffer_lock.unlock();
        reset_device();
        if (threaded)
            rt.buffer_lock.lock();
    } else if (state == GfxResult::device_removed || state == GfxResult::driver_internal_error) {
        core::log_warning_once("Error when checking device state (%X)", platform::gfx_result_code(state));
        if (threaded)
            rt.buffer_lock.unlock();
        release_device();
        choose_device_settings();
        create_device();
        if (threaded)
            rt.buffer_lock.lock();
    }
    if (threaded)
        rt.thread_lock.unlock();
}

void GraphicsManager::run_frame()
{
    RenderThread& rt = render_thread();
    const bool threaded = render_thread_mode();
    struct FrameEnd {
        platform::Window* window;
        ~FrameEnd()
        {
            if (window)
                window->on_frame_end();
        }
    } frame_end{m_window.get()};

    if (threaded) {
        rt.frame_start_event.wait();
        rt.frame_start_event.reset();
        rt.buffer_lock.lock();
    }
    if (render_device().device_lost)
        handle_device_check(threaded);
    if (force_reset.exchange(false)) {
        if (threaded)
            rt.buffer_lock.unlock();
        core::log_message("Forcing device reset...");
        reset_device();
        // A reset that found no device ran no queue: nothing else would let the next frame start.
        if (threaded && !render_device().device)
            rt.frame_start_event.set();
        return;
    }
    double elapsed = frame_timer(FrameTimerCommand::elapsed_time);
    if (elapsed == 0.0 && timer_running) {
        if (threaded) {
            rt.buffer_lock.unlock();
            // Nothing is handed to the render thread for this frame, so nothing
            // else would set the event the next frame waits for.
            rt.frame_start_event.set();
        }
        return;
    }
    if (elapsed != 0.0 && timer_running) {
        wait_for_frame_limit(elapsed);
    }
    const bool run_game = timer_running ? true : single_step;
    if (run_game) {
        rt.frame_built = false;
        // A single step keeps its tenth; a scripted run's frames all have its step.
        const bool scripted_step = timer_running && scripted_frame_seconds > 0.0;
        run_game_frame(static_cast<float>(scripted_step ? scripted_frame_seconds : elapsed));
        screen_ui().submit_frame();
        rt.frame_built = true;
        single_step = false;
    }
    update_frame_stats();
    if (threaded)
        rt.buffer_lock.unlock();
    if (device_objects_restored) {
        if (threaded)
            rt.render_event.set();
        else
            execute_render_calls(false);
    } else if (threaded) {
        // No draw is handed over while the device objects are away.
        rt.frame_start_event.set();
    }
}

void GraphicsManager::run_game_frame(float seconds) { game_loop().run_game_frame(seconds); }

void GraphicsManager::update_frame_stats()
{
    const double now = frame_timer(FrameTimerCommand::absolute_time);
    if (m_stats_time == 0.0) {
        // The first frame starts the first one-second span; the frames after it are counted.
        m_stats_time = now;
        return;
    }
    ++m_stats_frames;
    const double span = now - m_stats_time;
    if (span <= 1.0)
        return;
    frames_per_second = static_cast<float>(m_stats_frames / span);
    m_stats_time = now;
    m_stats_frames = 0;
    if (config::settings::general.bShowFrameRate)
        screen_ui().show_frame_rate(round_frame_rate(frames_per_second));
    if (core::game_context().is_single_player())
        return;
    if (!local_player_ping)
        return;
    m_ping_samples[m_ping_index] = *local_player_ping;
    m_ping_index = m_ping_index == kPingSamples - 1 ? 0 : m_ping_index + 1;
    screen_ui().draw_ping_graph(m_ping_samples.data(), kPingSamples);
}

}  // namespace zyn::graphics
