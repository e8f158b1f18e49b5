#pragma once
// The keyboard and the mouse of the main window, read the way the engine
// expects: an input system made for the window's event queue creates the two
// devices; a device must be acquired before it reports anything; the
// keyboard gives the state of 256 scan codes, the mouse the relative motion
// since the last read and eight buttons, and also a buffer of its events.
// A device with the foreground level loses its acquisition when the window
// loses the foreground; reads then fail with input_lost until it is acquired
// again, which succeeds only while the window is in the foreground.
// Main thread only (the queue behind it may be fed from any thread).

#include <cstdint>
#include <memory>
#include <vector>

namespace zyn::platform {

class InputQueue;
class InputHub;
struct InputEvent;

enum class InputResult : uint32_t {
    ok = 0,
    buffer_overflow = 1,             // success, but buffered events were dropped since the last read
    input_lost = 0x100,              // the acquisition was lost; acquire the device again
    not_acquired = 0x101,            // the device was never acquired or was unacquired
    other_app_has_priority = 0x102,  // the window is not in the foreground
    invalid_argument = 0x103,
};

inline bool input_succeeded(InputResult result)
{
    return result == InputResult::ok || result == InputResult::buffer_overflow;
}

// Cooperative-level flags: exactly one of exclusive / non-exclusive and at
// most one of foreground / background (background when neither is given).
constexpr uint32_t kInputExclusive = 0x1;
constexpr uint32_t kInputNonExclusive = 0x2;
constexpr uint32_t kInputForeground = 0x4;
constexpr uint32_t kInputBackground = 0x8;
constexpr uint32_t kInputNoWindowsKey = 0x10;

constexpr int32_t kKeyboardStateSize = 256;  // one byte per scan code; 0x80 while down
constexpr int32_t kMouseButtonCount = 8;

// The immediate mouse state: X, Y and wheel counts since the last immediate
// read, and one byte per button (0x80 while down).
struct MouseState {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint8_t buttons[kMouseButtonCount] = {};
};

enum class MouseEventKind : uint8_t { x_motion, y_motion, wheel, button };

struct MouseEvent {
    MouseEventKind kind = MouseEventKind::x_motion;
    int32_t button = 0;     // 0..7 for a button event
    int32_t data = 0;       // counts for motion and wheel; 0x80 pressed or 0 released for a button
    uint32_t sequence = 0;  // increases by one per event of the input system
};

class InputDevice {
public:
    virtual ~InputDevice();
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    InputResult set_cooperative_level(uint32_t flags);
    InputResult acquire();
    InputResult unacquire();
    [[nodiscard]] bool is_acquired() const { return m_acquired; }

protected:
    explicit InputDevice(std::shared_ptr<InputHub> hub);
    // Brings the device up to date with the queue, then tells whether it may be read.
    InputResult prepare_read();
    virtual void on_event(const InputEvent& event) = 0;
    virtual void on_acquired() {}

    std::shared_ptr<InputHub> m_hub;

private:
    friend class InputHub;
    void on_focus_lost();
    void on_devices_lost();

    bool m_acquired = false;
    bool m_lost = false;
    bool m_foreground_level = false;
};

// What a device's state read shows of its keys or buttons: each change the
// device saw since its last read. A release and a new press between two
// reads (a device reset on a loaded machine can keep the game from reading
// for seconds) read as up, then down at the next read; the physical state
// alone would show the key down both times and the press would be lost.
template <int32_t Count>
class ChangesSinceRead {
public:
    void count(int32_t code)
    {
        if (code >= 0 && code < Count && m_changes[code] < 2)
            ++m_changes[code];
    }
    // What the read shows for a key whose physical state is `state` (0x80 or 0).
    uint8_t shown(int32_t code, uint8_t state)
    {
        uint8_t shows = state;
        if (m_changes[code] >= 2 && state == m_shown[code]) {
            shows = state == 0 ? 0x80 : 0;
            m_changes[code] = 1;  // the change back shows at the next read
        } else {
            m_changes[code] = 0;
        }
        m_shown[code] = shows;
        return shows;
    }

private:
    uint8_t m_changes[Count] = {};
    uint8_t m_shown[Count] = {};
};

class KeyboardDevice final : public InputDevice {
public:
    explicit KeyboardDevice(std::shared_ptr<InputHub> hub);
    InputResult get_state(uint8_t (&state)[kKeyboardStateSize]);

private:
    void on_event(const InputEvent& event) override;

    ChangesSinceRead<kKeyboardStateSize> m_changes;
};

class MouseDevice final : public InputDevice {
public:
    explicit MouseDevice(std::shared_ptr<InputHub> hub);
    // Number of events the buffer holds, 0 for none; only while not acquired.
    InputResult set_buffer_size(int32_t events);
    InputResult get_state(MouseState& state);
    // Moves up to max_count of the oldest buffered events to the end of out.
    InputResult get_buffered_events(std::vector<MouseEvent>& out, int32_t max_count);

private:
    void on_event(const InputEvent& event) override;
    void on_acquired() override;
    void buffer_event(MouseEventKind kind, int32_t button, int32_t data);

    int64_t m_x = 0;  // counts since the last immediate read
    int64_t m_y = 0;
    int64_t m_z = 0;
    std::vector<MouseEvent> m_buffer;
    size_t m_buffer_read = 0;  // index of the oldest unread event in m_buffer
    int32_t m_buffer_size = 0;
    bool m_overflow = false;
    ChangesSinceRead<kMouseButtonCount> m_button_changes;
};

class InputSystem {
public:
    explicit InputSystem(InputQueue& window_input);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    std::unique_ptr<KeyboardDevice> create_keyboard(InputResult& result);
    std::unique_ptr<MouseDevice> create_mouse(InputResult& result);

private:
    std::shared_ptr<InputHub> m_hub;
};

std::unique_ptr<InputSystem> create_input_system(InputQueue& window_input, InputResult& result);

}  // namespace zyn::platform
