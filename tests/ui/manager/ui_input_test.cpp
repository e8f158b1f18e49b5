// The UI manager's frame over the real input layer (the main window's input
// queue and the buffered mouse device): clicks and double clicks, the child
// that takes a click, popups that close on an outside click, the wheel, the
// edge push and typed characters; and the container's placing of children.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/graphics_manager.h"
#include "input/input_state.h"
#include "platform/input/input_queue.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_fixture.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr int32_t kLeft = 0;
constexpr int32_t kRight = 1;

// Records the input it gets (moves, enters and leaves apart) and answers as told.
class Recorder : public Widget {
public:
    explicit Recorder(bool handles = false) : m_handles(handles) {}
    bool on_input(uint32_t flags) override
    {
        if (flags & kInputHoverFlags)
            hovers.push_back(flags);
        else
            inputs.push_back(flags);
        if (open_on_press && (flags & kInputLeftPress))
            create_screen_root(core::EngineString("opened"), false);
        Widget::on_input(flags);
        return m_handles;
    }
    std::vector<uint32_t> inputs;
    std::vector<uint32_t> hovers;
    bool open_on_press = false;  // opens a screen, as a drop-down menu does

private:
    bool m_handles;
};

class UiInputTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        platform::main_window_input().clear();
        input::input_state().init(platform::main_window_input());
        graphics::graphics_manager().screen.set_size(1000, 750);
    }
    void TearDown() override
    {
        input::input_state().release_devices();
        platform::main_window_input().clear();
        UiTest::TearDown();
    }

    // A screen root as the topmost top-level widget.
    ScreenRoot& add_root()
    {
        return static_cast<ScreenRoot&>(
            ui_manager().add_top_level(std::make_unique<ScreenRoot>(core::EngineString("root"))));
    }
    // A recorder child of the container at (x, y) with the extent.
    static Recorder& add_recorder(WidgetContainer& parent, core::Vec2 at, core::Vec2 extent, bool handles = false)
    {
        auto widget = std::make_unique<Recorder>(handles);
        widget->set_position(at);
        widget->set_extent(extent);
        return static_cast<Recorder&>(parent.add_child(std::move(widget)));
    }
    // The mouse at a point of screen space (1000 x 750 pixels).
    static void move_mouse(core::Vec2 point)
    {
        graphics::ScreenState& screen = graphics::graphics_manager().screen;
        screen.cursor_x = static_cast<int32_t>(point.x * 1000.0f);
        screen.cursor_y = static_cast<int32_t>((1.0f - point.y / 0.75f) * 750.0f);
    }
    static void click(int32_t button = kLeft)
    {
        platform::main_window_input().push_mouse_button(button, true);
        platform::main_window_input().push_mouse_button(button, false);
    }
    static void frame(float seconds = 0.0f)
    {
        advance_seconds(seconds);
        ui_manager().update(seconds);
    }
};

// The mouse position comes from the window's cursor point, y turned upward.
TEST_F(UiInputTest, TheCursorPointBecomesTheMousePosition)
{
    graphics::graphics_manager().screen.cursor_x = 250;
    graphics::graphics_manager().screen.cursor_y = 150;
    frame();
    EXPECT_FLOAT_EQ(ui_manager().mouse_position.x, 0.25f);
    EXPECT_FLOAT_EQ(ui_manager().mouse_position.y, 0.6f);
}

