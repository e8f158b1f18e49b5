#pragma once
// GraphicsManager: owns the main window and the graphics device and drives
// the game through the installed game loop (graphics/game_loop.h). Its
// message loop runs one frame whenever no window message is waiting; each
// frame runs the game frame and hands the device work to the render thread
// or, without one, does it on the spot. The device is created from the
// catalogue's choice, reset when lost, recreated when a reset cannot
// succeed; the close message runs the exit sequence, which shuts the game
// down and ends the loop.
//
// Files: graphics_manager.cpp (start, message loop, frame, pause, frame
// statistics), graphics_device.cpp (device creation, reset, release,
// display switch, surfaces), device_settings.cpp (choice and presentation
// parameters), main_window_proc.cpp (window creation, window procedure,
// accelerator commands, exit sequence).

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/device_catalogue.h"
#include "graphics/device_choice.h"
#include "graphics/screen_state.h"
#include "platform/gfx/gfx_types.h"
#include "platform/window/window.h"

namespace zyn::platform {
class GraphicsBackend;
struct Accelerator;
}  // namespace zyn::platform

namespace zyn::graphics {

// Commands of the accelerator table.
constexpr uint32_t kCommandToggleFullscreen = 40020;  // Alt+Enter
constexpr uint32_t kCommandPauseTimer = 40033;        // Ctrl+Alt+Enter
constexpr uint32_t kCommandSingleStep = 40034;        // Ctrl+Alt+Space
constexpr uint32_t kCommandClose = 40036;             // Alt+F4

// The program's accelerator table.
const std::vector<platform::Accelerator>& main_accelerator_table();

class GraphicsManager {
public:
    static constexpr int32_t kPingSamples = 25;
    static constexpr double kResetGiveUpSeconds = 7.5;

    GraphicsManager();  // becomes the current manager; the game starts paused once
    ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    // Window, loop and frame.
    // Creates the main window; with one already present only refreshes style, rectangles and focus.
    [[nodiscard]] bool create_window(std::unique_ptr<platform::Window> window);
    // Windowed, a client area larger than the device takes (its largest
    // texture) is made the default size, centred, with a warning. The
    // configuration is left as the user wrote it (each start warns again);
    // a resize by the user stores a new placement as always.
    void fit_window_to_device(const platform::DeviceCaps& device_caps);
    void start();
    int run_message_loop();  // until the quit message; returns its code
    void run_frame();
    void run_game_frame(float seconds);
    void set_paused(bool pause);  // pauses nest: each true is undone by one false
    void set_min_frame_time(double seconds);
    void update_frame_stats();
    int64_t main_window_proc(const platform::WindowMessage& message);

    // Device.
    void create_direct3d();
    void create_device();
    void reset_device();
    void release_device();
    void toggle_fullscreen();
    void reapply_fullscreen_mode();
    void handle_size_change();
    void init_device_objects();
    void restore_device_objects();
    void delete_device_objects();
    void query_surfaces();
    // The screen's size and aspect from the back buffer; a change into or
    // out of the wide-screen layout is shown on screen.
    void update_screen_aspect();
    // The game's cursor flag and the device's cursor with it.
    void set_cursor_visible(bool visible);

    // Device choice.
    void choose_device_settings();
    bool find_best_windowed_mode();
    bool find_best_fullscreen_mode();
    void build_present_params();

    // The backend create_direct3d uses; the headless one when none is set.
    // The note, when given, is logged when the backend is first used (why it was chosen).
    void set_graphics_backend(std::unique_ptr<platform::GraphicsBackend> backend, std::string note = {});
    // How the manager sleeps (between lost frames, before a reset, between
    // creation attempts); tests replace it. Null restores the real sleep.
    using SleepFunction = void (*)(uint32_t milliseconds);
    void set_sleep_function(SleepFunction sleep);

    [[nodiscard]] bool active() const { return m_pause_count == 0; }
    [[nodiscard]] int32_t pause_count() const { return m_pause_count; }
    [[nodiscard]] platform::Window* window() const { return m_window.get(); }
    [[nodiscard]] bool window_exists() const;  // created and not yet destroyed

    bool quit_requested = false;  // set by the game; the loop closes the window after the next message
    DeviceCatalogue catalogue;
    DeviceChoice choice;
    bool windowed = true;
    bool minimized = false;
    bool maximized = false;
    bool in_size_move = false;
    bool device_objects_created = false;
    bool device_objects_restored = false;
    bool timer_running = true;
    bool single_step = false;
    platform::PresentParams present_params;
    platform::DisplayModeEx display_mode_ex;
    platform::DeviceCaps caps;
    platform::SurfaceDesc back_buffer_desc;
    platform::SurfaceDesc depth_stencil_desc;
    ScreenState screen;                  // the screen as the UI reads it (screen_state.h)
    platform::DisplayMode display_mode;  // the device's display; the desktop's until a device exists
    uint32_t window_style = 0;
    platform::WindowRect window_rect;
    platform::WindowRect client_rect;
    platform::InputContextId saved_ime_context = 0;
    double min_frame_time = 0.0;          // seconds
    double scripted_frame_seconds = 0.0;  // > 0: each game frame's step whatever the timer measured
    double load_time_budget = 0.0;        // seconds, 0.8 x min_frame_time
    float frames_per_second = 0.0f;
    // The local player's ping in milliseconds, which the frame's ping graph
    // samples; the network manager writes it each frame, nothing without a
    // local player.
    std::optional<int16_t> local_player_ping;
    bool start_fullscreen = false;
    platform::DisplayMode desktop_mode;
    int32_t multisample_type = 0;
    // Set by the render thread (render call 7) and the renderer; the next frame resets the device.
    std::atomic<bool> force_reset{false};
    // Application time in seconds at the first failed reset; 0 when none is pending.
    double reset_failure_time = 0.0;

private:
    void compute_frame_limit();
    void handle_device_check(bool threaded);
    int64_t handle_command(uint32_t command);
    void handle_size_message(uint64_t kind);
    void handle_ime_composition(int64_t flags);
    void set_cursor_point(int64_t lparam);  // a mouse message's point, into the screen state
    void run_exit_sequence();
    void clip_cursor_for_mode();
    void sleep_for(uint32_t milliseconds);
    // Waits until `elapsed` (seconds, advanced by the frame timer) reaches
    // the frame limit: asleep through most of the wait, spinning the rest
    // (at most a hundredth of the frame).
    void wait_for_frame_limit(double& elapsed);
    // Moves the spin towards how late (seconds) a sleep woke after its deadline.
    void adapt_frame_limit_spin(double lateness);
    static constexpr double kMinFrameLimitSpin = 0.00005;  // seconds
    static constexpr double kMaxFrameLimitSpin = 0.002;
    void log_device_caps(uint32_t flags);

    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<platform::GraphicsBackend> m_backend;
    std::string m_backend_note;
    SleepFunction m_sleep = nullptr;
    // Seconds spun before a frame's end, [0.00005, 0.002], at most a
    // hundredth of the frame.
    double m_frame_limit_spin = kMinFrameLimitSpin;
    int32_t m_pause_count = 0;
    double m_stats_time = 0.0;  // absolute seconds of the last statistics update; 0 before the first frame
    int32_t m_stats_frames = 0;
    std::array<int16_t, kPingSamples> m_ping_samples{};
    int32_t m_ping_index = 0;
    float m_previous_aspect_ratio = 1.0f;  // a / 0.75 at the last screen-aspect update
};

// The current graphics manager: the last one constructed that still lives,
// else the program's own.
GraphicsManager& graphics_manager();

}  // namespace zyn::graphics
