#include "windows/window_stack.h"

WindowStack& window_stack()
{
    static WindowStack stack;
    return stack;
}

// No game window is built yet: the registry's slots stay empty, so the
// window on top has no frame update to run and nothing to delete.
void WindowStack::create_game_windows() {}

void WindowStack::switch_to(int32_t window_id)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    if (m_ids.empty())
        m_ids.push_back(window_id);
    else
        m_ids.back() = window_id;
}

void WindowStack::handle_global_hotkeys() {}
void WindowStack::update_top_window(float seconds) { (void)seconds; }
void WindowStack::delete_game_windows() {}

// No game window is built yet: a window on top shows the cursor.
std::optional<bool> WindowStack::top_window_cursor_visible() const
{
    if (m_ids.empty())
        return std::nullopt;
    return true;
}
