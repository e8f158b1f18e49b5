#pragma once
// The main window and its message source. The engine sees one interface:
// creation with a style and placement, showing, rectangles, the input-method
// context, the cursor clip and a queue of messages (create, show, size, focus
// and activation, close, keys, mouse, characters, input-method composition,
// commands). The headless backend has no screen: its messages come from a
// queue that the engine and tests fill. When the environment variable
// ZYN2_FRAMES is N > 0 it posts a close after N frames, so a headless run
// ends by itself; ZYN2_KEYS and ZYN2_CLICKS give it key presses and mouse
// clicks by frame (scripted_keys.h).

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/scripted_keys.h"

namespace zyn::platform {

enum class WindowMessageKind : uint32_t {
    none = 0,
    create,
    show,
    size,
    activate,
    set_focus,
    kill_focus,
    close,
    destroy,
    quit,
    key_down,
    key_up,
    character,
    unichar,
    mouse_move,
    mouse_button_down,
    mouse_button_up,
    mouse_wheel,
    ime_composition,
    command,
    activate_app,  // wparam 1 activated, 0 deactivated
    paint,
    set_cursor,
    get_min_max_info,
    nc_hit_test,
    sys_key_down,
    sys_key_up,
    sys_char,
    sys_dead_char,
    sys_command,  // wparam one of the kSysCommand values
    capture_changed,
    power_broadcast,
    enter_size_move,
    exit_size_move,
};

// Modifier keys held when a key message was made.
constexpr uint32_t kModifierShift = 1;
constexpr uint32_t kModifierControl = 2;
constexpr uint32_t kModifierAlt = 4;

// Virtual key codes of key messages (those the engine names).
constexpr uint32_t kVirtualKeyEnter = 0x0D;
constexpr uint32_t kVirtualKeySpace = 0x20;
constexpr uint32_t kVirtualKeyF4 = 0x73;

// wparam of size messages.
constexpr uint64_t kSizeRestored = 0;
constexpr uint64_t kSizeMinimized = 1;
constexpr uint64_t kSizeMaximized = 2;

// wparam of sys_command messages.
constexpr uint64_t kSysCommandSize = 0xF000;
constexpr uint64_t kSysCommandMove = 0xF010;
constexpr uint64_t kSysCommandMaximize = 0xF030;
constexpr uint64_t kSysCommandKeyMenu = 0xF100;
constexpr uint64_t kSysCommandMonitorPower = 0xF170;

// wparam of power_broadcast messages.
constexpr uint64_t kPowerQuerySuspend = 0;
constexpr uint64_t kPowerResumeSuspend = 7;

// lparam bit of key messages: the key was already down, so this key-down
// is the keyboard's auto-repeat of a held key.
constexpr int64_t kKeyWasDown = int64_t{1} << 30;

// lparam bits of ime_composition messages.
constexpr int64_t kCompositionString = 0x8;
constexpr int64_t kCompositionResult = 0x800;

// The no-character value of unichar messages.
constexpr uint64_t kNoCharacter = 0xFFFF;

// Window styles.
constexpr uint32_t kStyleOverlappedWindow = 0x00CF0000;
constexpr uint32_t kStylePopup = 0x80000000;

struct WindowMessage {
    WindowMessageKind kind = WindowMessageKind::none;
    uint64_t wparam = 0;
    int64_t lparam = 0;
    uint32_t modifiers = 0;  // kModifier bits of key messages
};

// A point of the client area as mouse and size messages carry it in
// lparam: x in the low 16 bits, y in the next 16.
[[nodiscard]] constexpr int64_t pack_point(int32_t x, int32_t y)
{
    return static_cast<int64_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}

// The mouse buttons of mouse messages (wparam) and of the input layer.
constexpr int32_t kMouseButtonLeft = 0;

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    [[nodiscard]] int32_t width() const { return right - left; }
    [[nodiscard]] int32_t height() const { return bottom - top; }
    bool operator==(const WindowRect&) const = default;
};

enum class ShowCommand : uint32_t { normal, maximized, restore, minimized };

// set_position flags.
constexpr uint32_t kPositionNoSize = 1;
constexpr uint32_t kPositionNoMove = 2;
constexpr uint32_t kPositionShow = 4;
constexpr uint32_t kPositionFrameChanged = 8;

struct WindowCreateInfo {
    std::string class_name;
    std::string title;
    uint32_t style = 0;
    WindowRect rect;  // outer rectangle in screen coordinates
};

// Identifies an input-method context; 0 is none.
using InputContextId = uint64_t;

class Window {
public:
    virtual ~Window() = default;
    virtual bool create(const WindowCreateInfo& info) = 0;
    virtual void show(ShowCommand command) = 0;
    virtual void update() = 0;
    virtual void destroy() = 0;
    // Between create and destroy.
    [[nodiscard]] virtual bool is_created() const = 0;

    virtual void set_style(uint32_t style) = 0;
    [[nodiscard]] virtual uint32_t style() const = 0;
    [[nodiscard]] virtual WindowRect window_rect() const = 0;               // outer, screen coordinates
    [[nodiscard]] virtual WindowRect client_rect() const = 0;               // left and top are 0
    virtual void set_position(const WindowRect& rect, uint32_t flags) = 0;  // kPosition bits; not topmost
    virtual void activate() = 0;                                            // active and foreground
    // The smallest outer size the user can size the window to.
    virtual void set_min_track_size(int32_t width, int32_t height) = 0;

