#pragma once
// WindowHarness: drives the game windows headless as the application tick
// does, through the real window stack (ui::window_stack()) and the real UI
// manager, with synthetic input on the main window's input queue. Screen
// space is the UI's: x 0..1 from the left, y 0..0.75 from the bottom, on the
// screen the graphics manager has (1000 x 750 pixels when it has none, as
// headless; the OpenGL fixture's when a test draws).
//
//   test_support::WindowHarness harness;
//   harness.switch_to(ui::WindowId::presentation);   // the window's create runs
//   harness.click(core::Vec2(0.5f, 0.3f));            // press and release frames
//   harness.press_key(platform::kKeyEscape);          // key down and up frames
//   ui::Widget* title = harness.find_text("Title");   // read what the window shows
//
// Each frame hands the UI manager the frame time, polls the input state and
// updates the window on top, in the tick's order; the application clock
// advances by the frame time. The destructor pops every open window (each
// closes, top first), resets the UI, empties its message log and puts the
// message queue's switch, the input devices, the screen state and the
// application clock back. The windows
// themselves stay in their slots: the test registers and deletes them.
// To draw the same windows through the real renderer offscreen, see
// tests/gl_ui/gl_ui_fixture.h (GlUiTest::draw_ui_picture).

#include <cstdint>
#include <vector>

#include "core/math/vec2.h"
#include "graphics/screen_state.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/window_id.h"

namespace zyn::ui {
class Widget;
class WindowStack;
}  // namespace zyn::ui

namespace zyn::test_support {

// A stand-in for the windows a test does not build: it notes its opening
// (its slot's id) in the test's list.
class OpeningRecorder final : public ui::GameWindow {
public:
    OpeningRecorder(int32_t id, std::vector<int32_t>& opened) : m_id(id), m_opened(opened) {}
    void create() override { m_opened.push_back(m_id); }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    int32_t m_id;
    std::vector<int32_t>& m_opened;
};

class WindowHarness {
public:
    static constexpr int32_t kScreenWidth = 1000;  // pixels, without a screen of the graphics manager's
    static constexpr int32_t kScreenHeight = 750;

    WindowHarness();
    ~WindowHarness();
    WindowHarness(const WindowHarness&) = delete;
    WindowHarness& operator=(const WindowHarness&) = delete;

    [[nodiscard]] static ui::WindowStack& stack();
    // Opens the window through the stack (switch_to and push as the game calls them).
    static void switch_to(ui::WindowId id);
    static void push(ui::WindowId id);

    // One application tick's UI part: the UI manager's frame, the input
    // poll, then the top window's update, all with `seconds` (at most 0.1,
    // as the tick clamps it) after the application clock moved on by it.
    static void frame(float seconds = 0.0f);
    // The mouse at a point of screen space (read by the next frame).
    static void move_mouse(core::Vec2 point);
    // The mouse moved there, a frame with the left button down, a frame with it up.
    static void click(core::Vec2 point);
    // A frame with the mouse wheel turned by the counts (positive away from the user).
    static void turn_wheel(int32_t counts);
    // A frame with the key (a scan code) down, then a frame with it up.
    static void press_key(int32_t scan_code);

    // Every widget the UI shows, depth first, top-level widgets in order.
    [[nodiscard]] static std::vector<ui::Widget*> widgets();
    // The first widget whose text is exactly this; null when none.
    [[nodiscard]] static ui::Widget* find_text(const char* text);
    // The first container of that name; null when none.
    [[nodiscard]] static ui::Widget* find_container(const char* name);

private:
    uint64_t m_saved_application_ticks;
    graphics::ScreenState m_saved_screen;
    bool m_saved_messages_enabled;
};

}  // namespace zyn::test_support