// Presses 0.3 s apart: the second is a double click; a third 0.05 s later is
// one again, since the timer still runs from the first; 0.5 s later only a press.
TEST_F(UiInputTest, TwoClicksCloseTogetherRaiseTheDoubleClick)
{
    Recorder& target = add_recorder(add_root(), core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
    move_mouse(core::Vec2(0.5f, 0.5f));
    struct Step {
        float after;
        int32_t button;
        std::vector<uint32_t> inputs;
    };
    const Step steps[] = {
        {0.0f, kLeft, {kInputLeftPress, kInputLeftRelease}},
        {0.3f, kLeft, {kInputLeftPress, kInputLeftDoubleClick, kInputLeftRelease}},
        {0.05f, kLeft, {kInputLeftPress, kInputLeftDoubleClick, kInputLeftRelease}},
        {0.5f, kLeft, {kInputLeftPress, kInputLeftRelease}},
        {0.1f, kRight, {kInputRightPress, kInputRightRelease}},  // each button has its own timer
        {0.1f, kRight, {kInputRightPress, kInputRightDoubleClick, kInputRightRelease}},
    };
    for (const Step& step : steps) {
        target.inputs.clear();
        click(step.button);
        frame(step.after);
        EXPECT_EQ(target.inputs, step.inputs) << step.after;
    }
    EXPECT_EQ(target.hovers.front(), kInputMouseEnter);
}

// A press counts as a double click while its button's timer, restarted
// by the last press that was not one, reads under 0.4 s.
TEST_F(UiInputTest, ADoubleClickNeedsThePressWithinFourTenthsOfASecond)
{
    Recorder& target = add_recorder(add_root(), core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
    move_mouse(core::Vec2(0.5f, 0.5f));
    frame(1.0f);
    struct Step {
        float after;  // seconds since the step before
        bool double_click;
    };
    const Step steps[] = {
        {0.0f, false},  {0.38f, true},
        {0.04f, false},  // 0.42 s after the timer's start: a press, the timer starts again
        {0.4f, false},   // exactly 0.4 s: a press again
        {0.2f, true},   {0.45f, false},
        {0.39f, true},
    };
    for (const Step& step : steps) {
        frame(step.after);
        target.inputs.clear();
        click(kLeft);
        frame();
        const std::vector<uint32_t> expected = step.double_click
                                                   ? std::vector<uint32_t>{kInputLeftPress, kInputLeftDoubleClick,
                                                                           kInputLeftRelease}
                                                   : std::vector<uint32_t>{kInputLeftPress, kInputLeftRelease};
        EXPECT_EQ(target.inputs, expected) << step.after;
    }
}

// Every button keeps its own flags; a record of a button past the third is ignored.
TEST_F(UiInputTest, EachButtonRaisesItsOwnFlagsAndOthersAreIgnored)
{
    Recorder& target = add_recorder(add_root(), core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
    move_mouse(core::Vec2(0.5f, 0.5f));
    frame(1.0f);
    struct Case {
        int32_t button;
        std::vector<uint32_t> inputs;  // of two quick clicks
    };
    const Case cases[] = {
        {0, {kInputLeftPress, kInputLeftRelease, kInputLeftPress, kInputLeftDoubleClick, kInputLeftRelease}},
        {1, {kInputRightPress, kInputRightRelease, kInputRightPress, kInputRightDoubleClick, kInputRightRelease}},
        {2, {kInputMiddlePress, kInputMiddleRelease, kInputMiddlePress, kInputMiddleDoubleClick, kInputMiddleRelease}},
        {3, {}},
        {7, {}},
    };
    for (const Case& c : cases) {
        frame(1.0f);
        target.inputs.clear();
        click(c.button);
        click(c.button);
        frame();
        EXPECT_EQ(target.inputs, c.inputs) << "button " << c.button;
    }
}

// Movement buffered before a press reaches the widgets as a move before the press.
TEST_F(UiInputTest, MovementBeforeAPressIsDispatchedFirst)
{
    class Sequence : public Widget {
    public:
        bool on_input(uint32_t flags) override
        {
            if (flags != kInputMouseEnter && flags != kInputMouseLeave)
                inputs.push_back(flags);
            return Widget::on_input(flags);
        }
        std::vector<uint32_t> inputs;
    };
    ScreenRoot& root = add_root();
    auto owned = std::make_unique<Sequence>();
    owned->set_position(core::Vec2(0.0f, 0.0f));
    owned->set_extent(core::Vec2(1.0f, 0.75f));
    Sequence& target = static_cast<Sequence&>(root.add_child(std::move(owned)));
    move_mouse(core::Vec2(0.5f, 0.5f));
    frame();
    target.inputs.clear();
    platform::main_window_input().push_mouse_motion(3, 0);
    platform::main_window_input().push_mouse_button(kLeft, true);
    platform::main_window_input().push_mouse_motion(2, 0);
    frame();
    // The frame's first move (the cursor), the move buffered before the
    // press, the press, and the movement left at the end.
    EXPECT_EQ(target.inputs,
              (std::vector<uint32_t>{kInputMouseMove, kInputMouseMove, kInputLeftPress, kInputMouseMove}));
    platform::main_window_input().push_mouse_button(kLeft, false);
    frame();
}

// The later of two overlapping children is asked first; the earlier only
// when the later does not handle it; a hidden child gets nothing at all.
TEST_F(UiInputTest, TheLaterOfOverlappingChildrenGetsTheClickFirst)
{
    struct Case {
        bool later_handles;
        bool earlier_asked;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        ui_manager().reset();
        ScreenRoot& root = add_root();
        Recorder& earlier = add_recorder(root, core::Vec2(0.1f, 0.1f), core::Vec2(0.4f, 0.4f));
        Recorder& later = add_recorder(root, core::Vec2(0.3f, 0.3f), core::Vec2(0.4f, 0.4f), c.later_handles);
        Recorder& hidden = add_recorder(root, core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f), true);
        hidden.hide();
        move_mouse(core::Vec2(0.4f, 0.4f));
        platform::main_window_input().push_mouse_button(kLeft, true);
        frame();
        EXPECT_EQ(later.inputs, std::vector<uint32_t>{kInputLeftPress});
        EXPECT_EQ(earlier.inputs.empty(), !c.earlier_asked);
        EXPECT_TRUE(hidden.inputs.empty());
        EXPECT_TRUE(hidden.hovers.empty());
        EXPECT_TRUE(later.mouse_over);
        EXPECT_FALSE(hidden.mouse_over);
        platform::main_window_input().push_mouse_button(kLeft, false);
        frame();
    }
}

TEST_F(UiInputTest, HoverEntersMovesAndLeavesEachChild)
{
    ScreenRoot& root = add_root();
    Recorder& left = add_recorder(root, core::Vec2(0.0f, 0.0f), core::Vec2(0.5f, 0.75f));
    Recorder& right = add_recorder(root, core::Vec2(0.5f, 0.0f), core::Vec2(0.5f, 0.75f));
    move_mouse(core::Vec2(0.25f, 0.3f));
    frame();
    frame();
    move_mouse(core::Vec2(0.75f, 0.3f));
    frame();
    EXPECT_EQ(left.hovers, (std::vector<uint32_t>{kInputMouseEnter, kInputMouseMove, kInputMouseLeave}));
    EXPECT_EQ(right.hovers, std::vector<uint32_t>{kInputMouseEnter});
    // A hidden child keeps its hover state until it shows again.
    right.hide();
    move_mouse(core::Vec2(0.25f, 0.3f));
    frame();
    EXPECT_TRUE(right.mouse_over);
    EXPECT_EQ(right.hovers.size(), 1u);
}

// A popup that closes on an outside click: a press no child takes closes
// it (and is taken); one its item takes does not.
TEST_F(UiInputTest, APopupRootClosesOnAnOutsideClick)
{
    ScreenRoot& screen = add_root();
    Recorder& below = add_recorder(screen, core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
    ScreenRoot& popup = create_screen_root(core::EngineString("popup"), false);
    popup.close_on_outside_click = true;
    Recorder& item = add_recorder(popup, core::Vec2(0.4f, 0.4f), core::Vec2(0.2f, 0.1f), true);
    move_mouse(core::Vec2(0.45f, 0.45f));
    click();
    frame();
    ASSERT_EQ(ui_manager().top_levels.size(), 2u);
    EXPECT_EQ(item.inputs, (std::vector<uint32_t>{kInputLeftPress, kInputLeftRelease}));

    move_mouse(core::Vec2(0.1f, 0.1f));
    click();
    frame();
    ASSERT_EQ(ui_manager().top_levels.size(), 1u);
    EXPECT_TRUE(below.inputs.empty());  // the release went to the popup, which closed after the frame
    click();
    frame(0.5f);
    EXPECT_EQ(below.inputs, (std::vector<uint32_t>{kInputLeftPress, kInputLeftRelease}));
}

// A press that opens a new screen ends that frame's input: the buffered
// events after it are dropped.
TEST_F(UiInputTest, OpeningAScreenDropsTheRestOfTheFramesInput)
{
    ScreenRoot& screen = add_root();
    Recorder& opener = add_recorder(screen, core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
    opener.open_on_press = true;
    move_mouse(core::Vec2(0.5f, 0.5f));
    click();
    click();
    frame();
    EXPECT_EQ(opener.inputs, std::vector<uint32_t>{kInputLeftPress});
    EXPECT_EQ(ui_manager().top_levels.size(), 2u);
    EXPECT_TRUE(ui_manager().stop_input);
}

// After the press that opened a screen, nothing of the frame reaches
// the new screen either: not its clicks, not its wheel.
TEST_F(UiInputTest, TheNewScreenGetsNoneOfTheFramesRemainingInput)
{
    class Opener : public Widget {
    public:
        bool on_input(uint32_t flags) override
        {
            if ((flags & kInputLeftPress) && !opened) {
                ScreenRoot& root = create_screen_root(core::EngineString("opened"), false);
                auto recorder = std::make_unique<Recorder>(true);
                recorder->set_position(core::Vec2(0.0f, 0.0f));
                recorder->set_extent(core::Vec2(1.0f, 0.75f));
                opened = static_cast<Recorder*>(&root.add_child(std::move(recorder)));
            }
            return Widget::on_input(flags);
        }
        Recorder* opened = nullptr;
    };
    ScreenRoot& screen = add_root();
    auto owned = std::make_unique<Opener>();
    owned->set_position(core::Vec2(0.0f, 0.0f));
    owned->set_extent(core::Vec2(1.0f, 0.75f));
    Opener& opener = static_cast<Opener&>(screen.add_child(std::move(owned)));
    move_mouse(core::Vec2(0.5f, 0.5f));
    frame();
    click();
    click();
    platform::main_window_input().push_mouse_wheel(120);
    frame();
    ASSERT_NE(opener.opened, nullptr);
    EXPECT_TRUE(opener.opened->inputs.empty());
    EXPECT_EQ(ui_manager().wheel_delta, 0);
}

TEST_F(UiInputTest, TheWheelSumsItsRecordsPerFrame)
{
    add_root();
    for (const int32_t turn : {120, 120, -40})
        platform::main_window_input().push_mouse_wheel(turn);
    frame();
    EXPECT_EQ(ui_manager().wheel_delta, 200);
    frame();
    EXPECT_EQ(ui_manager().wheel_delta, 0);
}

// Movement against an edge the mouse rests at adds up; no movement ends it.
TEST_F(UiInputTest, PushingAgainstTheLeftEdgeAddsUp)
{
    add_root();
    UiManager& ui = ui_manager();
    move_mouse(core::Vec2(0.0f, 0.3f));
    frame();  // the mouse arrives at the edge
    platform::main_window_input().push_mouse_motion(-5, 0);
    frame();
    platform::main_window_input().push_mouse_motion(-3, 0);
    frame();
    EXPECT_FLOAT_EQ(ui.edge_push.x, -5.0f);  // the previous frame's movement
    frame();
    EXPECT_FLOAT_EQ(ui.edge_push.x, -3.0f);
    EXPECT_FLOAT_EQ(ui.edge_push_total.x, -8.0f);
    frame();  // resting at the edge
    EXPECT_FLOAT_EQ(ui.edge_push.x, 0.0f);
    EXPECT_FLOAT_EQ(ui.edge_push_total.x, 0.0f);
}

// The top edge lies at 0.74 of the screen's 0.75, the bottom at 0.01:
// the device's y counts run downward, the push upward.
TEST_F(UiInputTest, PushingAgainstTheTopAndBottomEdges)
{
    add_root();
    UiManager& ui = ui_manager();
    struct Case {
        float y;
        int32_t dy;
        float push;
    };
    const Case cases[] = {
        {0.745f, -4, 4.0f},  // at the top, moving up
        {0.745f, 4, 0.0f},   // at the top, moving away
        {0.73f, -4, 0.0f},   // below the top edge
        {0.005f, 4, -4.0f},  // at the bottom, moving down
        {0.02f, 4, 0.0f},
    };
    for (const Case& c : cases) {
        move_mouse(core::Vec2(0.5f, c.y));
        frame();
        platform::main_window_input().push_mouse_motion(0, c.dy);
        frame();
        frame();
        EXPECT_FLOAT_EQ(ui.edge_push.y, c.push) << c.y << " " << c.dy;
    }
}

TEST_F(UiInputTest, ATypedCharacterGoesToTheFocusWidgetOnly)
{
    ScreenRoot& root = add_root();
    Recorder& box = add_recorder(root, core::Vec2(0.0f, 0.0f), core::Vec2(0.1f, 0.1f));
    UiManager& ui = ui_manager();
    ui.hand_character('q');
    frame();
    EXPECT_TRUE(box.inputs.empty());  // no focus: nothing
    box.take_focus();
    ui.hand_character('q');
    frame();
    EXPECT_EQ(box.inputs, std::vector<uint32_t>{kInputCharacterTyped});
    ui.hand_character(-1);
    frame();
    EXPECT_EQ(box.inputs.size(), 1u);
}

TEST_F(UiInputTest, AContainerReportsItsActivatedChildToItsLinkedWidget)
{
    WidgetContainer list(core::EngineString("list"));
    Recorder linked;
    for (int i = 0; i < 4; ++i)
        add_recorder(list, core::Vec2(0.0f, 0.1f * static_cast<float>(i)), core::Vec2(0.1f, 0.1f));
    list.children[2]->raise_event(kEventActivated);
    list.linked_widget = &linked;
    list.set_step_mask(kInputLeftPress);
    list.add_step_flags(kStepReportChild);
    list.raise_event(kInputLeftPress);
    list.apply_value_step();
    EXPECT_EQ(linked.get_int_value(), 2);
    EXPECT_EQ(linked.inputs, std::vector<uint32_t>{kEventActivated});
    EXPECT_TRUE(list.children[2]->has_event(kEventActivated));  // the children's flags stay
}

TEST_F(UiInputTest, MovingAContainerMovesItsWholeSubtree)
{
    WidgetContainer outer(core::EngineString("outer"));
    auto middle_owned = std::make_unique<WidgetContainer>(core::EngineString("middle"));
    WidgetContainer& middle = *middle_owned;
    middle.set_position(core::Vec2(0.1f, 0.1f));
    outer.add_child(std::move(middle_owned));
    Widget& leaf = add_recorder(middle, core::Vec2(0.05f, 0.02f), core::Vec2(0.1f, 0.1f));
    outer.set_position(core::Vec2(0.3f, 0.2f));
    EXPECT_NEAR(leaf.position.x, 0.45f, 1e-6f);
    EXPECT_NEAR(leaf.position.y, 0.32f, 1e-6f);
    // Removed without deleting, it comes back to the caller.
    std::unique_ptr<Widget> taken = middle.remove_child(&leaf, false);
    EXPECT_EQ(taken.get(), &leaf);
    EXPECT_TRUE(middle.children.empty());
    EXPECT_EQ(middle.remove_child(&leaf, true), nullptr);  // not a child any more
}

// A point on a child's right edge is outside, on its left edge inside; with
// the aspect correction the point is scaled about the screen's centre.
TEST_F(UiInputTest, ContainsPointTakesTheLeftEdgeAndTheAspectCorrection)
{
    WidgetContainer root(core::EngineString("r"));
    Widget& child = add_recorder(root, core::Vec2(0.2f, 0.2f), core::Vec2(0.2f, 0.2f));
    UiManager& ui = ui_manager();
    graphics::ScreenState& screen = graphics::graphics_manager().screen;
    screen.auto_adjust_aspect = true;
    ui.aspect_adjust_requested = false;
    EXPECT_TRUE(root.contains_point(child, core::Vec2(0.2f, 0.3f)));
    EXPECT_FALSE(root.contains_point(child, core::Vec2(0.4f, 0.3f)));
    // 2000 x 750 pixels: r = 2, the point's x is doubled about 0.5.
    screen.set_size(2000, 750);
    ui.aspect_adjust_requested = true;
    EXPECT_TRUE(root.contains_point(child, core::Vec2(0.4f, 0.3f)));   // 0.3 once scaled
    EXPECT_FALSE(root.contains_point(child, core::Vec2(0.3f, 0.3f)));  // 0.1
    ui.aspect_adjust_requested = false;
}

}  // namespace

}  // namespace zyn::ui
