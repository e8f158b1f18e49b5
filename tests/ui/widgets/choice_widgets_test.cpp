// Check boxes, arrow selectors and combo boxes driven through the UI
// manager's frame: clicks flip and step them, the selector wraps at both
// ends, and a combo box opens its list below itself, or a full-screen
// scrolling popup near the bottom of the screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kTolerance = 1e-5f;

// The base of the widget suites here, including the combo box one, so all of them click in the
// same way. Points are in screen units, 1.0 wide and 0.75 high, with y growing upward from the
// bottom edge.
class ChoiceWidgetsTest : public UiFrameTest {
protected:
    // Press and release get a frame each, so a widget that acts on the press and one that acts on
    // the release both see their moment. The mouse moves before the press so that the press lands
    // at the point, and it stays there after the call.
    static void click_at(core::Vec2 point)
    {
        move_mouse(point);
        press();
        frame();
        release();
        frame();
    }
};

TEST_F(ChoiceWidgetsTest, ACheckBoxFlipsOnEveryClickAndItsBoxShowsTheValue)
{
    auto made = std::make_unique<CheckBox>(core::EngineString("check"));
    made->set_position(core::Vec2(0.3f, 0.3f));
    CheckBox& check = static_cast<CheckBox&>(add_root().add_child(std::move(made)));
    check.set_text(core::EngineString("abc"));
    ASSERT_NE(check.box, nullptr);
    ASSERT_NE(check.label, nullptr);
    EXPECT_EQ(check.get_text(), core::EngineString("abc"));
    // The caption is read through get_text(), while the widget's own text field stays empty.
    EXPECT_TRUE(check.text.empty());
    // The box at (0, 0.0045) of side 0.015, the label from x 0.018.
    EXPECT_NEAR(check.box->relative_position.y, 0.0045f, kTolerance);
    EXPECT_NEAR(check.label->relative_position.x, 0.018f, kTolerance);
    // The widget's width takes in the caption: 0.018 up to the label plus the label's own width.
    EXPECT_NEAR(check.extent_max.x, 0.018f + check.label->extent_max.x, kTolerance);

    // The value starts at 0, so three clicks give 1, 0 and 1, covering both directions of the
    // flip.
    for (int32_t expected : {1, 0, 1}) {
        // With the widget at (0.3, 0.3) the box spans x 0.3..0.315 and y 0.3045..0.3195, so this
        // point is inside it.
        move_mouse(core::Vec2(0.305f, 0.31f));  // on the box
        press();
        frame();
        // Activation comes with the press, so it is taken before the release frame runs.
        EXPECT_TRUE(check.take_event(kEventActivated)) << expected;
        release();
        frame();
        EXPECT_EQ(check.get_int_value(), expected);
        EXPECT_EQ(check.box->get_int_value(), expected);
        // Still showing the value after the release.
        EXPECT_EQ(check.box->shows_up_look(), expected == 0) << expected;
    }
    // A value set from code shows too, also after the children are made again.
    check.set_int_value(0);
    EXPECT_TRUE(check.box->shows_up_look());
    check.set_int_value(1);
    check.set_text_color(0xFF112233);
    // Value and colour are set before the new text, so the remade box and label have to pick both
    // up. They are read again through check.box and check.label, because pointers kept from before
    // this call could be stale.
    check.set_text(core::EngineString("abcd"));
    EXPECT_FALSE(check.box->shows_up_look());
    EXPECT_EQ(check.label->color, 0xFF112233u);
}

