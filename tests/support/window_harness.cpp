/*
 * Drives the real UI window stack from a test, without an application loop. Input is pushed into
 * the main window's queue, and frame() then advances the clock, updates the UI manager, polls the
 * input and updates the top window. The clock, screen, input and UI manager are shared by the
 * whole program, so the constructor resets or saves them and the destructor restores or clears
 * them. Lookups walk the widget tree as it stands at the call.
 */
#include "support/window_harness.h"

#include <algorithm>
#include <memory>

#include "core/tasks/game_clock.h"
#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::test_support {

namespace {

constexpr int32_t kLeftButton = 0;
constexpr float kLongestFrame = 0.1f;  // seconds, as the application tick clamps it
// The UI's height in units where the screen's width is 1; move_mouse divides y by it.
constexpr float kUiHeight = 0.75f;

// Adds a widget before its children, so searches over the list meet a container ahead of what it
// holds.
void collect(ui::Widget& widget, std::vector<ui::Widget*>& out)
{
    out.push_back(&widget);
    if (auto* container = dynamic_cast<ui::WidgetContainer*>(&widget)) {
        for (const std::unique_ptr<ui::Widget>& child : container->children)
            collect(*child, out);
    }
}

}  // namespace

// The initializers save the old state before the body changes any of it, including a screen that
// has no size yet.
WindowHarness::WindowHarness()
    : m_saved_application_ticks(core::clock_ticks[core::kApplicationClock])
    , m_saved_screen(graphics::graphics_manager().screen)
    , m_saved_messages_enabled(ui::ui_manager().message_queue_enabled())
{
    platform::main_window_input().clear();
    input::input_state().init(platform::main_window_input());
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    // A size already set is kept; without one move_mouse would map every point to the same pixel.
    if (screen.width <= 0 || screen.height <= 0)
        screen.set_size(kScreenWidth, kScreenHeight);
    ui::ui_manager().reset();
}

WindowHarness::~WindowHarness()
{
    // Every open window closes as a pop closes it, top first.
    ui::WindowStack& windows = stack();
    // Ends because each pop shortens the list; this runs before the UI manager is reset, while the
    // windows' widgets still exist.
    while (!windows.ids().empty())
        windows.pop();
    ui::UiManager& ui = ui::ui_manager();
    ui.reset();
    // The lines a test's windows showed go with it, and the queue is as it was.
    ui.message_log.clear();
    ui.set_message_queue_enabled(m_saved_messages_enabled);
    input::input_state().release_devices();
    platform::main_window_input().clear();
    graphics::graphics_manager().screen = m_saved_screen;
    core::clock_ticks[core::kApplicationClock] = m_saved_application_ticks;
}

ui::WindowStack& WindowHarness::stack() { return ui::window_stack(); }

void WindowHarness::switch_to(ui::WindowId id) { stack().switch_to(id); }

void WindowHarness::push(ui::WindowId id) { stack().push(id); }

void WindowHarness::frame(float seconds)
{
    // A longer step is cut, so frame(1.0f) advances the clock by 0.1 s and a test that needs a
    // full second must run ten frames.
    seconds = std::min(seconds, kLongestFrame);
    core::advance_clock(core::kApplicationClock, seconds);
    ui::ui_manager().update(seconds);
    input::input_state().poll(seconds);
    stack().update_top_window(seconds);
}

void WindowHarness::move_mouse(core::Vec2 point)
{
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    screen.cursor_x = static_cast<int32_t>(point.x * static_cast<float>(screen.width) + 0.5f);
    // UI y grows upward and cursor rows grow downward, hence the flip: on a screen 768 high, y =
    // 0.1875 is a quarter of the way up and gives row 576. Adding 0.5 makes the truncating cast
    // round to nearest.
    screen.cursor_y = static_cast<int32_t>((1.0f - point.y / kUiHeight) * static_cast<float>(screen.height) + 0.5f);
}

// Takes three frames: one with the cursor at the point, one with the button down and one with it
// released, so that press and release are polled separately.
void WindowHarness::click(core::Vec2 point)
{
    move_mouse(point);
    frame();
    platform::main_window_input().push_mouse_button(kLeftButton, true);
    frame();
    platform::main_window_input().push_mouse_button(kLeftButton, false);
    frame();
}

void WindowHarness::turn_wheel(int32_t counts)
{
    platform::main_window_input().push_mouse_wheel(counts);
    frame();
}

void WindowHarness::press_key(int32_t scan_code)
{
    platform::main_window_input().push_key(scan_code, true);
    frame();
    platform::main_window_input().push_key(scan_code, false);
    frame();
}

// The pointers do not own the widgets; they last only as long as the tree keeps those widgets, so
// fetch them again after a frame that may close a window.
std::vector<ui::Widget*> WindowHarness::widgets()
{
    std::vector<ui::Widget*> all;
    for (const std::unique_ptr<ui::Widget>& top : ui::ui_manager().top_levels)
        collect(*top, all);
    return all;
}

ui::Widget* WindowHarness::find_text(const char* text)
{
    // Of several widgets with the same text, the first in tree order is returned.
    for (ui::Widget* widget : widgets()) {
        if (widget->get_text() == text)
            return widget;
    }
    return nullptr;
}

ui::Widget* WindowHarness::find_container(const char* name)
{
    for (ui::Widget* widget : widgets()) {
        // Widgets that are not containers fail the cast and are skipped.
        if (auto* container = dynamic_cast<ui::WidgetContainer*>(widget); container && container->name == name)
            return widget;
    }
    return nullptr;
}

}  // namespace zyn::test_support
