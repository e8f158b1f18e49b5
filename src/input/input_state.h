#pragma once
// InputState: the one object through which the game reads the keyboard and
// the mouse. It keeps 256 key codes for this frame and the previous one, so
// any reader can ask whether a key is down, was pressed or was released this
// frame. Codes 1..223 are keyboard scan codes, 224..231 the mouse buttons
// 1..8, 238 and 239 one wheel step up or down; the others always read as up.
// It also keeps the frame's raw mouse motion, a smoothed motion for camera
// and aim, and the omitted keys: codes whose next press is hidden from the
// battle window. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/tasks/timer.h"
#include "core/text/engine_string.h"

namespace zyn::platform {
class InputQueue;
class InputSystem;
class KeyboardDevice;
class MouseDevice;
}  // namespace zyn::platform

namespace zyn::input {

class InputState {
public:
    static constexpr int32_t kKeyCount = 256;
    static constexpr int32_t kLastKeyboardCode = 223;
    static constexpr int32_t kFirstMouseButtonCode = 224;  // 224 + button, buttons 0..7
    static constexpr int32_t kWheelUpCode = 238;
    static constexpr int32_t kWheelDownCode = 239;
    static constexpr int32_t kMouseBufferSize = 1024;  // buffered mouse events the UI can read per frame
    static constexpr int32_t kMaxSmoothingFrames = 8;
    static constexpr float kMaxSmoothedMotion = 30.0f;  // mouse counts per frame on the larger axis

    InputState();
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    // Creates the devices for the main window's input; called each time the
    // graphics device has been created. A failure ends the program.
    void init(platform::InputQueue& window_input);
    void release_devices();
    // Refreshes the key arrays and the mouse motion for a new frame; seconds
    // is the application tick's frame time (at most 0.1).
    void poll(float seconds);

    // Codes outside 0..255 read as up.
    [[nodiscard]] bool is_key_down(int32_t code) const;
    [[nodiscard]] bool is_key_pressed(int32_t code) const;
    [[nodiscard]] bool is_key_released(int32_t code) const;

    // Hides the next press of the key from the battle window; false (and
    // nothing stored) for a code outside 0..255.
    bool omit_key(int32_t code);
    void clear_omitted_keys();
    // Hides this frame's presses of the omitted keys: true when one was
    // pressed, which also empties the list. The caller then calls
    // restore_previous_keys when its frame is done.
    bool consume_omitted_keys();
    void restore_previous_keys();

    std::unique_ptr<platform::InputSystem> direct_input;
    std::unique_ptr<platform::KeyboardDevice> keyboard;
    std::unique_ptr<platform::MouseDevice> mouse;
    int32_t keys[kKeyCount] = {};  // 0 up; 0x80 down from the devices, 1 for the wheel codes
    int32_t previous_keys[kKeyCount] = {};
    int32_t saved_previous_keys[kKeyCount] = {};  // previous_keys as they were before an omitted key was consumed
    float smoothed_mouse_x = 0.0f;                // mouse counts per frame, |value| <= 30 on the larger axis
    float smoothed_mouse_y = 0.0f;
    int32_t buffered_mouse_dx = 0;  // the frame's buffered X motion, written by the UI before poll
    int32_t buffered_mouse_dy = 0;
    core::Timer wheel_timer;       // application clock; restarted on each reported wheel step
    int32_t smoothing_frames = 0;  // frames since the last one with buffered motion, up to 8
    std::vector<int32_t> omitted_keys;
    int32_t mouse_dx = 0;  // the frame's raw motion from the immediate mouse state
    int32_t mouse_dy = 0;
    int32_t mouse_dz = 0;

private:
    void read_keyboard();
    void read_mouse();
    void smooth_mouse(float seconds);
};

InputState& input_state();

// The display name of a key code; "unknown" for codes without one.
core::EngineString get_key_name(int32_t code);

}  // namespace zyn::input
