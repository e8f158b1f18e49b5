#pragma once
// The raw input of the main window: key and mouse events as the window layer
// (or a test) receives them, queued until the input devices read them. The
// devices of platform/input take the events from here, so the input layer
// knows nothing of how the window gets them.

#include <cstdint>
#include <mutex>
#include <vector>

namespace zyn::platform {

enum class InputEventKind : uint8_t {
    key_down,           // code: scan code 0..255
    key_up,             // code: scan code 0..255
    mouse_motion,       // dx, dy: relative counts
    mouse_wheel,        // dz: wheel counts, positive away from the user
    mouse_button_down,  // code: button 0..7
    mouse_button_up,    // code: button 0..7
    focus_gained,       // the window came to the foreground
    focus_lost,         // another window took the foreground
    devices_lost,       // another program took the devices; they must be acquired again
};

struct InputEvent {
    InputEventKind kind = InputEventKind::key_down;
    int32_t code = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t dz = 0;
};

// Any thread may push; the main thread takes.
class InputQueue {
public:
    void push(const InputEvent& event);
    void push_key(int32_t scan_code, bool down);
    void push_mouse_motion(int32_t dx, int32_t dy);
    void push_mouse_wheel(int32_t dz);
    void push_mouse_button(int32_t button, bool down);

    // Moves every waiting event to the end of out, oldest first.
    void take_all(std::vector<InputEvent>& out);
    void clear();

private:
    std::mutex m_mutex;
    std::vector<InputEvent> m_events;
};

// The queue of the program's main window: the window layer feeds it.
InputQueue& main_window_input();

}  // namespace zyn::platform
