// The main window: its creation, its fit to the device, its window procedure
// with the accelerator commands, and the exit sequence that the close
// message runs.

#include <algorithm>

#include "config/application_settings.h"
#include "config/rendering_settings.h"
#include "config/setting_bounds.h"
#include "core/crash/crash_reporter.h"
#include "core/log/log.h"
#include "core/log/profiler.h"
#include "graphics/frame_timer.h"
#include "graphics/game_loop.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"

namespace zyn::graphics {

using platform::WindowMessage;
using platform::WindowMessageKind;

namespace {

constexpr const char* kWindowClass = "ZYN2_Window";
constexpr const char* kWindowTitle = "Torvane Kaldrin ZYN2";
constexpr int32_t kDefaultClientWidth = 1024;
constexpr int32_t kDefaultClientHeight = 768;
// The smallest size a user can drag the window to, given to the window in answer to
// get_min_max_info.
constexpr int32_t kMinTrackWidth = 640;
constexpr int32_t kMinTrackHeight = 480;
constexpr int64_t kHitClient = 1;
// The largest signed 16-bit value. It bounds the stored placement and also caps the device's
// texture limits, so their cast from unsigned to int32_t cannot turn negative.
constexpr int32_t kMaxWindowCoordinate = 32767;

// A window with a client area of that size, centred in the area a maximised window takes.
platform::WindowRect centred_placement(const platform::Window& window, uint32_t style, int32_t client_width,
                                       int32_t client_height)
{
    // The adjusted rectangle adds the frame around a client area placed at 0,0, so its left and
    // top may be negative; only its width and height are used below.
    const platform::WindowRect outer = window.adjust_window_rect({0, 0, client_width, client_height}, style, true);
    const platform::WindowRect area = window.maximized_area();
    // An outer size of 1040x807 in an area of 1920x1040 gives x = 440 and y = 116 (233 / 2 rounded
    // down), so the rectangle is {440, 116, 1480, 923}.
    const int32_t x = (area.width() - outer.width()) / 2;
    const int32_t y = (area.height() - outer.height()) / 2;
    return {x, y, x + outer.width(), y + outer.height()};
}

// Mouse messages carry their point as x in the low and y in the high 16 bits, signed.
int32_t point_x(int64_t lparam) { return static_cast<int16_t>(lparam & 0xFFFF); }
// The cast to int16_t restores the sign: an lparam of 0xFFFE0005 gives x = 5 and y = -2, where the
// mask alone would give 65534. Points left of or above the client area need this.
int32_t point_y(int64_t lparam) { return static_cast<int16_t>((lparam >> 16) & 0xFFFF); }

}  // namespace

// Takes ownership of the window passed in. On the first call a null window or a failed creation
// returns false and leaves m_window null, so a later call can try again. With a window already
// held, the argument is not used and is destroyed on return.
bool GraphicsManager::create_window(std::unique_ptr<platform::Window> window)
{
    if (!m_window) {
        if (!window)
            return false;
        window_style = start_fullscreen ? platform::kStylePopup : platform::kStyleOverlappedWindow;
        // The window layer's coordinates fit in 16 bits; bounded so, a stored
        // position plus size cannot overflow either.
        config::settings::GraphicsSettings& g = config::settings::graphics;
        // All four values are bounded before they are added up below; at the limits a position
        // plus a size is 65534, well within int32_t.
        config::bound_setting(g.iWindowedDisplayX, "Graphics", "iWindowedDisplayX", -kMaxWindowCoordinate,
                              kMaxWindowCoordinate);
        config::bound_setting(g.iWindowedDisplayY, "Graphics", "iWindowedDisplayY", -kMaxWindowCoordinate,
                              kMaxWindowCoordinate);
        config::bound_setting(g.iWindowedDisplayWidth, "Graphics", "iWindowedDisplayWidth", -kMaxWindowCoordinate,
                              kMaxWindowCoordinate);
        config::bound_setting(g.iWindowedDisplayHeight, "Graphics", "iWindowedDisplayHeight", -kMaxWindowCoordinate,
                              kMaxWindowCoordinate);
        platform::WindowRect placement;
        // The stored placement counts only when all four values are positive. One zero or negative
        // value is enough to drop it as a whole for the centred default.
        if (g.iWindowedDisplayX > 0 && g.iWindowedDisplayY > 0 && g.iWindowedDisplayWidth > 0 &&
            g.iWindowedDisplayHeight > 0) {
            // The settings hold position and size, the rectangle holds edges: 100, 50, 1024, 768
            // becomes {100, 50, 1124, 818}. This is the outer rectangle, frame included, whereas
            // the default below starts from a client size.
            placement = {g.iWindowedDisplayX, g.iWindowedDisplayY, g.iWindowedDisplayX + g.iWindowedDisplayWidth,
                         g.iWindowedDisplayY + g.iWindowedDisplayHeight};
        } else {
            placement = centred_placement(*window, window_style, kDefaultClientWidth, kDefaultClientHeight);
        }
        if (!window->create({kWindowClass, kWindowTitle, window_style, placement}))
            return false;
        m_window = std::move(window);
        m_window->update();
    }
    // Read back from the window instead of kept from the request, as the window may hold other
    // values. This part also runs when the window already existed.
    window_style = m_window->style();
    window_rect = m_window->window_rect();
    client_rect = m_window->client_rect();
    // Text input attaches the input-method context again when it needs it.
    saved_ime_context = m_window->detach_input_context();
    m_window->activate();
    m_window->update();
    return true;
}

void GraphicsManager::fit_window_to_device(const platform::DeviceCaps& device_caps)
{
    // A limit of zero means that the capabilities give no size to fit to; without this test the
    // window would be shrunk to nothing.
    if (!windowed || !m_window || device_caps.max_texture_width == 0 || device_caps.max_texture_height == 0)
        return;
    // A windowed back buffer follows the client area, and no device makes one
    // larger than its largest texture: a stored size beyond that (a
    // configuration from a larger screen, or a hand-edited one) would end the
    // start with a device error.
    const auto max_width = static_cast<int32_t>(
        std::min<uint32_t>(device_caps.max_texture_width, kMaxWindowCoordinate));
    const auto max_height = static_cast<int32_t>(
        std::min<uint32_t>(device_caps.max_texture_height, kMaxWindowCoordinate));
    const platform::WindowRect client = m_window->client_rect();
    // One side over its limit is enough to go on, and then both sides are replaced.
    if (client.width() <= max_width && client.height() <= max_height)
        return;
    // Each side is cut on its own. With limits of 2048x2048 a client area of 2560x1440 becomes
    // 1024x768; with limits of 800x800 it becomes 800x768.
    const int32_t width = std::min(kDefaultClientWidth, max_width);
    const int32_t height = std::min(kDefaultClientHeight, max_height);
    core::log_warning("The window's client area %dx%d is larger than the device takes (%dx%d); it is made %dx%d",
                      static_cast<int>(client.width()), static_cast<int>(client.height()), static_cast<int>(max_width),
                      static_cast<int>(max_height), static_cast<int>(width), static_cast<int>(height));
    m_window->set_position(centred_placement(*m_window, window_style, width, height), 0);
    // The stored rectangles must follow the move, since the cursor recentring in main_window_proc
    // reads window_rect.
    window_rect = m_window->window_rect();
    client_rect = m_window->client_rect();
}

// Handles one window message and returns the result the window layer passes back. Cases that end
// in default_processing let the window act on the message as well; those that return a number
// directly keep it from doing so.
int64_t GraphicsManager::main_window_proc(const WindowMessage& message)
{
    RenderDevice& rd = render_device();
    platform::Window* window = m_window.get();
    // m_window is set only once creation has succeeded, so a message handled before that has no
    // window to go to and yields 0.
    auto default_processing = [window, &message]() -> int64_t {
        return window ? window->default_procedure(message) : 0;
    };
    switch (message.kind) {
    case WindowMessageKind::activate_app:
        if (render_thread_mode() && rd.device && !rd.device_is_ex) {
            // Waits for a frame being drawn.
            RenderThreadLock wait_for_draw;
        }
        if (window) {
            // In full screen the cursor is kept inside the window while the program is active.
            // Losing activation, or being windowed, lifts the clip so the cursor can reach other
            // windows.
            if (message.wparam == 1 && !windowed) {
                const platform::WindowRect rect = window->window_rect();
                window->clip_cursor(&rect);
            } else {
                window->clip_cursor(nullptr);
            }
        }
        return 0;
    case WindowMessageKind::size:
        handle_size_message(message.wparam);
        return default_processing();
    case WindowMessageKind::paint:
        if (render_thread_mode())
            render_thread().render_event.set();
        // Repaints a paused window. The device objects must be both created and restored, as
        // drawing uses them; a device between loss and reset fails this test.
        if (rd.device && !active() && windowed && device_objects_created && device_objects_restored) {
            if (render_thread_mode())
                render_thread().render_event.set();
            else
                execute_render_calls(false);
        }
        return default_processing();
    case WindowMessageKind::close:
        run_exit_sequence();
        return 0;
    case WindowMessageKind::set_cursor:
        // The system cursor never shows over the window; the UI draws its own.
        if (screen.cursor_visible)
            set_cursor_visible(true);
        return 1;
    case WindowMessageKind::get_min_max_info:
        if (window)
            window->set_min_track_size(kMinTrackWidth, kMinTrackHeight);
        return default_processing();
    case WindowMessageKind::nc_hit_test:
        // In full screen every point counts as client area, so there is no border or caption to
        // grab.
        return windowed ? default_processing() : kHitClient;
    case WindowMessageKind::character:
        game_loop().hand_character(static_cast<int32_t>(message.wparam));
        return default_processing();
    // Swallowed so that Alt or F10 does not open the window menu and take the keyboard from the
    // game. Alt+F4 therefore arrives as the accelerator command kCommandClose, where a setting
    // decides on it.
    case WindowMessageKind::sys_key_down:
    case WindowMessageKind::sys_key_up:
    case WindowMessageKind::sys_char:
    case WindowMessageKind::sys_dead_char:
        return 0;
    case WindowMessageKind::unichar:
        // This value is a query whether the window accepts such messages, not a character; 1
        // answers yes and nothing reaches the game.
        if (message.wparam == platform::kNoCharacter)
            return 1;
        game_loop().hand_character(static_cast<int32_t>(message.wparam));
        return default_processing();
    case WindowMessageKind::ime_composition:
        // create_window detaches the input context, so compositions are dropped here until text
        // input attaches one again.
        if (!window || !window->has_input_context())
            return 1;
        handle_ime_composition(message.lparam);
        return default_processing();
    case WindowMessageKind::command:
        return handle_command(static_cast<uint32_t>(message.wparam & 0xFFFF));
    case WindowMessageKind::sys_command: {
        const uint64_t command = message.wparam;
        // These commands would move or resize the full-screen window, open its menu or switch off
        // the monitor. Windowed, they all take their normal course.
        const bool refused = command == platform::kSysCommandSize || command == platform::kSysCommandMove ||
                             command == platform::kSysCommandMaximize || command == platform::kSysCommandKeyMenu ||
                             command == platform::kSysCommandMonitorPower;
        if (refused && !windowed)
            return 1;
        return default_processing();
    }
    case WindowMessageKind::mouse_button_down:
    case WindowMessageKind::mouse_button_up:
        set_cursor_point(message.lparam);
        return default_processing();
    case WindowMessageKind::mouse_move:
        set_cursor_point(message.lparam);
        if (active() && !screen.cursor_visible && screen.recentre_cursor && rd.device) {
            // With a 1024x768 back buffer and a window at 100, 50 the cursor is put at 612, 434;
            // in full screen at 512, 384.
            const int32_t left = windowed ? window_rect.left : 0;
            const int32_t top = windowed ? window_rect.top : 0;
            rd.device->set_cursor_position(static_cast<int32_t>(back_buffer_desc.width / 2) + left,
                                           static_cast<int32_t>(back_buffer_desc.height / 2) + top,
                                           platform::kCursorImmediateUpdate);
        }
        return default_processing();
    case WindowMessageKind::capture_changed:
        // A drag can end with this message, with exit_size_move or with both. Whichever comes
        // first clears in_size_move, so the one pause taken in enter_size_move is undone exactly
        // once.
        if (in_size_move) {
            set_paused(false);
            in_size_move = false;
        }
        return default_processing();
    case WindowMessageKind::power_broadcast:
        if (message.wparam == platform::kPowerQuerySuspend || message.wparam == platform::kPowerResumeSuspend)
            return 1;
        return default_processing();
    case WindowMessageKind::enter_size_move:
        if (!in_size_move) {
            set_paused(true);
            in_size_move = true;
        }
        return default_processing();
    case WindowMessageKind::exit_size_move:
        if (in_size_move) {
            set_paused(false);
            in_size_move = false;
        }
        // Sizes passed through during a drag are not acted on in handle_size_message; the final
        // one is applied here, after the pause is undone.
        handle_size_change();
        return default_processing();
    default:
        return default_processing();
    }
}

// Follows the window between minimized, maximized and restored. At most one of the two flags is
// set afterwards, and the pause taken on minimizing is undone on leaving that state, whichever way
// it is left.
void GraphicsManager::handle_size_message(uint64_t kind)
{
    if (windowed && window_exists())
        window_style = m_window->style();
    const bool pause_when_minimized = config::settings::general.bPauseWhenMinimized;
    if (kind == platform::kSizeMinimized) {
        if (pause_when_minimized)
            set_paused(true);
        minimized = true;
        maximized = false;
    } else if (kind == platform::kSizeMaximized) {
        // Maximizing from the normal state took no pause, so only a window coming back from
        // minimized gives one back.
        if (minimized && pause_when_minimized)
            set_paused(false);
        minimized = false;
        maximized = true;
        handle_size_change();
    } else if (kind == platform::kSizeRestored) {
        // A restored message with neither flag set, as sent while the user drags a border, changes
        // nothing here.
        if (maximized) {
            maximized = false;
            handle_size_change();
        } else if (minimized) {
            if (pause_when_minimized)
                set_paused(false);
            minimized = false;
            handle_size_change();
        }
    }
}

// The UI reads the composition buffer as a zero-terminated string, so the
// copy keeps the last of its 100 bytes for the terminating zero.
void GraphicsManager::handle_ime_composition(int64_t flags)
{
    // Emptied first, so a message that carries neither kind of text leaves no old composition on
    // screen. Finished text takes precedence over text still being composed.
    screen.set_composition(nullptr, 0);
    std::u16string text;
    if (flags & platform::kCompositionResult)
        text = m_window->composition_string(true);
    else if (flags & platform::kCompositionString)
        text = m_window->composition_string(false);
    else
        return;
    const size_t offered = std::min<size_t>(text.size(), ScreenState::kCompositionUnits);
    screen.set_composition(text.data(), static_cast<int32_t>(offered));
}

void GraphicsManager::set_cursor_point(int64_t lparam)
{
    screen.cursor_x = point_x(lparam);
    screen.cursor_y = point_y(lparam);
}

int64_t GraphicsManager::handle_command(uint32_t command)
{
    switch (command) {
    case kCommandToggleFullscreen:
        // The pause spans the whole switch, and because pauses nest, a game that was already
        // paused stays paused afterwards.
        set_paused(true);
        toggle_fullscreen();
        set_paused(false);
        return 0;
    case kCommandPauseTimer:
        frame_timer(timer_running ? FrameTimerCommand::stop : FrameTimerCommand::start);
        timer_running = !timer_running;
        return 0;
    case kCommandSingleStep:
        // The first press on a running timer only stops it; each further press advances it by one
        // step. timer_running stays false, so kCommandPauseTimer starts the timer again.
        frame_timer(timer_running ? FrameTimerCommand::stop : FrameTimerCommand::advance);
        timer_running = false;
        single_step = true;
        return 0;
    case kCommandClose:
        // The close message is handled by a direct call, so the exit sequence has finished when
        // this returns. After it the window no longer exists, and the test keeps a second Alt+F4
        // from running the sequence again.
        if (config::settings::general.bEnableAltF4 && window_exists())
            main_window_proc({WindowMessageKind::close, 0, 0, 0});
        return 0;
    default:
        return m_window ? m_window->default_procedure({WindowMessageKind::command, command, 0, 0}) : 0;
    }
}

// Takes the program down in dependency order: render thread, game, device, graphics interface,
// log, window. Each step may still use what the later ones remove, so the order must be kept.
void GraphicsManager::run_exit_sequence()
{
    core::log_message("Exiting...");
    // Cleared before the wait; once the render thread has left, nothing draws while the game and
    // the device are taken apart.
    app_running = false;
    wait_render_thread_exit();
    // The game loop's shut-down stops the texture loader first.
    game_loop().shut_down();
    core::log_message("Exiting graphics manager...");
    release_device();
    core::log_message("Releasing graphics system...");
    // The catalogue's reference goes before the interface itself is released, so it is not left
    // pointing at a dead object.
    catalogue.direct3d = nullptr;
    render_device().direct3d.reset();
    // A profile is completed while the log can still say whether it was
    // written whole.
    core::stop_profiling();
    core::close_log_and_store(nullptr);
    core::set_crash_in_progress();
    if (m_window) {
        // The window is destroyed but its object stays in m_window, which is why the quit message
        // can still be posted through it and why other code asks window_exists() and not just for
        // a pointer. That message ends run_message_loop.
        m_window->destroy();
        m_window->post_message({WindowMessageKind::quit, 0, 0, 0});
    }
}

}  // namespace zyn::graphics