// Three items, 0.02 x 8.2 x 2 = 0.328 wide: the left arrow over x 0.3..0.344,
// the right one over 0.584..0.628.
TEST_F(ChoiceWidgetsTest, AnArrowSelectorWrapsAtBothEnds)
{
    // 0.31 and 0.6 fall within the two arrows' ranges, and 0.45 lies between them on the title.
    const core::Vec2 left{0.31f, 0.32f}, right{0.6f, 0.32f}, title{0.45f, 0.32f};
    struct Case {
        // Turns the arrows' direction round: when false, the left arrow steps up and the right one
        // down.
        bool left_decreases;
        int32_t start;
        core::Vec2 click;
        int32_t expected;
    };
    // With three items, 2 + 1 wraps to 0 and 0 - 1 wraps to 2. The false rows reach the same wraps
    // from the opposite arrows, and the click on the title leaves the value at 1.
    const Case cases[] = {
        {true, 2, right, 0}, {true, 0, left, 2},   {true, 1, right, 2}, {true, 1, left, 0},
        {false, 2, left, 0}, {false, 0, right, 2}, {true, 1, title, 1},
    };
    for (const Case& c : cases) {
        // Each case starts from a reset manager, so its click meets only the selector made below.
        ui_manager().reset();
        auto made = std::make_unique<ArrowSelector>(core::EngineString("selector"));
        ArrowSelector& selector = static_cast<ArrowSelector&>(add_root().add_child(std::move(made)));
        selector.set_position(core::Vec2(0.3f, 0.3f));
        selector.set_size(core::Vec2(1.0f, 1.0f));
        EXPECT_NEAR(selector.extent_max.x, 0.328f, kTolerance);
        for (const char* item : {"a", "b", "c"})
            selector.add_item(core::EngineString(item));
        EXPECT_EQ(selector.get_int_value(), 0);
        selector.left_decreases = c.left_decreases;
        selector.set_int_value(c.start);
        click_at(c.click);
        // A single step among three items cannot end where it began, so equal start and expected
        // values mean that no step was taken.
        const bool stepped = c.expected != c.start;
        EXPECT_EQ(selector.get_int_value(), c.expected) << c.start << " " << c.click.x;
        EXPECT_EQ(selector.title->get_text(), selector.items[static_cast<size_t>(c.expected)]);
        // Read after both frames of click_at, so it does not matter which of them raised the
        // event.
        EXPECT_EQ(selector.has_event(kEventActivated), stepped) << c.start << " " << c.click.x;
    }
}

TEST_F(ChoiceWidgetsTest, AnArrowSelectorWithoutItemsIgnoresSteps)
{
    auto made = std::make_unique<ArrowSelector>(core::EngineString("selector"));
    ArrowSelector& selector = static_cast<ArrowSelector&>(add_root().add_child(std::move(made)));
    selector.set_position(core::Vec2(0.3f, 0.3f));
    selector.set_size(core::Vec2(1.0f, 1.0f));
    // The width of 0.328 does not depend on the items, so x 0.6 is on the right arrow here too.
    // With nothing to step through, the value stays 0 and no title is looked up.
    click_at(core::Vec2(0.6f, 0.32f));
    EXPECT_EQ(selector.get_int_value(), 0);
    EXPECT_TRUE(selector.title->get_text().empty());
}

class ComboBoxTest : public ChoiceWidgetsTest {
protected:
    // A box of 0.2 x 0.03 at the point, with the items "item 0" ...
    ComboBox& add_combo(core::Vec2 at, int32_t count)
    {
        auto made = std::make_unique<ComboBox>();
        made->set_position(at);
        made->set_extent(core::Vec2(0.2f, 0.03f));
        // The root takes ownership, so the returned reference is good only while the box remains
        // its child.
        ComboBox& combo = static_cast<ComboBox&>(add_root().add_child(std::move(made)));
        for (int32_t i = 0; i < count; ++i)
            combo.add_item(core::EngineString(("item " + std::to_string(i)).c_str()));
        return combo;
    }
    // The cast is unchecked and the topmost window is the popup only while a list is open, so
    // callers first assert that there are two top levels.
    static WidgetContainer& root_of_popup() { return static_cast<WidgetContainer&>(*ui_manager().topmost()); }
};