    // The area a maximised window covers, and the outer rectangle that gives
    // a client rectangle with a style (and a menu bar when asked).
    [[nodiscard]] virtual WindowRect maximized_area() const = 0;
    [[nodiscard]] virtual WindowRect adjust_window_rect(const WindowRect& client, uint32_t style, bool menu) const = 0;

    // Detaches the input-method context and returns the one that was attached.
    virtual InputContextId detach_input_context() = 0;
    virtual void attach_input_context(InputContextId context) = 0;
    [[nodiscard]] virtual bool has_input_context() const = 0;
    // The composition's result string (result true) or the string being composed.
    [[nodiscard]] virtual std::u16string composition_string(bool result) const = 0;

    // Confines the cursor to a rectangle in screen coordinates; null releases it.
    virtual void clip_cursor(const WindowRect* rect) = 0;

    // Takes the oldest waiting message (a quit included); false when none waits.
    virtual bool peek_message(WindowMessage& out) = 0;
    // Waits for the next message; false when it is a quit. The headless backend
    // returns at once with the next one, or a quit when none waits, since no
    // input will ever arrive by itself.
    virtual bool get_message(WindowMessage& out) = 0;
    virtual void post_message(const WindowMessage& message) = 0;
    // The handling a message gets when the engine leaves it to the window system.
    virtual int64_t default_procedure(const WindowMessage& message) = 0;
    // Called once per finished frame; the headless backend counts frames toward ZYN2_FRAMES.
    virtual void on_frame_end() = 0;
};

// The frame limit ZYN2_FRAMES gives (0: none), which every backend keeps.
[[nodiscard]] int64_t frame_limit_from_environment();

// Thread-safe: any thread may post; the main thread reads.
class HeadlessWindow final : public Window {
public:
    HeadlessWindow();  // reads ZYN2_FRAMES, ZYN2_KEYS and ZYN2_CLICKS
    bool create(const WindowCreateInfo& info) override;
    void show(ShowCommand command) override;
    void update() override {}
    void destroy() override;  // drops the queued messages except quits, like a destroyed window's
    [[nodiscard]] bool is_created() const override;

    void set_style(uint32_t style) override;
    [[nodiscard]] uint32_t style() const override;
    [[nodiscard]] WindowRect window_rect() const override;
    [[nodiscard]] WindowRect client_rect() const override;
    void set_position(const WindowRect& rect, uint32_t flags) override;
    void activate() override;
    void set_min_track_size(int32_t width, int32_t height) override;
    [[nodiscard]] WindowRect maximized_area() const override;
    [[nodiscard]] WindowRect adjust_window_rect(const WindowRect& client, uint32_t style, bool menu) const override;

    InputContextId detach_input_context() override;
    void attach_input_context(InputContextId context) override;
    [[nodiscard]] bool has_input_context() const override;
    [[nodiscard]] std::u16string composition_string(bool result) const override;
    void clip_cursor(const WindowRect* rect) override;

    bool peek_message(WindowMessage& out) override;
    bool get_message(WindowMessage& out) override;
    void post_message(const WindowMessage& message) override;
    int64_t default_procedure(const WindowMessage& message) override;
    void on_frame_end() override;

    // What a user or the system would do; each posts the messages a real window would get.
    void user_resize(int32_t client_width, int32_t client_height);  // kept at least the min track size
    void set_composition(const std::u16string& result, const std::u16string& composing);
    // Text typed, or committed by the input method: a character message for
    // each UTF-16 unit, as the SDL2 window posts for its text input.
    void type_text(const std::u16string& text);
    void set_maximized_area(const WindowRect& area);

    void set_frame_limit(int64_t frames);  // frames <= 0: none
    // Presses each key into main_window_input when its frame ends, and lets it go a frame later.
    void set_scripted_keys(std::vector<ScriptedKey> keys);
    // Clicks the left button at each click's point when its frame ends, as
    // a real window reports it: the move there (a message and the motion
    // into main_window_input), the button down, and up a frame later.
    void set_scripted_clicks(std::vector<ScriptedClick> clicks);
    [[nodiscard]] int64_t frame_count() const;
    [[nodiscard]] bool cursor_clipped() const;
    [[nodiscard]] WindowRect cursor_clip() const;
    [[nodiscard]] ShowCommand last_show_command() const;
    [[nodiscard]] int32_t activation_count() const;

private:
    void set_client_size_locked(int32_t width, int32_t height);

    mutable std::mutex m_mutex;
    std::deque<WindowMessage> m_queue;
    int64_t m_frame_limit = 0;
    int64_t m_frames = 0;
    bool m_close_posted = false;
    std::vector<ScriptedKey> m_scripted_keys;      // in frame order
    std::vector<ScriptedClick> m_scripted_clicks;  // in frame order
    int32_t m_scripted_cursor[2] = {0, 0};         // where the last scripted click moved the mouse
    bool m_created = false;
    uint32_t m_style = 0;
    WindowRect m_rect;
    WindowRect m_maximized_area{0, 0, 1920, 1050};
    WindowRect m_restored_rect;
    int32_t m_min_track_width = 0;
    int32_t m_min_track_height = 0;
    InputContextId m_input_context = 1;  // the context a new window starts with
    std::u16string m_composition_result;
    std::u16string m_composition;
    bool m_cursor_clipped = false;
    WindowRect m_cursor_clip;
    ShowCommand m_show = ShowCommand::normal;
    int32_t m_activations = 0;
};

}  // namespace zyn::platform
