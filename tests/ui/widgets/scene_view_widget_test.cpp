// The scene view's conversions between the mouse, the screen and the world,
// for perspective and orthographic cameras, and the frame it skips.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

// An absolute tolerance in screen units, where the screen is 1 wide and 0.75 high: 2e-4 is a fifth
// of a pixel at 1000 pixels across.
constexpr float kSceneViewWidgetTolerance = 2e-4f;

// A camera at (3, -4, 5) turned about z by 30 degrees and tilted down.
core::Camera tilted_camera(bool perspective)
{
    core::Camera camera;
    camera.perspective = perspective;
    // Radians: 30 degrees of turn and about 23 of tilt. With both non-zero, mixed-up axes or signs
    // show in the results.
    const float turn = 0.5235988f, tilt = 0.4f;
    const core::Vec3 s(std::cos(turn), std::sin(turn), 0.0f);
    const core::Vec3 forward(-std::sin(turn), std::cos(turn), 0.0f);
    const core::Vec3 up(0.0f, 0.0f, 1.0f);
    const core::Vec3 f = up * std::cos(tilt) + forward * std::sin(tilt);  // screen up
    // The three axes are unit length and at right angles, with u = s x f. The camera looks along
    // -u, which is forward and down.
    const core::Vec3 u = up * std::sin(tilt) - forward * std::cos(tilt);  // backwards
    camera.frame.s = core::Vec4{s.x, s.y, s.z, 0.0f};
    camera.frame.f = core::Vec4{f.x, f.y, f.z, 0.0f};
    camera.frame.u = core::Vec4{u.x, u.y, u.z, 0.0f};
    camera.frame.origin = core::Vec4{3.0f, -4.0f, 5.0f, 1.0f};
    // The perspective window is 0.8 by 0.6, the orthographic one 16 by 12.
    camera.left = perspective ? -0.4f : -8.0f;
    camera.right = perspective ? 0.4f : 8.0f;
    camera.bottom = perspective ? -0.3f : -6.0f;
    camera.top = perspective ? 0.3f : 6.0f;
    camera.near = perspective ? 0.5f : 1.0f;
    camera.far = 300.0f;
    return camera;
}

class SceneViewWidgetTest : public UiFrameTest {
protected:
    SceneViewWidget& add_view()
    {
        auto owned = std::make_unique<SceneViewWidget>();
        SceneViewWidget& widget = static_cast<SceneViewWidget&>(add_root().add_child(std::move(owned)));
        widget.set_position(core::Vec2(0.2f, 0.1f));
        // At 0.5 by 0.4 the widget's shape differs from the camera window's 4:3, so x and y scale
        // differently: 0.625 and 0.667 per unit in perspective.
        widget.set_extent(core::Vec2(0.5f, 0.4f));
        return widget;
    }
};

TEST_F(SceneViewWidgetTest, StartsAsTheWholeScreen)
{
    SceneViewWidget widget;
    EXPECT_FLOAT_EQ(widget.extent_max.x, 1.0f);
    EXPECT_FLOAT_EQ(widget.extent_max.y, 0.75f);
    EXPECT_EQ(widget.view->flags, resources::kViewClearDepth);
}

// Every point of the segment under the mouse goes back to the mouse.
TEST_F(SceneViewWidgetTest, PointsOnTheMouseRayMapToTheMousePosition)
{
    SceneViewWidget& widget = add_view();
    // The second point is the widget's lower left corner, the third lies just inside its upper
    // right one at (0.7, 0.5).
    const core::Vec2 mice[] = {{0.33f, 0.27f}, {0.2f, 0.1f}, {0.69f, 0.49f}, {0.45f, 0.3f}};
    for (const bool perspective : {true, false}) {
        widget.view->camera = tilted_camera(perspective);
        for (const core::Vec2& mouse : mice) {
            move_mouse(mouse);
            frame();
            // Compared with the position the manager holds after the frame, so a difference from
            // the requested point does not count as a conversion error.
            const core::Vec2 at = ui_manager().mouse_position;
            core::Vec3 near_point, far_point;
            widget.get_mouse_ray(near_point, far_point);
            // The ends and two points between: in perspective their depths differ, yet all must
            // land on one screen point.
            for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
                const core::Vec3 p = near_point + (far_point - near_point) * t;
                const core::Vec2 screen = widget.world_to_screen(p);
                EXPECT_NEAR(screen.x, at.x, kSceneViewWidgetTolerance) << perspective << " " << t;
                EXPECT_NEAR(screen.y, at.y, kSceneViewWidgetTolerance) << perspective << " " << t;
            }
        }
    }
}

// Behind a perspective camera a point takes the place of view-plane point (-1, -1).
TEST_F(SceneViewWidgetTest, APointBehindThePerspectiveCameraMapsAsTheViewPlanePointMinusOne)
{
    SceneViewWidget& widget = add_view();
    const core::Camera camera = tilted_camera(true);
    widget.view->camera = camera;
    // u points backwards, so this is 2 units behind the eye at the camera's origin.
    const core::Vec3 behind = core::Vec3(3.0f, -4.0f, 5.0f) +
                              core::Vec3(camera.frame.u.x, camera.frame.u.y, camera.frame.u.z) * 2.0f;
    const core::Vec2 screen = widget.world_to_screen(behind);
    // Offset from the window's left edge, scaled to the widget, plus its position: -0.6 * 0.625 +
    // 0.2 = -0.175, left of the screen. The result is not clamped to the widget.
    EXPECT_NEAR(screen.x, (-1.0f + 0.4f) * 0.5f / 0.8f + 0.2f, kSceneViewWidgetTolerance);
    EXPECT_NEAR(screen.y, (-1.0f + 0.3f) * 0.4f / 0.6f + 0.1f, kSceneViewWidgetTolerance);
}

// A skipped frame draws nothing, not even the widget's own meshes; the next draws again.
TEST_F(SceneViewWidgetTest, ASkippedFrameDrawsNothingAndTheNextDrawsAgain)
{
    SceneViewWidget& widget = add_view();
    // Without a mesh of its own the widget could pass the empty check below without skipping
    // anything.
    widget.set_mesh(0, make_quad_mesh(0.1f, 0.1f));
    widget.skip_next_render = true;
    resources::RenderView ui_view;
    const core::Vec2 clip_max(1.0f, 0.75f);
    float depth = 0.0f;
    widget.render(ui_view, depth, core::Vec2(), clip_max);
    EXPECT_TRUE(submitted_to(ui_view).empty());
    // The request holds for one frame: render itself clears it.
    EXPECT_FALSE(widget.skip_next_render);
    widget.render(ui_view, depth, core::Vec2(), clip_max);
    EXPECT_EQ(submitted_to(ui_view).size(), 1u);
    // The lists belong to the shared renderer and would otherwise keep entries for the local
    // ui_view after this test.
    resources::renderer().clear_render_lists();
}

}  // namespace

}  // namespace zyn::ui
