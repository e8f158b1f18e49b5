// Scroll panels and scroll bars: which bars show for a content, where the
// content sits, and the bar driven by the mouse through the UI manager's
// frame (press on the handle, beside it, drag, release) and by the wheel.

#include <gtest/gtest.h>

#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widgets/scroll_panel.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kTolerance = 1e-5f;
const core::Vec2 kPanelAt{0.1f, 0.2f};
constexpr float kPanelWidth = 0.4f;
constexpr float kPanelHeight = 0.3f;

// A panel at kPanelAt showing kPanelWidth x kPanelHeight of a content whose
// main content has the given height, with a vertical bar beside it; the bar
// and the panel are children of a screen root.
class ScrollPanelTest : public UiFrameTest {
protected:
    void build(float content_height)
    {
        ScreenRoot& root = add_root();
        auto owned_panel = std::make_unique<ScrollPanel>(core::EngineString("panel"));
        panel = owned_panel.get();
        auto owned_content = std::make_unique<WidgetContainer>(core::EngineString("content"));
        auto text = std::make_unique<Widget>();
        text->set_extent(core::Vec2(kPanelWidth, content_height));
        owned_content->add_child(std::move(text));
        panel->content = static_cast<WidgetContainer*>(&panel->add_child(std::move(owned_content)));
        root.add_child(std::move(owned_panel));
        panel->set_position(kPanelAt);
        auto owned_bar = std::make_unique<ScrollBar>();
        owned_bar->axis = 1;
        bar = static_cast<ScrollBar*>(&root.add_child(std::move(owned_bar)));
        bar->set_extent(core::Vec2(0.01f, kPanelHeight));
        panel->bars[1] = bar;
        panel->view_size = core::Vec2(kPanelWidth, kPanelHeight);
        panel->update_content_size();
    }

    ScrollPanel* panel = nullptr;
    ScrollBar* bar = nullptr;
};

TEST_F(ScrollPanelTest, TheBarShowsOnlyForContentLongerThanThePanel)
{
    struct Case {
        float content_height;
        bool bar_shown;
        float handle_ratio;  // when shown
        float content_y;     // relative to the panel
    };
    const Case cases[] = {
        {0.5f, true, 0.6f, 0.0f},
        {0.2f, false, 0.0f, 0.1f},                  // short content sits at the top
        {kPanelHeight + 1e-8f, false, 0.0f, 0.0f},  // no longer than the panel in floats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content_height);
        ui_manager().reset();
        build(c.content_height);
        EXPECT_EQ(panel->bar_active[1], c.bar_shown);
        EXPECT_EQ(bar->is_hidden(), !c.bar_shown);
        if (c.bar_shown) {
            EXPECT_NEAR(bar->handle_ratio, c.handle_ratio, kTolerance);
            EXPECT_NEAR(bar->handle_length, kPanelHeight * c.handle_ratio, kTolerance);
        }
        EXPECT_NEAR(panel->content->relative_position.y, c.content_y, kTolerance);
        EXPECT_NEAR(panel->extent_max.y, kPanelHeight, kTolerance);
        // The vertical bar stands right of the panel.
        EXPECT_NEAR(bar->position.x, kPanelAt.x + kPanelWidth + 0.01f, kTolerance);
    }
}

