#include "ui/window_stack/window_stack.h"

#include "ui/window_stack/message_box_request.h"
#include "ui/window_stack/game_window.h"
#include "graphics/graphics_manager.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {

MessageBoxRequest& message_box_request()
{
    static MessageBoxRequest request;
    return request;
}

WindowStack& window_stack()
{
    static WindowStack stack;
    return stack;
}

WindowStack::WindowStack() = default;
WindowStack::~WindowStack() = default;

GameWindow* WindowStack::window(int32_t window_id) const
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return nullptr;
    return m_windows[static_cast<size_t>(window_id)].get();
}

void WindowStack::register_screen(WindowId id, WindowFactory make)
{
    const int32_t slot = window_slot(id);
    if (slot < 0 || slot >= kRegistrySlots)
        return;
    m_factories[static_cast<size_t>(slot)] = make;
}

void WindowStack::create_game_windows()
{
    for (size_t slot = 0; slot < m_factories.size(); ++slot) {
        if (m_factories[slot])
            m_windows[slot] = m_factories[slot]();
    }
    publish_top_window_cursor();
}

void WindowStack::register_window(int32_t window_id, std::unique_ptr<GameWindow> window)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    m_windows[static_cast<size_t>(window_id)] = std::move(window);
    publish_top_window_cursor();
}

void WindowStack::register_window(WindowId id, std::unique_ptr<GameWindow> window)
{
    register_window(window_slot(id), std::move(window));
}

void WindowStack::switch_to(int32_t window_id)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    // Whatever opens, the running presentation ends with the screen it ran on.
    if (Presentation* running = running_presentation())
        running->stop();
    if (m_ids.empty()) {
        m_ids.push_back(window_id);
    } else {
        if (GameWindow* top = window(m_ids.back()))
            top->close();
        m_ids.back() = window_id;
    }
    if (GameWindow* opened = window(window_id))
        opened->open();
    publish_top_window_cursor();
}

void WindowStack::push(int32_t window_id)
{
    if (window_id < 0 || window_id >= kRegistrySlots)
        return;
    if (!m_ids.empty()) {
        if (GameWindow* top = window(m_ids.back()))
            top->suspend();
    }
    m_ids.push_back(window_id);
    if (GameWindow* opened = window(window_id))
        opened->open();
    publish_top_window_cursor();
}

void WindowStack::update_top_window(float seconds)
{
    if (m_ids.empty())
        return;
    if (GameWindow* top = window(m_ids.back()))
        top->update(seconds);
    // The window decides its cursor afresh in its update.
    publish_top_window_cursor();
}

void WindowStack::delete_game_windows()
{
    for (std::unique_ptr<GameWindow>& slot : m_windows)
        slot.reset();
    // No id may name a window that is gone.
    m_ids.clear();
    publish_top_window_cursor();
}

// No registered window keeps per-game state yet.
void WindowStack::reset_windows() {}

void WindowStack::clear_tutorial_flags()
{
    for (std::unique_ptr<GameWindow>& window : m_windows) {
        if (window)
            window->tutorial_shown = false;
    }
}

void WindowStack::prepare_game_starter(int32_t mode, int32_t next_window, int32_t save_slot)
{
    m_game_starter.mode = mode;
    m_game_starter.next_window = next_window;
    m_game_starter.save_slot = save_slot;
}

std::optional<bool> WindowStack::top_window_cursor_visible() const
{
    if (m_ids.empty())
        return std::nullopt;
    const GameWindow* top = window(m_ids.back());
    return top ? top->is_cursor_visible() : true;
}

void WindowStack::publish_top_window_cursor() const
{
    graphics::graphics_manager().screen.top_window_cursor = top_window_cursor_visible();
}

}  // namespace zyn::ui
