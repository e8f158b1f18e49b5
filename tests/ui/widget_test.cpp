// The widget base: its defaults, text fitting, passwords, the timed
// animations, the value step, click timing, tooltips and what it draws.

#include "ui/widget.h"

#include <gtest/gtest.h>

#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_fixture.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

const core::Vec2 kScreenMin{0.0f, 0.0f};
const core::Vec2 kScreenMax{1.0f, 0.75f};

class HighlightableWidget final : public Widget {
public:
    [[nodiscard]] bool is_highlightable() const override { return true; }
};

class WidgetTest : public UiTest {
protected:
    std::vector<Submitted> draw(Widget& widget)
    {
        resources::renderer().clear_render_lists();  // the renderer lets go of the last view first
        m_view = std::make_unique<resources::RenderView>();
        float depth = 0.0f;
        widget.render(*m_view, depth, kScreenMin, kScreenMax);
        return submitted_to(*m_view);
    }

    std::unique_ptr<resources::RenderView> m_view;
};

TEST_F(WidgetTest, ANewWidgetIsEmptyVisibleAndEnabled)
{
    Widget widget;
    EXPECT_EQ(widget.get_int_value(), 0);
    EXPECT_EQ(widget.get_float_value(), 0.0f);
    EXPECT_EQ(widget.get_kind(), 0);
    EXPECT_FALSE(widget.is_hidden());
    EXPECT_FALSE(widget.is_disabled());
    EXPECT_TRUE(draw(widget).empty());
}

// With 0x200 the extent becomes the text's laid-out size; with 0x300 the width stays.
TEST_F(WidgetTest, FittingFlagsSizeTheExtentToTheText)
{
    Widget fitted;
    fitted.text_flags = kTextFitExtent;
    fitted.text_scale = core::Vec2(0.1f, 0.1f);
    fitted.text_offset = core::Vec2(0.0f, 0.0f);
    const core::Vec2 first = fitted.set_text(core::EngineString("ab"));
    EXPECT_NEAR(first.x, 0.2001f, 1e-5f);
    EXPECT_NEAR(fitted.extent_max.x, 0.2001f, 1e-5f);
    EXPECT_NEAR(fitted.extent_max.y, 0.091f, 1e-5f);  // one line: its advance and the slack
    EXPECT_NEAR(fitted.text_offset.y, first.y - 0.063f, 1e-6f);
    EXPECT_TRUE(fitted.mesh_visible[Widget::kTextMeshSlot]);

    Widget wrapping;
    wrapping.text_flags = kTextFitExtent | kTextWrap;
    wrapping.text_scale = core::Vec2(0.1f, 0.1f);
    wrapping.extent_max = core::Vec2(0.5f, 0.3f);
    wrapping.set_text(core::EngineString("ab"));
    EXPECT_FLOAT_EQ(wrapping.extent_max.x, 0.5f);
}

TEST_F(WidgetTest, APasswordShowsOneStarPerByteButKeepsItsText)
{
    Widget widget;
    widget.extent_max = core::Vec2(1.0f, 0.1f);
    widget.set_password(true);
    widget.set_text(core::EngineString("abc"));
    const std::vector<Quad> quads = quads_of(*widget.mesh(Widget::kTextMeshSlot));
    ASSERT_EQ(quads.size(), 3u);
    for (const Quad& quad : quads)
        EXPECT_FLOAT_EQ(quad.u1 - quad.u0, 0.0f);  // '*' is no glyph of the fixture: not an a, b or c
    EXPECT_EQ(widget.get_text(), core::EngineString("abc"));
}

// Lines laid into the text mesh one after another all stay, where each was
// laid; setting the text empties the mesh again.
TEST_F(WidgetTest, LinesLaidIntoTheTextMeshAddToIt)
{
    Widget panel;
    panel.extent_max = core::Vec2(1.0f, 0.5f);
    panel.text_scale = core::Vec2(0.1f, 0.1f);
    panel.set_text(core::EngineString());
    panel.layout_text_into_mesh(core::EngineString("ab"), core::Vec2(0.0f, 0.4f));
    panel.layout_text_into_mesh(core::EngineString("abc"), core::Vec2(0.2f, 0.1f));
    const std::vector<Quad> quads = quads_of(*panel.mesh(Widget::kTextMeshSlot));
    ASSERT_EQ(quads.size(), 5u);
    EXPECT_LT(quads[0].x0, quads[2].x0) << "the second line starts further right";
    EXPECT_GT(quads[0].y0, quads[2].y0) << "and lower";
    EXPECT_EQ(panel.get_text(), core::EngineString()) << "neither line is kept as the text";
    panel.set_text(core::EngineString("a"));
    EXPECT_EQ(quads_of(*panel.mesh(Widget::kTextMeshSlot)).size(), 1u);
}

