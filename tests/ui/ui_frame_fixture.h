#pragma once
// The UI tests that drive widgets through the UI manager's real frame: the
// main window's input queue and the buffered mouse device feed
// UiManager::update on a screen of 1000 x 750 pixels, and typed characters
// reach it as the application tick hands them over.

#include <cstdint>

#include "core/math/vec2.h"
#include "ui/ui_fixture.h"

namespace zyn::ui {
class ScreenRoot;
}

namespace zyn::ui {

class UiFrameTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A screen root as the topmost top-level widget.
    static zyn::ui::ScreenRoot& add_root();
    // The mouse at a point of screen space.
    static void move_mouse(core::Vec2 point);
    static void press();
    static void release();
    static void wheel(int32_t counts);
    // One UI frame after `seconds` of the application clock.
    static void frame(float seconds = 0.0f);
    // One frame in which the character was typed.
    static void type(int32_t character);
};

}  // namespace zyn::ui
