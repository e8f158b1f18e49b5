/*
 * Turns the window's queued events into keyboard and mouse readings that are polled. The devices
 * of a system share one hub, which holds the physical key and button state and hands each event to
 * the devices acquired at that moment. Acquiring, unacquiring and reading all pump the hub first,
 * so a focus change waiting in the queue takes effect before the call decides anything. Devices
 * keep their own counts, buffers and unseen changes between reads.
 */
#include "platform/input/input_devices.h"

#include <algorithm>
#include <limits>

#include "platform/input/input_queue.h"

namespace zyn::platform {

// What the devices of one input system share: the window's queue, the
// foreground state and the physical key and button state. Every device call
// first applies the waiting events in order, so a device sees exactly the
// events that came while it was acquired.
class InputHub {
public:
    explicit InputHub(InputQueue& queue) : m_queue(queue) {}

    void add(InputDevice* device) { m_devices.push_back(device); }
    // The hub holds plain pointers, so a device has to be taken out before its memory goes.
    void remove(InputDevice* device)
    {
        m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
    }

    void pump()
    {
        // take_all appends, so last time's events must be cleared or they would be applied twice.
        // Keeping the vector as a member reuses its memory.
        m_events.clear();
        m_queue.take_all(m_events);
        for (const InputEvent& event : m_events)
            apply(event);
    }

    [[nodiscard]] bool foreground() const { return m_foreground; }
    // The index is not checked here; callers stay within the state array's size.
    [[nodiscard]] uint8_t key(int32_t code) const { return m_keys[code]; }
    [[nodiscard]] uint8_t button(int32_t index) const { return m_buttons[index]; }
    uint32_t next_sequence() { return m_sequence++; }

private:
    // Updates the shared state first and then informs the acquired devices. Key and button state
    // is tracked even while no device is acquired, so a later read knows what is held. Focus and
    // device loss return early, as they reach the devices through their own handlers.
    void apply(const InputEvent& event)
    {
        switch (event.kind) {
        case InputEventKind::focus_lost:
            m_foreground = false;
            for (InputDevice* device : m_devices)
                device->on_focus_lost();
            return;
        case InputEventKind::focus_gained:
            m_foreground = true;
            return;
        case InputEventKind::devices_lost:
            for (InputDevice* device : m_devices)
                device->on_devices_lost();
            return;
        case InputEventKind::key_down:
        case InputEventKind::key_up:
            // Codes index the state arrays directly, so one outside the range is dropped before it
            // reaches them or a device.
            if (event.code < 0 || event.code >= kKeyboardStateSize)
                return;
            m_keys[event.code] = event.kind == InputEventKind::key_down ? 0x80 : 0;
            break;
        case InputEventKind::mouse_button_down:
        case InputEventKind::mouse_button_up:
            if (event.code < 0 || event.code >= kMouseButtonCount)
                return;
            m_buttons[event.code] = event.kind == InputEventKind::mouse_button_down ? 0x80 : 0;
            break;
        case InputEventKind::mouse_motion:
        case InputEventKind::mouse_wheel:
            break;
        }
        // Acquisition is tested per event: if focus loss earlier in the same batch took it away,
        // the later events no longer reach that device.
        for (InputDevice* device : m_devices) {
            if (device->is_acquired())
                device->on_event(event);
        }
    }

