/*
 * Drives widgets as a player would: the mouse calls only put input in place, and a frame then
 * advances the clock and runs the manager's update on it. Setup empties the window's queue before
 * the input state is attached, so a test does not start with input left by an earlier one.
 */
#include "ui/ui_frame_fixture.h"

#include <memory>

#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"

namespace zyn::ui {

namespace {

constexpr int32_t kScreenWidth = 1000;
constexpr int32_t kScreenHeight = 750;
constexpr int32_t kLeftButton = 0;

}  // namespace

void UiFrameTest::SetUp()
{
    UiTest::SetUp();
    platform::main_window_input().clear();
    input::input_state().init(platform::main_window_input());
    graphics::graphics_manager().screen.set_size(kScreenWidth, kScreenHeight);
}

void UiFrameTest::TearDown()
{
    ui_manager().hand_character(-1);
    input::input_state().release_devices();
    platform::main_window_input().clear();
    UiTest::TearDown();
}

zyn::ui::ScreenRoot& UiFrameTest::add_root()
{
    auto root = std::make_unique<zyn::ui::ScreenRoot>(core::EngineString("root"));
    root->set_extent(core::Vec2(1.0f, 0.75f));
    return static_cast<zyn::ui::ScreenRoot&>(ui_manager().add_top_level(std::move(root)));
}

void UiFrameTest::move_mouse(core::Vec2 point)
{
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    // Screen space runs from y 0 at the bottom to 0.75 at the top, while pixels count down from
    // the top; adding 0.5 rounds to the nearest. The point (0.25, 0.6) becomes x 250 and y (1 -
    // 0.8) * 750 = 150.
    screen.cursor_x = static_cast<int32_t>(point.x * kScreenWidth + 0.5f);
    screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * kScreenHeight + 0.5f);
}

void UiFrameTest::press() { platform::main_window_input().push_mouse_button(kLeftButton, true); }

void UiFrameTest::release() { platform::main_window_input().push_mouse_button(kLeftButton, false); }

void UiFrameTest::wheel(int32_t counts) { platform::main_window_input().push_mouse_wheel(counts); }

void UiFrameTest::frame(float seconds)
{
    advance_seconds(seconds);
    ui_manager().update(seconds);
}

void UiFrameTest::type(int32_t character)
{
    ui_manager().hand_character(character);
    frame();
    // The value -1 stands for no character, so the next frame does not see this one again.
    ui_manager().hand_character(-1);
}

}  // namespace zyn::ui