// The bar's value is 1 at first: the top of the content shows. Dragging the
// handle by where it was caught moves the content; past the ends the value
// stays in its range and the offset is the content's excess at most.
TEST_F(ScrollPanelTest, DraggingTheHandleScrollsTheContentWithinItsRange)
{
    build(0.5f);
    const float travel = kPanelHeight - bar->handle_length;  // 0.12
    frame();
    EXPECT_NEAR(panel->scroll_offset.y, 0.2f, kTolerance);
    EXPECT_NEAR(panel->content->position.y, kPanelAt.y - 0.2f, kTolerance);

    const float handle_start = kPanelAt.y + travel;  // 0.32
    move_mouse(core::Vec2(bar->position.x + 0.005f, handle_start + 0.08f));
    press();
    frame();
    ASSERT_EQ(ui_manager().focus, bar);
    EXPECT_TRUE(bar->dragging);
    EXPECT_FLOAT_EQ(bar->float_value, 1.0f);  // a press on the handle keeps the value
    EXPECT_NEAR(bar->grab_offset, 0.08f, 2e-3f);

    struct Step {
        float mouse_y;
        float value;
    };
    const Step steps[] = {
        {kPanelAt.y + 0.08f + 0.06f, 0.5f},  // the handle's start half way
        {0.1f, 0.0f},                        // below the bar: the bottom
        {0.74f, 1.0f},                       // above it: the top
    };
    for (const Step& step : steps) {
        move_mouse(core::Vec2(0.9f, step.mouse_y));  // the drag follows the mouse off the bar
        frame();
        const float grab = bar->grab_offset;
        const float expected = std::clamp((step.mouse_y - grab - kPanelAt.y) / travel, 0.0f, 1.0f);
        EXPECT_NEAR(bar->float_value, expected, 1e-2f) << step.mouse_y;
        EXPECT_NEAR(bar->float_value, step.value, 2e-2f) << step.mouse_y;
        EXPECT_NEAR(panel->scroll_offset.y, bar->float_value * 0.2f, kTolerance);
    }
    EXPECT_NEAR(panel->scroll_offset.y, 0.5f - kPanelHeight, kTolerance);
    EXPECT_TRUE(bar->take_event(kEventActivated));

    release();
    frame();
    EXPECT_FALSE(bar->dragging);
    EXPECT_EQ(ui_manager().focus, nullptr);
    move_mouse(core::Vec2(0.9f, 0.1f));
    frame();
    EXPECT_FLOAT_EQ(bar->float_value, 1.0f);  // released: the mouse moves nothing
}

// A press beside the handle puts the handle's start at the mouse, then drags from there.
TEST_F(ScrollPanelTest, APressBesideTheHandleJumpsItsStartToTheMouse)
{
    build(0.5f);
    frame();
    const float travel = kPanelHeight - bar->handle_length;
    move_mouse(core::Vec2(bar->position.x + 0.005f, kPanelAt.y + 0.03f));
    press();
    frame();
    EXPECT_NEAR(bar->float_value, 0.03f / travel, 1e-2f);
    EXPECT_NEAR(bar->grab_offset, 0.0f, 2e-3f);
    EXPECT_NEAR(bar->get_scroll_offset(), 0.03f, 2e-3f);
    EXPECT_TRUE(bar->dragging);
}

TEST_F(ScrollPanelTest, AWheelStepMovesTheValueByItsShareOfTheTravel)
{
    build(0.5f);
    const float h = bar->handle_length, length = kPanelHeight;
    struct Case {
        float start;
        int32_t amount;
    };
    const Case cases[] = {{0.5f, -120}, {0.5f, 120}, {0.9f, 600}, {0.1f, -600}};
    for (const Case& c : cases) {
        bar->set_float_value(c.start);
        bar->clear_events();
        panel->scroll_by_wheel(c.amount);
        const float moved = static_cast<float>(c.amount) * 0.0005f * h / (length * (length - h));
        EXPECT_NEAR(bar->float_value, std::clamp(c.start + moved, 0.0f, 1.0f), kTolerance) << c.amount;
        EXPECT_TRUE(bar->has_event(kEventActivated));
    }
}

TEST_F(ScrollPanelTest, ASecondRatioWithinAMillionthChangesNothing)
{
    build(0.5f);
    const float length = bar->handle_length;
    bar->set_handle_ratio(0.6f + 5e-7f);
    EXPECT_FLOAT_EQ(bar->handle_ratio, 0.6f);
    bar->set_handle_ratio(0.5f);
    EXPECT_FLOAT_EQ(bar->handle_ratio, 0.5f);
    EXPECT_NEAR(bar->handle_length, 0.15f, kTolerance);
    EXPECT_NE(bar->handle_length, length);
}

