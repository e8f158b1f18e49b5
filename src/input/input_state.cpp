/*
 * Turns the keyboard and mouse devices into key arrays and mouse motion for each frame. init
 * builds the devices; poll then copies keys to previous_keys before it reads them, so that a press
 * or a release is simply a difference between the two arrays. The UI must have written the
 * buffered motion before poll, because the smoothing at its end uses it. Omitted keys work on the
 * same arrays: consume_omitted_keys marks a new press as an old one, and restore_previous_keys
 * takes that back.
 */
#include "input/input_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "platform/input/input_devices.h"
#include "platform/input/input_queue.h"

namespace zyn::input {

InputState& input_state()
{
    static InputState state;
    return state;
}

namespace {

// Guards every array access by code. Callers do pass codes outside the range: an unassigned game
// key holds -1.
bool is_valid_code(int32_t code) { return code >= 0 && code < InputState::kKeyCount; }

// The device answers that the input was lost as long as another program
// holds it; every other answer ends the attempt for this frame.
platform::InputResult reacquire(platform::InputDevice& device)
{
    platform::InputResult result;
    do {
        result = device.acquire();
    } while (result == platform::InputResult::input_lost);
    return result;
}

}  // namespace

InputState::InputState() { wheel_timer.init(core::kApplicationClock); }

// The devices are left to the process's end.
InputState::~InputState() = default;

void InputState::init(platform::InputQueue& window_input)
{
    // init may run again with devices still held, so the old ones go first.
    release_devices();

    platform::InputResult result;
    direct_input = platform::create_input_system(window_input, result);
    if (!direct_input)
        core::fatal_error("Failed to initialize DirectInput (%X)", static_cast<unsigned>(result));

    keyboard = direct_input->create_keyboard(result);
    if (!keyboard)
        core::fatal_error("Failed to create keyboard device (%X)", static_cast<unsigned>(result));
    // DirectInput refuses a new cooperative level on an acquired device, so this precedes acquire.
    // The result of acquire is dropped because read_keyboard acquires again when a read fails.
    result = keyboard->set_cooperative_level(platform::kInputNonExclusive | platform::kInputForeground |
                                             platform::kInputNoWindowsKey);
    if (result != platform::InputResult::ok)
        core::fatal_error("Failed to set keyboard cooperative level (%X)", static_cast<unsigned>(result));
    (void)keyboard->acquire();

    mouse = direct_input->create_mouse(result);
    if (!mouse)
        core::fatal_error("Failed to create mouse device (%X)", static_cast<unsigned>(result));
    result = mouse->set_cooperative_level(platform::kInputNonExclusive | platform::kInputForeground);
    if (result != platform::InputResult::ok)
        core::fatal_error("Failed to set mouse cooperative level (%X)", static_cast<unsigned>(result));
    // Like the cooperative level, the buffer size can only be set while the mouse is not acquired.
    result = mouse->set_buffer_size(kMouseBufferSize);
    if (result != platform::InputResult::ok)
        core::fatal_error("Failed to set mouse property (%X)", static_cast<unsigned>(result));
    (void)mouse->acquire();
}

void InputState::release_devices()
{
    if (keyboard)
        (void)keyboard->unacquire();
    if (mouse)
        (void)mouse->unacquire();
    // The devices go before the system that created them.
    keyboard.reset();
    mouse.reset();
    direct_input.reset();
}

void InputState::poll(float seconds)
{
    // The copy comes before the reads. If a read then fails, keys and previous_keys stay equal for
    // that device, so a held key stays down and nothing reads as pressed or released.
    std::memcpy(previous_keys, keys, sizeof(keys));
    read_keyboard();
    read_mouse();
    smooth_mouse(seconds);
}

void InputState::read_keyboard()
{
    if (!keyboard)
        return;
    // DirectInput sets bit 0x80 in the byte of a key that is down; the loop below keeps just that
    // bit.
    uint8_t state[platform::kKeyboardStateSize] = {};
    platform::InputResult result = keyboard->get_state(state);
    if (result != platform::InputResult::ok) {
        if (reacquire(*keyboard) != platform::InputResult::ok)
            return;
        // Clears whatever the failed read may have left before the second try.
        std::memset(state, 0, sizeof(state));
        if (keyboard->get_state(state) != platform::InputResult::ok)
            return;
    }
    // Scan codes above 223 (media keys and the like) share their numbers
    // with the mouse codes and are never read from the keyboard.
    for (int32_t code = 0; code <= kLastKeyboardCode; ++code)
        keys[code] = state[code] & 0x80;
}

void InputState::read_mouse()
{
    if (!mouse)
        return;
    platform::MouseState state;
    if (mouse->get_state(state) != platform::InputResult::ok) {
        if (reacquire(*mouse) != platform::InputResult::ok)
            return;
        state = platform::MouseState();
        if (mouse->get_state(state) != platform::InputResult::ok)
            return;
    }
    // Button 0 lands on code 224 and button 7 on 231.
    for (int32_t b = 0; b < platform::kMouseButtonCount; ++b)
        keys[kFirstMouseButtonCode + b] = state.buttons[b] & 0x80;
    mouse_dx = state.x;
    mouse_dy = state.y;
    mouse_dz = state.z;
    // The wheel reports motion, not a held state, so its codes are cleared here and a step lasts
    // one frame.
    keys[kWheelUpCode] = 0;
    keys[kWheelDownCode] = 0;
    // One wheel step at most per fMouseScrollTime, however far the wheel
    // turned; a step that comes too soon is dropped, not delayed.
    const float scroll_time = config::settings::input.fMouseScrollTime;
    // The timer restarts only on a reported step, so dropped steps do not put off the next one.
    if (state.z < 0 && wheel_timer.get_elapsed_seconds() > scroll_time) {
        keys[kWheelDownCode] = 1;
        wheel_timer.reset();
    } else if (state.z > 0 && wheel_timer.get_elapsed_seconds() > scroll_time) {
        keys[kWheelUpCode] = 1;
        wheel_timer.reset();
    }
}

void InputState::smooth_mouse(float seconds)
{
    // Without motion the smoothed values fade by halves for eight frames,
    // then hold until motion comes again.
    if (smoothing_frames < kMaxSmoothingFrames) {
        // This also runs on a frame with motion, before the damping. At 0.01 s the damping is 0.5,
        // so a quarter of the old value remains; from 0.02 s on nothing does.
        ++smoothing_frames;
        smoothed_mouse_x *= 0.5f;
        smoothed_mouse_y *= 0.5f;
    }
    // Buffered motion alone decides: a frame with only mouse_dx or mouse_dy set ends here.
    if (buffered_mouse_dx == 0 && buffered_mouse_dy == 0)
        return;
    const float damping = std::max(0.0f, 1.0f - 50.0f * seconds);
    smoothed_mouse_x = static_cast<float>(mouse_dx + buffered_mouse_dx) + smoothed_mouse_x * damping;
    smoothed_mouse_y = static_cast<float>(mouse_dy + buffered_mouse_dy) + smoothed_mouse_y * damping;
    const float larger = std::max(std::fabs(smoothed_mouse_x), std::fabs(smoothed_mouse_y));
    // Both axes shrink by one factor to keep the direction: (60, 20) becomes (30, 10).
    if (larger > kMaxSmoothedMotion) {
        const float scale = kMaxSmoothedMotion / larger;
        smoothed_mouse_x *= scale;
        smoothed_mouse_y *= scale;
    }
    smoothing_frames = 0;
}

bool InputState::is_key_down(int32_t code) const { return is_valid_code(code) && keys[code] != 0; }

bool InputState::is_key_pressed(int32_t code) const
{
    return is_valid_code(code) && keys[code] != 0 && previous_keys[code] == 0;
}

bool InputState::is_key_released(int32_t code) const
{
    return is_valid_code(code) && keys[code] == 0 && previous_keys[code] != 0;
}

bool InputState::omit_key(int32_t code)
{
    if (!is_valid_code(code))
        return false;
    omitted_keys.push_back(code);
    return true;
}

void InputState::clear_omitted_keys() { omitted_keys.clear(); }

bool InputState::consume_omitted_keys()
{
    bool consumed = false;
    for (const int32_t code : omitted_keys) {
        // A code listed twice does no harm: once previous_keys is set to 1 below, it no longer
        // reads as pressed.
        if (!is_key_pressed(code))
            continue;
        // Saved once, before the first change; a second copy would contain the altered entry.
        if (!consumed)
            std::memcpy(saved_previous_keys, previous_keys, sizeof(previous_keys));
        previous_keys[code] = 1;
        consumed = true;
    }
    // One press drops the whole list, including codes that were not pressed.
    if (consumed)
        omitted_keys.clear();
    return consumed;
}

// Valid only after consume_omitted_keys returned true in this frame. Otherwise the copy is stale
// or still all zeros, and held keys would read as pressed.
void InputState::restore_previous_keys() { std::memcpy(previous_keys, saved_previous_keys, sizeof(previous_keys)); }

}  // namespace zyn::input