TEST_F(WidgetTest, AnimationsMixLinearlyAndEndOnTheirTarget)
{
    Widget widget;
    widget.set_color(0x00203040);
    widget.animate_alpha(2.0f, 255);
    widget.animate_color(2.0f, 0x00FF0000);
    advance_seconds(1.0f);
    widget.update(0.0f);
    EXPECT_EQ(widget.color >> 24, 127u);            // 127.5 rounds down
    EXPECT_EQ(widget.color & 0xFFFFFF, 0x8F1820u);  // 143.5 down, 24 and 32 exactly
    advance_seconds(1.5f);
    widget.update(0.0f);
    EXPECT_EQ(widget.color, 0xFFFF0000u);
    EXPECT_FALSE(widget.anim_active[Widget::kAnimAlpha]);

    // A duration of 0 applies its target on the next update.
    widget.animate_size(0.0f, core::Vec2(2.0f, 3.0f));
    widget.update(0.0f);
    EXPECT_EQ(widget.size, core::Vec2(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(widget.text_scale.x, 0.04f);
}

// A child's position animation starts from its absolute position, and its
// target is an aligned position whose offset is taken each frame.
TEST_F(WidgetTest, APositionAnimationRunsInAbsoluteCoordinates)
{
    WidgetContainer parent(core::EngineString("p"));
    parent.set_position(core::Vec2(0.2f, 0.1f));
    Widget& child = parent.add_child(std::make_unique<Widget>());
    child.text_flags = kTextCentred;
    child.extent_max = core::Vec2(0.1f, 0.05f);
    child.set_position(core::Vec2(0.1f, 0.1f));  // absolute (0.3, 0.2)
    child.animate_position(1.0f, core::Vec2(0.55f, 0.2f));
    advance_seconds(0.5f);
    child.update(0.0f);
    // Halfway from (0.3, 0.2) to (0.55 - 0.05, 0.2), set as a relative position.
    EXPECT_NEAR(child.relative_position.x, 0.4f, 1e-5f);
    EXPECT_NEAR(child.position.x, 0.6f, 1e-5f);
}

TEST_F(WidgetTest, AValueStepStaysWithinItsBoundsAndCanCloseTheTop)
{
    struct Case {
        uint32_t step_flags;
        int32_t value;
        int32_t expected;
    };
    const Case cases[] = {{kStepIncrement, 1, 1},
                          {kStepIncrement, 0, 1},
                          {kStepDecrement, 0, 0},
                          {kStepIncrement | kStepDecrement, 0, 1}};
    for (const Case& c : cases) {
        Widget widget;
        widget.int_value = c.value;
        widget.set_step_mask(kInputLeftPress);
        widget.set_step_flags(c.step_flags);
        widget.on_input(kInputLeftPress);
        EXPECT_EQ(widget.get_int_value(), c.expected) << c.step_flags << " " << c.value;
        EXPECT_EQ(widget.step_events, 0u);
    }
    Widget closer;
    closer.set_step_mask(kInputLeftRelease);
    closer.add_step_flags(kStepCloseTop);
    closer.on_input(kInputLeftPress);
    EXPECT_FALSE(ui_manager().close_top_request);
    closer.on_input(kInputLeftRelease);
    EXPECT_TRUE(ui_manager().close_top_request);
    EXPECT_TRUE(closer.take_event(kInputLeftPress | kInputLeftRelease));
    EXPECT_FALSE(closer.has_event(kInputLeftRelease));
}

TEST_F(WidgetTest, TwoQuickPressesRaiseTheDoublePressOnce)
{
    struct Step {
        float after;  // seconds after the previous press
        bool double_press;
    };
    const Step steps[] = {{0.0f, false}, {0.3f, true}, {0.1f, false}, {0.5f, false}, {0.39f, true}};
    Widget widget;
    for (const Step& step : steps) {
        advance_seconds(step.after);
        widget.clear_events();
        widget.on_input(kInputLeftPress);
        EXPECT_EQ(widget.has_event(kEventDoublePress), step.double_press) << step.after;
        EXPECT_TRUE(widget.has_event(kInputLeftPress));
    }
}

TEST_F(WidgetTest, ATooltipShowsAfterASecondOrAtOnceWhileAnotherShows)
{
    UiManager& ui = ui_manager();
    ui.mouse_position = core::Vec2(0.3f, 0.3f);
    Widget first, second;
    first.set_tooltip(core::EngineString("ab"), false);
    second.set_tooltip(core::EngineString("cd"), true);
    advance_seconds(1.0f);  // the last tooltip was cleared long ago
    first.on_input(kInputMouseEnter);
    EXPECT_EQ(first.tooltip_state, 1);
    advance_seconds(0.9f);
    first.update(0.0f);
    EXPECT_EQ(ui.get_tooltip_mesh(), nullptr);
    advance_seconds(0.2f);
    first.update(0.0f);
    EXPECT_EQ(first.tooltip_state, 2);
    ASSERT_NE(ui.get_tooltip_mesh(), nullptr);
    EXPECT_EQ(ui.get_tooltip_line(0), core::EngineString("ab"));
    // Placed at the mouse, below and right of the box's corner.
    EXPECT_GT(ui.tooltip_position.x, 0.3f);

    ui.tooltip_claimed = false;  // a new frame
    first.on_input(kInputMouseLeave);
    second.on_input(kInputMouseEnter);  // within 0.1 s of the first one's hiding
    EXPECT_EQ(second.tooltip_state, 2);
    EXPECT_EQ(ui.get_tooltip_line(0), core::EngineString("cd"));
    ui.tooltip_claimed = false;
    second.on_input(kInputMouseLeave);
    EXPECT_EQ(ui.get_tooltip_mesh(), nullptr);
    EXPECT_EQ(second.tooltip_state, 0);

    // Not while a message window is open.
    ui.message_box_open = true;
    advance_seconds(1.0f);
    first.on_input(kInputMouseEnter);
    advance_seconds(1.5f);
    first.update(0.0f);
    EXPECT_EQ(ui.get_tooltip_mesh(), nullptr);
    EXPECT_EQ(first.tooltip_state, 1);
    ui.message_box_open = false;
}

// Slots 0 to 9 in order, each a depth step nearer; the highlight background
// takes the normal one's place under the mouse of a highlightable kind; the
// text of a disabled widget keeps 0x77 of its alpha.
TEST_F(WidgetTest, RenderDrawsTheVisibleSlotsInOrder)
{
    HighlightableWidget widget;
    widget.set_position(core::Vec2(0.25f, 0.5f));
    for (int32_t slot : {0, 4, 5, 9})
        widget.set_mesh(slot, make_quad_mesh(0.1f, 0.1f));
    widget.mesh_visible[9] = true;
    widget.color = 0xFF102030;
    widget.highlight_color = 0xFFFFFFFF;
    widget.extent_max = core::Vec2(0.5f, 0.1f);
    widget.set_text(core::EngineString("a"));
    const resources::Mesh* slot0 = widget.mesh(0);
    const resources::Mesh* slot4 = widget.mesh(4);
    const resources::Mesh* slot5 = widget.mesh(5);
    const resources::Mesh* text = widget.mesh(6);
    const resources::Mesh* slot9 = widget.mesh(9);

    std::vector<Submitted> drawn = draw(widget);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0].mesh, slot0);
    EXPECT_EQ(drawn[1].mesh, slot4);
    EXPECT_EQ(drawn[2].mesh, text);
    EXPECT_EQ(drawn[3].mesh, slot9);
    for (size_t i = 0; i < drawn.size(); ++i) {
        EXPECT_FLOAT_EQ(drawn[i].z, static_cast<float>(i + 1));
        EXPECT_FLOAT_EQ(drawn[i].x, 0.25f);
    }
    EXPECT_EQ(text->color, 0xFF102030u);

    widget.mouse_over = true;
    drawn = draw(widget);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[1].mesh, slot5);
    EXPECT_EQ(text->color, 0xFFFFFFFFu);

    widget.disable();
    draw(widget);
    EXPECT_EQ(text->color, 0x77102030u);

    widget.hide();
    EXPECT_TRUE(draw(widget).empty());
}

