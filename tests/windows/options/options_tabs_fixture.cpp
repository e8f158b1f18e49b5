/*
 * Drives the options tabs as a player would, through mouse clicks, wheel turns and frames of the
 * window harness. The helpers that reach for a check box, a tab button, a combo row or the
 * message's button find the widget and then go through click, which gives it a height if it has
 * none and hits its centre. Their assertions end only the helper itself, so a test that depends on
 * the result has to check it afterwards.
 */
#include "windows/options/options_tabs_fixture.h"

#include <string>

#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/tab_panel.h"

namespace zyn::windows {

void OptionsTabsTest::click(ui::Widget& widget)
{
    // Must come before centre_of, which takes the middle of the two extents. From a minimum of 0,
    // a height of 0.03 moves the click 0.015 above the widget's position.
    if (widget.extent_max.y <= widget.extent_min.y)
        widget.set_extent(core::Vec2(widget.extent_max.x, kDrawnControlHeight));
    harness.click(centre_of(widget));
}

void OptionsTabsTest::scroll_into_view(const OptionsFrame& frame, const ui::Widget& widget)
{
    constexpr int32_t kWheelNotch = 120;
    constexpr int32_t kMostNotches = 200;
    constexpr float kInside = 0.02f;
    ASSERT_NE(frame.scroll_panel, nullptr);
    const float bottom = frame.scroll_panel->position.y + kInside;
    const float top = frame.scroll_panel->position.y + frame.scroll_panel->extent_max.y - kInside;
    for (int32_t i = 0; i < kMostNotches; ++i) {
        // The panel places its content a frame after the bar moved.
        float y = centre_of(widget).y;
        // Starting one below y makes the loop run at least one frame. It ends when a frame no
        // longer moves the widget.
        for (float before = y - 1.0f; before != y; y = centre_of(widget).y) {
            before = y;
            harness.frame();
        }
        if (y > bottom && y < top)
            return;
        harness.turn_wheel(y <= bottom ? -kWheelNotch : kWheelNotch);
    }
    FAIL() << "the wheel did not bring the widget into the panel";
}

void OptionsTabsTest::click_box(ui::Widget& box)
{
    auto* check = dynamic_cast<ui::CheckBox*>(&box);
    ASSERT_NE(check, nullptr);
    ASSERT_NE(check->box, nullptr);
    click(*check->box);
}

void OptionsTabsTest::click_tab(const OptionsFrame& frame, int32_t id)
{
    ASSERT_NE(frame.tab_panel, nullptr);
    // tab_ids and tab_buttons run in parallel: the index of the id is the index of its button.
    for (size_t i = 0; i < frame.tab_panel->tab_ids.size(); ++i) {
        if (frame.tab_panel->tab_ids[i] == id) {
            click(*frame.tab_panel->tab_buttons[i]);
            return;
        }
    }
    FAIL() << "no tab " << id;
}

void OptionsTabsTest::choose_item(ui::ComboBox& combo, int32_t item)
{
    click(combo);
    ASSERT_NE(combo.item_container, nullptr) << "the combo's list did not open";
    ASSERT_LT(static_cast<size_t>(item), combo.items.size());
    const std::string text = combo.items[static_cast<size_t>(item)].c_str();
    ui::Widget* entry = nullptr;
    for (ui::Widget* widget : harness.widgets()) {
        // The combo is skipped because it may itself show the text being looked for. Among several
        // matches the last one is clicked.
        if (widget != &combo && widget->get_text().c_str() == text)
            entry = widget;
    }
    ASSERT_NE(entry, nullptr) << text;
    click(*entry);
    harness.frame();
}

void OptionsTabsTest::answer_message()
{
    ASSERT_TRUE(message_on_top());
    ASSERT_NE(message().button1, nullptr);
    click(*message().button1);
    harness.frame();
}

}  // namespace zyn::windows