// The content's children reach past its main content; fitting sizes it
// to them and a short content sits at the panel's top.
TEST_F(ScrollPanelTest, FittingToChildrenSizesTheContentAndKeepsShortContentAtTheTop)
{
    build(0.1f);
    auto extra = std::make_unique<Widget>();
    extra->set_position(core::Vec2(0.05f, 0.1f));
    extra->set_extent(core::Vec2(0.1f, 0.1f));
    panel->content->add_child(std::move(extra));
    panel->fit_to_children();
    EXPECT_NEAR(panel->content->extent_max.y, 0.2f, kTolerance);
    EXPECT_NEAR(panel->content->relative_position.y, kPanelHeight - 0.2f, kTolerance);
    EXPECT_FALSE(panel->bar_active[1]);
}

}  // namespace

namespace {

// The panel draws its children into its own view: the viewport is its
// rectangle in pixels (rows from the top), the camera an orthographic one
// centred on it, and the view comes after the UI's.
TEST_F(ScrollPanelTest, ThePanelDrawsItsChildrenIntoItsOwnViewOverItsRectangle)
{
    build(0.5f);
    panel->content->children.front()->set_mesh(0, make_quad_mesh(0.1f, 0.1f));
    frame();
    ui_manager().submit();
    const resources::RenderView& own = *panel->view;
    EXPECT_EQ(own.flags, resources::kViewQueueLast | resources::kViewKeepBatchOrder);  // drawn in the order queued
    // 1000 x 750 pixels, truncated (the height's 4/3 as 1.3333333 may lose the last pixel).
    EXPECT_EQ(own.viewport.x, 100u);
    EXPECT_NEAR(own.viewport.y, 250.0, 1.0);  // (0.75 - 0.5) / 0.75 of 750
    EXPECT_EQ(own.viewport.width, 400u);
    EXPECT_NEAR(own.viewport.height, 300.0, 1.0);
    EXPECT_FALSE(own.camera.perspective);
    EXPECT_NEAR(own.camera.frame.origin.x, 0.3f, 1e-6f);
    EXPECT_NEAR(own.camera.frame.origin.y, 0.35f, 1e-6f);
    EXPECT_NEAR(own.camera.right - own.camera.left, kPanelWidth, 1e-6f);
    EXPECT_NEAR(own.camera.top - own.camera.bottom, kPanelHeight, 1e-6f);
    ASSERT_EQ(submitted_to(own).size(), 1u);  // the content's mesh, in the panel's view only
    for (const Submitted& queued : submitted_to(ui_manager().get_ui_view()))
        EXPECT_NE(queued.mesh, panel->content->children.front()->mesh(0));
    resources::renderer().clear_render_lists();
}

// A panel or a scene view that goes (its window closed) may still be drawn
// by the render thread in the frame it handed over: its view goes back to
// the renderer's pool and is let go of only after that frame.
TEST(ScrollPanelViewTest, AWidgetsOwnViewOutlivesItUntilTheFrameAfter)
{
    resources::ResourceManager pool;
    resources::replace_resource_manager(&pool);
    struct Case {
        const char* what;
        std::unique_ptr<Widget> widget;
        const resources::RenderView* view;
    };
    Case cases[2] = {{"a scroll panel", std::make_unique<ScrollPanel>(core::EngineString("panel")), nullptr},
                     {"a scene view", std::make_unique<SceneViewWidget>(), nullptr}};
    cases[0].view = static_cast<ScrollPanel&>(*cases[0].widget).view.get();
    cases[1].view = static_cast<SceneViewWidget&>(*cases[1].widget).view.get();
    for (Case& c : cases) {
        c.widget.reset();
        ASSERT_EQ(pool.views_to_recycle.size(), 1u) << c.what;
        EXPECT_EQ(pool.views_to_recycle.front(), c.view) << c.what;
        pool.recycle_render_views();  // the end of the render thread's frame
        EXPECT_TRUE(pool.views_to_recycle.empty()) << c.what;
    }
    resources::replace_resource_manager(nullptr);
}

}  // namespace

}  // namespace zyn::ui
