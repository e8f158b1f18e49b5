#pragma once
// GraphicsManager: owns the main window and drives the game. Its message
// loop runs one frame whenever no window message is waiting; the close
// message runs the exit sequence, which shuts the application down and ends
// the loop.

#include <cstdint>
#include <memory>

namespace platform {
class Window;
struct WindowMessage;
}

class GraphicsManager {
public:
    GraphicsManager();
    ~GraphicsManager();

    void create_direct3d();
    // Creates the main window; the window shows at the end of start.
    [[nodiscard]] bool create_window(std::unique_ptr<platform::Window> window);
    void start();
    // Runs until the quit message; returns its code.
    int run_message_loop();
    void run_frame();
    void run_game_frame(float seconds);
    // Pauses nest: each true is undone by one false.
    void set_paused(bool pause);
    // The frame limit: with [Graphics] bForceVSync and a refresh rate above
    // 30 Hz, 1 / refresh rate and nothing else changes; otherwise the seconds
    // given, and load_time_budget = max(0, seconds - seconds / 5).
    void set_min_frame_time(double seconds);
    // Handles one window message; returns the message's result.
    int64_t main_window_proc(const platform::WindowMessage& message);

    [[nodiscard]] bool active() const { return m_pause_count == 0; }
    [[nodiscard]] platform::Window* window() const { return m_window.get(); }

    bool start_fullscreen = false;
    bool quit_requested = false;
    bool timer_running = true;
    bool single_step = false;
    double min_frame_time = 0.0;  // seconds; 1 / the frame-rate limit
    double load_time_budget = 0.0;  // seconds; 0.8 x min_frame_time, never below 0
    int32_t refresh_rate = 0;     // Hz of the display mode; 0 until a device reports one
    bool force_reset = false;     // the next frame resets the device
    int32_t max_frame_rate = 90;  // [General] iMaxFrameRate, set before start

private:
    void run_exit_sequence();

    std::unique_ptr<platform::Window> m_window;
    int32_t m_pause_count = 1;  // paused once until start has run
};

GraphicsManager& graphics_manager();
