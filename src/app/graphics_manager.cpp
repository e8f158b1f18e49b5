/*
 * Drives the program from start-up to exit: the loop handles waiting messages first and runs a
 * frame only when there are none and no pause is in force. A frame measures its time and passes it
 * to the application's tick. An exit request goes from the application to quit_requested, which
 * the loop turns into a close after a handled message; the exit sequence then posts the quit that
 * ends the loop. The window must be created before the loop, which otherwise returns 0 at once.
 */
#include "app/graphics_manager.h"

#include "app/application.h"
#include "app/frame_timer.h"
#include "app/input_state.h"
#include "app/render_thread.h"
#include "core/log.h"
#include "platform/input/input_queue.h"
#include "platform/window/window.h"

GraphicsManager& graphics_manager()
{
    static GraphicsManager manager;
    return manager;
}

GraphicsManager::GraphicsManager() = default;
GraphicsManager::~GraphicsManager() = default;

// No graphics device layer exists yet: the window is headless and nothing is
// drawn. The input devices are made for the window all the same, as after
// every creation of the device.
void GraphicsManager::create_direct3d() { input_state().init(platform::main_window_input()); }

bool GraphicsManager::create_window(std::unique_ptr<platform::Window> window)
{
    // Ownership moves to the manager only after creation succeeds; on failure the passed window is
    // destroyed and the member stays unchanged.
    if (!window || !window->create("Torvane Kaldrin ZYN2", 1024, 768))
        return false;
    m_window = std::move(window);
    return true;
}

void GraphicsManager::start()
{
    // The default of 90 gives about 0.0111 seconds per frame; zero or a negative rate means no
    // limit.
    min_frame_time = max_frame_rate > 0 ? 1.0 / max_frame_rate : 0.0;
    frame_timer(FrameTimerCommand::start);
    application().start_up();
    // Takes the pause count from its initial 1 to 0, without which the loop would run no frames.
    set_paused(false);
    if (m_window)
        m_window->show();
}

void GraphicsManager::set_paused(bool pause)
{
    // The timer is touched only on the steps from 0 to 1 and from 1 to 0. After two pauses and one
    // release the count is 1 and the timer remains stopped.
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
            main_window_proc(message);
            // The close is handled directly, not posted. The window test skips it when the message
            // just handled has already taken the window down.
            if (quit_requested && m_window->is_created()) {
                main_window_proc({platform::WindowMessageKind::close, 0, 0});
                quit_requested = false;
            }
            continue;
        }
        if (active() && m_window->is_created())
            run_frame();
    }
}

void GraphicsManager::run_frame()
{
    double elapsed = frame_timer(FrameTimerCommand::elapsed_time);
    // No measurable time has passed, so the game is not ticked with a zero step.
    if (elapsed == 0.0 && timer_running) {
        if (m_window)
            m_window->on_frame_end();
        return;
    }
    if (timer_running) {
        // The frame limit is a busy wait on the frame timer, not a sleep.
        while (min_frame_time > elapsed)
            elapsed += frame_timer(FrameTimerCommand::elapsed_time);
        // The time spent waiting is included: 0.004 seconds measured under a 0.0111 limit grows to
        // at least 0.0111 before the tick.
        run_game_frame(static_cast<float>(elapsed));
        single_step = false;
    } else if (single_step) {
        // With the timer stopped, a frame runs only on request, and clearing the flag limits it to
        // one.
        run_game_frame(static_cast<float>(elapsed));
        single_step = false;
    }
    if (m_window)
        m_window->on_frame_end();
}

void GraphicsManager::run_game_frame(float seconds)
{
    Application& app = application();
    app.frame_time = seconds;
    app.tick();
    if (app.exit_requested) {
        quit_requested = true;
        app.exit_requested = false;
    }
}

int64_t GraphicsManager::main_window_proc(const platform::WindowMessage& message)
{
    switch (message.kind) {
    case platform::WindowMessageKind::close:
        run_exit_sequence();
        return 0;
    case platform::WindowMessageKind::character:
        application().last_char = static_cast<int32_t>(message.wparam);
        return 0;
    case platform::WindowMessageKind::unichar:
        // Windows sends 0xFFFF to ask whether this message is supported; 1 answers yes, and no
        // character is stored.
        if (message.wparam == 0xFFFF)
            return 1;
        application().last_char = static_cast<int32_t>(message.wparam);
        return 0;
    default:
        return 0;
    }
}

void GraphicsManager::run_exit_sequence()
{
    log_message("Exiting...");
    app_running = false;
    // The wait comes before the shutdown, so the render thread is finished before the application
    // is taken apart.
    wait_render_thread_exit();
    application().shut_down();
    log_message("Exiting graphics manager...");
    log_message("Releasing graphics system...");
    close_log_and_store(nullptr);
    if (m_window) {
        // Quit is posted while the window still exists; its zero code becomes the loop's return
        // value.
        m_window->post_message({platform::WindowMessageKind::quit, 0, 0});
        m_window->destroy();
    }
}
