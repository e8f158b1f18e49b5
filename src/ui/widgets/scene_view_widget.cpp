/*
 * Shows a scene in a rectangle of the UI through a render view of its own, and converts between
 * scene points and UI coordinates. Render turns the widget's position and extent into a pixel
 * viewport and hands the view to the scene. The two conversions use the same rectangle and the
 * view's camera, so their results hold for the camera as it is at the call.
 */
#include "ui/widgets/scene_view_widget.h"

#include <cmath>

#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "scene/scene.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_viewport.h"

namespace zyn::ui {
namespace {

// UI coordinates run to 0.75 in height for a width of 1.
constexpr float kUiHeight = 0.75f;
constexpr float kBehindCamera = -1.0f;

// A fractional part above 0.5 rounds up, exactly 0.5 down.
float round_half_down(float x)
{
    const float whole = std::floor(x);
    return whole + (x - whole > 0.5f ? 1.0f : 0.0f);
}

core::Vec3 row_axis(const core::Vec4& row) { return {row.x, row.y, row.z}; }

}  // namespace

// A view of a whole scene (batches, particles, the meshes' lights) that
// clears the depth the UI left, so the scene is drawn on its own.
SceneViewWidget::SceneViewWidget() : view(std::make_unique<resources::RenderView>())
{
    view->flags = resources::kViewClearDepth;
    view->dynamic_lights = true;
    view->enabled = true;
    position = core::Vec2(0.0f, 0.0f);
    relative_position = position;
    extent_max = core::Vec2(1.0f, kUiHeight);
}

// The view goes back to the renderer's pool, which lets it go only after
// the frame the render thread may still be drawing it in.
SceneViewWidget::~SceneViewWidget()
{
    if (view)
        resources::resource_manager().release_render_view(view.release());
}

void SceneViewWidget::render(resources::RenderView& ui_view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    // Drops a single render and clears itself; depth is not moved on in that case, nor when the
    // widget is hidden.
    if (skip_next_render) {
        skip_next_render = false;
        return;
    }
    if (is_hidden())
        return;
    const core::Vec2 pixels = back_buffer_pixels();
    const float w = pixels.x, h = pixels.y;
    resources::RenderView& own = *view;
    // UI y grows upwards while the viewport's is measured from the top, hence the subtraction. On
    // 800 by 600 pixels, a widget at y 0 with height 0.375 gets top 300 and height 300, the lower
    // half.
    own.viewport = make_viewport(round_half_down(w * position.x),
                                 round_half_down((kUiHeight - (position.y + extent_max.y)) / kUiHeight * h),
                                 round_half_down(w * extent_max.x), round_half_down(extent_max.y / kUiHeight * h));
    own.enabled = true;
    if (scene)
        scene->render_to_view(own, true);
    // Moved on for the base render and for whatever the caller draws next with the same depth.
    depth += 1.0f;
    Widget::render(ui_view, depth, clip_min, clip_max);
}

core::Vec2 SceneViewWidget::world_to_screen(const core::Vec3& point) const
{
    const core::Camera& camera = view->camera;
    const core::Vec3 d = point - row_axis(camera.frame.origin);
    float sx = d.dot(row_axis(camera.frame.s));
    float sy = d.dot(row_axis(camera.frame.f));
    if (camera.perspective) {
        const float dz = d.dot(row_axis(camera.frame.u));
        // The camera looks along minus u, so points in front have a negative dz. Those behind get
        // -1 for both plane coordinates, which the mapping below still converts; the result is not
        // a fixed marker value.
        if (dz > 0.0f) {
            sx = sy = kBehindCamera;
        } else {
            // Projects onto the near plane: with near 0.1, a point 2 to the side and 10 ahead (dz
            // -10) lands at 0.02.
            sx = sx * -camera.near / dz;
            sy = sy * -camera.near / dz;
        }
    }
    // Maps the camera's window onto the widget: with left -1 and right 1, a coordinate of 0 falls
    // in the middle of its width.
    return {(sx - camera.left) * extent_max.x / (camera.right - camera.left) + position.x,
            (sy - camera.bottom) * extent_max.y / (camera.top - camera.bottom) + position.y};
}

void SceneViewWidget::get_mouse_ray(core::Vec3& near_point, core::Vec3& far_point) const
{
    const core::Camera& camera = view->camera;
    const core::Vec2 mouse = ui_manager().mouse_position;
    // The inverse of the mapping in world_to_screen: a mouse at the widget's centre gives the
    // middle of the camera's window. A mouse outside the widget is not clamped and gives a point
    // beyond the window.
    const float e = camera.left + (camera.right - camera.left) * (mouse.x - position.x) / extent_max.x;
    const float f = camera.bottom + (camera.top - camera.bottom) * (mouse.y - position.y) / extent_max.y;
    const core::Vec3 origin = row_axis(camera.frame.origin), x = row_axis(camera.frame.s), y = row_axis(camera.frame.f);
    const core::Vec3 z = row_axis(camera.frame.u);
    near_point = origin + x * e + y * f - z * camera.near;
    // In perspective the offsets grow by far over near: with near 0.1 and far 100, 0.02 on the
    // near plane becomes 20 on the far one. Otherwise they stay the same and the ray runs parallel
    // to the view direction.
    if (camera.perspective)
        far_point = origin + x * (camera.far * e / camera.near) + y * (camera.far * f / camera.near) - z * camera.far;
    else
        far_point = origin + x * e + y * f - z * camera.far;
}

}  // namespace zyn::ui