TEST_F(WidgetTest, SettingTheSlotsOwnMeshChangesNothing)
{
    Widget widget;
    widget.set_mesh(0, make_quad_mesh(0.1f, 0.1f));
    resources::Mesh* held = widget.mesh(0);
    widget.set_mesh(0, std::unique_ptr<resources::Mesh>(held));
    EXPECT_EQ(widget.mesh(0), held);
    widget.set_mesh(0, make_quad_mesh(0.2f, 0.2f));
    EXPECT_NE(widget.mesh(0), nullptr);
    widget.set_mesh(12, make_quad_mesh(0.2f, 0.2f));  // no such slot: dropped
    // The extent follows the meshes of slots 0, 4, 3 and 5.
    widget.set_mesh(4, make_quad_mesh(0.3f, 0.05f));
    widget.fit_extent_to_meshes();
    EXPECT_FLOAT_EQ(widget.extent_max.x, 0.3f);
    EXPECT_FLOAT_EQ(widget.extent_max.y, 0.2f);
}

TEST_F(WidgetTest, AnAlignedPositionIsTheAnchorOfTheAlignment)
{
    struct Case {
        uint32_t flags;
        core::Vec2 position;
    };
    const Case cases[] = {{0, {0.5f, 0.5f}},
                          {kTextCentred, {0.4f, 0.5f}},
                          {kTextRight, {0.3f, 0.5f}},
                          {kTextCentred | kTextVerticalCentre, {0.4f, 0.45f}}};
    for (const Case& c : cases) {
        Widget widget;
        widget.text_flags = c.flags;
        widget.extent_max = core::Vec2(0.2f, 0.1f);
        widget.set_aligned_position(core::Vec2(0.5f, 0.5f));
        EXPECT_NEAR(widget.position.x, c.position.x, 1e-6f) << c.flags;
        EXPECT_NEAR(widget.position.y, c.position.y, 1e-6f) << c.flags;
    }
}

}  // namespace

}  // namespace zyn::ui