// Three items of 0.029 hang below a box at y 0.5: the list from 0.413 to 0.5, item 0 the lowest.
TEST_F(ComboBoxTest, ChoosingAnItemSetsTheValueAndAPressOutsideChangesNothing)
{
    ComboBox& combo = add_combo(core::Vec2(0.3f, 0.5f), 3);
    // Adding items is enough to select the first one; no value has been set yet.
    EXPECT_EQ(combo.get_int_value(), 0);
    EXPECT_EQ(combo.get_text(), core::EngineString("item 0"));

    // Inside the box, which spans x 0.3..0.5 and y 0.5..0.53.
    click_at(core::Vec2(0.35f, 0.51f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    WidgetContainer& popup = root_of_popup();
    EXPECT_EQ(popup.name, core::EngineString("combo_popup"));
    EXPECT_NEAR(popup.position.x, 0.3135f, kTolerance);
    EXPECT_NEAR(popup.position.y, 0.5f - 3 * 0.029f, kTolerance);
    // The box stays pressed and keeps its down look for as long as the list is open, although the
    // mouse button is already up.
    EXPECT_TRUE(combo.pressed);
    EXPECT_FALSE(combo.shows_up_look());

    // The middle of the third row from the bottom: 0.413 + 0.0725 = 0.4855, within 0.471..0.5.
    click_at(core::Vec2(0.4f, 0.413f + 2.5f * 0.029f));  // item 2
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_EQ(combo.get_int_value(), 2);
    EXPECT_EQ(combo.get_text(), core::EngineString("item 2"));
    EXPECT_FALSE(combo.pressed);
    // The box drops its pointer when the popup closes, so it cannot reach a window that is gone.
    EXPECT_EQ(combo.popup, nullptr);
    EXPECT_TRUE(combo.take_event(kEventActivated));

    click_at(core::Vec2(0.35f, 0.51f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    // The press closes the list without choosing, so the value stays at the 2 picked before.
    click_at(core::Vec2(0.8f, 0.2f));  // outside the list
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_EQ(combo.get_int_value(), 2);
    EXPECT_FALSE(combo.pressed);
}

// Ten items of 0.029 below a box at y 0.1 would reach y -0.19: the popup
// covers the screen and the list scrolls in a panel from y 0 to the box.
TEST_F(ComboBoxTest, NearTheBottomEdgeTheListOpensInAFullScreenScrollingPopup)
{
    ComboBox& combo = add_combo(core::Vec2(0.3f, 0.1f), 10);
    click_at(core::Vec2(0.35f, 0.11f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    WidgetContainer& popup = root_of_popup();
    EXPECT_EQ(popup.position, core::Vec2(0.0f, 0.0f));
    EXPECT_NEAR(popup.extent_max.x, 1.0f, kTolerance);
    EXPECT_NEAR(popup.extent_max.y, 0.75f, kTolerance);
    ASSERT_NE(combo.popup_panel, nullptr);
    ASSERT_NE(combo.item_container, nullptr);
    EXPECT_EQ(combo.item_container->name, core::EngineString("combo_container"));
    EXPECT_EQ(combo.item_container->children.size(), 10u);
    // The panel shows 0.1 of a list 0.29 high, a little over three rows, which is why a scroll bar
    // is needed.
    EXPECT_NEAR(combo.popup_panel->position.y, 0.0f, kTolerance);
    EXPECT_NEAR(combo.popup_panel->extent_max.y, 0.1f, kTolerance);
    ScrollBar* bar = combo.popup_panel->bars[1];
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->is_hidden());
    // The bar stands just right of the list: 0.3135 + 0.2265 is 0.54, and the gap of 0.005 puts it
    // at 0.545.
    EXPECT_NEAR(bar->position.x, 0.3135f + 0.2265f + 0.005f, kTolerance);
    EXPECT_NEAR(bar->extent_max.y, 0.1f, kTolerance);

    // The wheel scrolls the list and the window does not see it.
    const float before = bar->get_float_value();
    // The mouse still rests at y 0.11, on the box and just above the panel's top edge, so the list
    // scrolls without the pointer being over it.
    wheel(-120);
    frame();
    EXPECT_LT(bar->get_float_value(), before);
    EXPECT_EQ(ui_manager().wheel_delta, 0);

    // A visible item chosen through the scrolled list.
    frame();
    Widget* visible = nullptr;
    int32_t visible_index = -1;
    for (size_t i = 0; i < combo.item_container->children.size(); ++i) {
        Widget& item = *combo.item_container->children[i];
        const float centre = item.position.y + 0.5f * item.extent_max.y;
        // Row centres are 0.029 apart, so this band of 0.08 holds at least two when rows fill the
        // panel. The margin of 0.01 keeps the click off the panel's edges, where a row may be cut
        // off.
        if (centre > 0.01f && centre < 0.09f) {
            visible = &item;
            // Children stand in item order, so the child's index is also the value expected after
            // the click.
            visible_index = static_cast<int32_t>(i);
            break;
        }
    }
    ASSERT_NE(visible, nullptr);
    click_at(core::Vec2(visible->position.x + 0.05f, visible->position.y + 0.5f * visible->extent_max.y));
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_EQ(combo.get_int_value(), visible_index);
    EXPECT_EQ(combo.popup_panel, nullptr);
}

TEST_F(ComboBoxTest, ItemListsKeepTheValueInRangeAndLongItemsShrinkTheText)
{
    ComboBox& combo = add_combo(core::Vec2(0.3f, 0.5f), 3);
    combo.set_int_value(2);
    // Removes the chosen last item, so the value has to fall back to 1, the last index left.
    combo.remove_item(2);
    EXPECT_EQ(combo.get_int_value(), 1);
    EXPECT_EQ(combo.get_text(), core::EngineString("item 1"));
    // Only indexes 0 and 1 exist now, so 7 must not be stored.
    combo.set_int_value(7);
    EXPECT_EQ(combo.get_int_value(), 1);
    combo.set_item_text(1, core::EngineString("renamed"));
    EXPECT_EQ(combo.get_text(), core::EngineString("renamed"));

    combo.set_text_scale(core::Vec2(0.02f, 0.02f));
    combo.add_item(core::EngineString(std::string(30, 'a').c_str()));
    // Thirty letters come to 30 * 0.0078 = 0.234, more than the room of 0.21, so the scale drops
    // from 0.02 to about 0.01795.
    EXPECT_NEAR(combo.text_scale.x, 0.21f / (30 * 0.0078f) * 0.02f, kTolerance);

    // Later items move down after each removal, so removing index 0 three times empties the list.
    // The value then becomes -1, meaning no item is chosen.
    combo.remove_item(0);
    combo.remove_item(0);
    combo.remove_item(0);
    EXPECT_EQ(combo.get_int_value(), -1);
    EXPECT_TRUE(combo.get_text().empty());
    click_at(core::Vec2(0.35f, 0.51f));  // no items: no popup
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
}

// Closing from code, or deleting the box, takes the popup down.
TEST_F(ComboBoxTest, AnOpenPopupGoesWithTheBox)
{
    ComboBox& combo = add_combo(core::Vec2(0.3f, 0.5f), 3);
    click_at(core::Vec2(0.35f, 0.51f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    combo.close_popup();
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_TRUE(combo.shows_up_look());

    click_at(core::Vec2(0.35f, 0.51f));
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    // The screen is the first top level and the popup lies after it, so front() gives the box's
    // parent even while the list is open.
    WidgetContainer& screen = static_cast<WidgetContainer&>(*ui_manager().top_levels.front());
    // From here on combo refers to a deleted box, so only the manager is examined. The click that
    // follows shows that input still works without it.
    screen.remove_child(&combo, true);
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
    click_at(core::Vec2(0.8f, 0.2f));
    EXPECT_EQ(ui_manager().top_levels.size(), 1u);
}

}  // namespace

}  // namespace zyn::ui