    InputQueue& m_queue;
    std::vector<InputDevice*> m_devices;
    std::vector<InputEvent> m_events;  // scratch of pump
    // Until a focus event arrives the window counts as being in the foreground.
    bool m_foreground = true;
    uint8_t m_keys[kKeyboardStateSize] = {};
    uint8_t m_buttons[kMouseButtonCount] = {};
    uint32_t m_sequence = 0;
};

namespace {

int32_t saturate_to_int32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// The device registers itself for events and shares ownership of the hub, so the hub outlives the
// input system if a device is still around.
InputDevice::InputDevice(std::shared_ptr<InputHub> hub) : m_hub(std::move(hub)) { m_hub->add(this); }

InputDevice::~InputDevice() { m_hub->remove(this); }

// Equal exclusive flags mean both or neither were given, and either is refused. For example 0x6
// (non-exclusive, foreground) is accepted and 0x3 is not. Only the foreground choice is stored; it
// decides whether focus loss ends the acquisition.
InputResult InputDevice::set_cooperative_level(uint32_t flags)
{
    const bool exclusive = (flags & kInputExclusive) != 0;
    const bool non_exclusive = (flags & kInputNonExclusive) != 0;
    const bool foreground = (flags & kInputForeground) != 0;
    const bool background = (flags & kInputBackground) != 0;
    if (exclusive == non_exclusive || (foreground && background))
        return InputResult::invalid_argument;
    m_foreground_level = foreground;
    return InputResult::ok;
}

InputResult InputDevice::acquire()
{
    // Pumped while the device is still unacquired, so events from before the acquisition are not
    // delivered to it, and a waiting focus change is known before the foreground test.
    m_hub->pump();
    if (m_acquired)
        return InputResult::ok;
    if (m_foreground_level && !m_hub->foreground())
        return InputResult::other_app_has_priority;
    m_acquired = true;
    m_lost = false;
    on_acquired();
    return InputResult::ok;
}

InputResult InputDevice::unacquire()
{
    // Pumped before the flag drops, so events that came during the acquisition still reach the
    // device. Clearing m_lost makes later reads answer not_acquired instead of input_lost.
    m_hub->pump();
    m_acquired = false;
    m_lost = false;
    return InputResult::ok;
}

InputResult InputDevice::prepare_read()
{
    m_hub->pump();
    if (m_acquired)
        return InputResult::ok;
    return m_lost ? InputResult::input_lost : InputResult::not_acquired;
}

void InputDevice::on_focus_lost()
{
    // Devices with the background level stay acquired here, whereas on_devices_lost ends the
    // acquisition at either level.
    if (m_acquired && m_foreground_level) {
        m_acquired = false;
        m_lost = true;
    }
}

void InputDevice::on_devices_lost()
{
    if (m_acquired) {
        m_acquired = false;
        m_lost = true;
    }
}

KeyboardDevice::KeyboardDevice(std::shared_ptr<InputHub> hub) : InputDevice(std::move(hub)) {}

// Reading has an effect: shown uses up the changes counted for each key. If a key last shown up is
// tapped between reads, two changes are counted and the physical state is 0; this read gives 0x80
// and the next gives 0.
InputResult KeyboardDevice::get_state(uint8_t (&state)[kKeyboardStateSize])
{
    const InputResult result = prepare_read();
    if (result != InputResult::ok)
        return result;
    for (int32_t code = 0; code < kKeyboardStateSize; ++code)
        state[code] = m_changes.shown(code, m_hub->key(code));
    return InputResult::ok;
}

// The keyboard's immediate state is the physical one, less the changes its
// reads have not shown yet.
void KeyboardDevice::on_event(const InputEvent& event)
{
    if (event.kind == InputEventKind::key_down || event.kind == InputEventKind::key_up)
        m_changes.count(event.code);
}

MouseDevice::MouseDevice(std::shared_ptr<InputHub> hub) : InputDevice(std::move(hub)) {}

// Setting the size throws away unread events, which is why it is refused while the device is
// acquired.
InputResult MouseDevice::set_buffer_size(int32_t events)
{
    if (events < 0 || is_acquired())
        return InputResult::invalid_argument;
    m_buffer_size = events;
    m_buffer.clear();
    m_buffer_read = 0;
    return InputResult::ok;
}

InputResult MouseDevice::get_state(MouseState& state)
{
    const InputResult result = prepare_read();
    if (result != InputResult::ok)
        return result;
    // The totals are kept in 64 bits, so long gaps between reads clamp at the 32-bit limits
    // instead of wrapping. They are then zeroed, making each read relative to the last. The event
    // buffer is left alone, so both ways of reading see the same motion.
    state.x = saturate_to_int32(m_x);
    state.y = saturate_to_int32(m_y);
    state.z = saturate_to_int32(m_z);
    m_x = m_y = m_z = 0;
    for (int32_t b = 0; b < kMouseButtonCount; ++b)
        state.buttons[b] = m_button_changes.shown(b, m_hub->button(b));
    return InputResult::ok;
}

InputResult MouseDevice::get_buffered_events(std::vector<MouseEvent>& out, int32_t max_count)
{
    const InputResult result = prepare_read();
    if (result != InputResult::ok)
        return result;
    const size_t waiting = m_buffer.size() - m_buffer_read;
    // A negative max_count takes nothing. With 5 events stored, 2 already read and max_count 2,
    // the events at index 2 and 3 are copied and the read index becomes 4.
    const size_t count = std::min(waiting, static_cast<size_t>(std::max(max_count, 0)));
    out.insert(out.end(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_buffer_read),
               m_buffer.begin() + static_cast<std::ptrdiff_t>(m_buffer_read + count));
    m_buffer_read += count;
    // Storage is released only once everything has been read, which avoids shifting the rest on
    // each partial read.
    if (m_buffer_read == m_buffer.size()) {
        m_buffer.clear();
        m_buffer_read = 0;
    }
    // Reported once per overflow, and the events copied above are still valid with this result.
    if (m_overflow) {
        m_overflow = false;
        return InputResult::buffer_overflow;
    }
    return InputResult::ok;
}

void MouseDevice::on_acquired()
{
    // Motion counts start afresh with each acquisition.
    m_x = m_y = m_z = 0;
}

void MouseDevice::buffer_event(MouseEventKind kind, int32_t button, int32_t data)
{
    // The number is taken before the size tests, so events that are dropped or not buffered leave
    // gaps in the sequence.
    const uint32_t sequence = m_hub->next_sequence();
    if (m_buffer_size == 0)
        return;
    // A full buffer drops the newest events, not the oldest.
    if (m_buffer.size() - m_buffer_read >= static_cast<size_t>(m_buffer_size)) {
        m_overflow = true;
        return;
    }
    m_buffer.push_back({kind, button, data, sequence});
}

void MouseDevice::on_event(const InputEvent& event)
{
    switch (event.kind) {
    case InputEventKind::mouse_motion:
        // One motion event can become two buffered ones, X before Y, each with its own sequence
        // number; an axis that did not move adds none.
        m_x += event.dx;
        m_y += event.dy;
        if (event.dx != 0)
            buffer_event(MouseEventKind::x_motion, 0, event.dx);
        if (event.dy != 0)
            buffer_event(MouseEventKind::y_motion, 0, event.dy);
        break;
    case InputEventKind::mouse_wheel:
        m_z += event.dz;
        if (event.dz != 0)
            buffer_event(MouseEventKind::wheel, 0, event.dz);
        break;
    case InputEventKind::mouse_button_down:
        m_button_changes.count(event.code);
        buffer_event(MouseEventKind::button, event.code, 0x80);
        break;
    case InputEventKind::mouse_button_up:
        m_button_changes.count(event.code);
        buffer_event(MouseEventKind::button, event.code, 0);
        break;
    default:
        break;
    }
}

// The hub keeps a reference to the queue, so the queue must outlive the system and its devices.
InputSystem::InputSystem(InputQueue& window_input) : m_hub(std::make_shared<InputHub>(window_input)) {}

InputSystem::~InputSystem() = default;

std::unique_ptr<KeyboardDevice> InputSystem::create_keyboard(InputResult& result)
{
    result = InputResult::ok;
    return std::make_unique<KeyboardDevice>(m_hub);
}

std::unique_ptr<MouseDevice> InputSystem::create_mouse(InputResult& result)
{
    result = InputResult::ok;
    return std::make_unique<MouseDevice>(m_hub);
}

std::unique_ptr<InputSystem> create_input_system(InputQueue& window_input, InputResult& result)
{
    result = InputResult::ok;
    return std::make_unique<InputSystem>(window_input);
}

}  // namespace zyn::platform
