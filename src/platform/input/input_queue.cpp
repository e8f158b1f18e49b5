/*
 * Collects window events from any thread in arrival order until the reader takes them; one mutex
 * guards the list, and the push helpers all go through push.
 */
#include "platform/input/input_queue.h"

namespace zyn::platform {

void InputQueue::push(const InputEvent& event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(event);
}

void InputQueue::push_key(int32_t scan_code, bool down)
{
    push({down ? InputEventKind::key_down : InputEventKind::key_up, scan_code, 0, 0, 0});
}

void InputQueue::push_mouse_motion(int32_t dx, int32_t dy) { push({InputEventKind::mouse_motion, 0, dx, dy, 0}); }

void InputQueue::push_mouse_wheel(int32_t dz) { push({InputEventKind::mouse_wheel, 0, 0, 0, dz}); }

void InputQueue::push_mouse_button(int32_t button, bool down)
{
    push({down ? InputEventKind::mouse_button_down : InputEventKind::mouse_button_up, button, 0, 0, 0});
}

void InputQueue::take_all(std::vector<InputEvent>& out)
{
    // Copying and clearing under one lock keeps an event pushed in between from being lost.
    std::lock_guard<std::mutex> lock(m_mutex);
    out.insert(out.end(), m_events.begin(), m_events.end());
    m_events.clear();
}

void InputQueue::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_events.clear();
}

InputQueue& main_window_input()
{
    // Built on first use, which the language makes thread-safe.
    static InputQueue queue;
    return queue;
}

}  // namespace zyn::platform
