// The UI's part of each frame's pictures (UiManager::submit). Three views
// over the whole client area: the UI view, an orthographic camera on screen
// space, takes the top-level widgets in list order (the topmost last and in
// front: every mesh is one depth step nearer than the last); the text view,
// with the same camera, the message lines, the notice, the cursor item and
// the debug overlays; the overlay view, a perspective camera, the tooltip
// panel and the floating text box.

#include <algorithm>

#include "graphics/graphics_manager.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"

namespace zyn::ui {

namespace {

// The UI's views draw their meshes in the order queued: the running depth
// is the UI's draw order, and siblings start at the same depth, so a sort
// by material (which puts a copy sharing its resource mesh's geometry
// before meshes of their own) would draw a later sibling behind an
// earlier one, and translucent meshes before what they cover.
constexpr uint32_t kUiViewFlags = resources::kViewQueueLast | resources::kViewKeepBatchOrder;
constexpr uint32_t kSceneBehindFlags = kUiViewFlags | resources::kViewClearDepth;
constexpr uint32_t kVariantFlag = resources::kViewClearColor;
constexpr uint32_t kAspectBarsFlags = resources::kViewClearColor | resources::kViewClearDepth;
constexpr uint32_t kAspectBarsColor = 0xFF000000;
constexpr uint32_t kOverlayViewFlags = kUiViewFlags | resources::kViewClearDepth;
constexpr float kUiSubmissionUiHeight = 0.75f;
// The UI camera sits in front of screen space looking down -z: a mesh at a
// larger z (a later depth step) is nearer and in front.
constexpr float kCameraDistance = 400.0f;
constexpr float kCameraFar = 501.0f;
// The overlay camera: a perspective whose near plane spans the screen space
// (0.5 by 0.375 either side of the centre at 0.03), so that a frame scaled by
// k at distance k * 0.03 draws screen units where the UI camera does.
constexpr float kOverlayNear = 0.03f;
constexpr float kOverlayFar = 100.03f;
constexpr float kTooltipAxisScale = 158.33334f;
constexpr float kTooltipDistance = 4.75f;
constexpr float kFloatingAxisScale = 83.333336f;
constexpr float kFloatingDistance = 2.5f;
constexpr float kCornerGap = 0.002f;  // of the frame-rate and mouse-position texts from the top

core::Position frame_at(float x, float y, float z)
{
    core::Position frame;
    frame.origin = core::Vec4{x, y, z, 1.0f};
    return frame;
}

// A frame scaled by k about the screen centre at the distance of the overlay camera.
core::Position overlay_frame(core::Vec2 point, float k, float distance)
{
    core::Position frame;
    frame.s = core::Vec4{k, 0.0f, 0.0f, 0.0f};
    frame.f = core::Vec4{0.0f, k, 0.0f, 0.0f};
    frame.origin = core::Vec4{(point.x - 0.5f) * k, (point.y - 0.375f) * k, -distance, 1.0f};
    return frame;
}

void queue(resources::Mesh* mesh, resources::RenderView& view, const core::Position& frame)
{
    if (mesh)
        mesh->submit_to_view(view, frame);
}

float mesh_height(resources::Mesh& mesh, float* width = nullptr)
{
    core::Vec3 min, max;
    mesh.get_bounding_box(min, max);
    if (min.x > max.x)
        return 0.0f;
    if (width)
        *width = max.x - min.x;
    return max.y - min.y;
}

}  // namespace

void UiManager::submit()
{
    resources::RenderView& view = *m_ui_view;
    view.reset_queues();
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    graphics::ScreenState& screen = graphics.screen;
    if (screen.width <= 0 || screen.height <= 0)
        screen.set_size(static_cast<int32_t>(graphics.back_buffer_desc.width),
                        static_cast<int32_t>(graphics.back_buffer_desc.height));
    const int32_t width = screen.width;
    const int32_t height = screen.height;
    if (width <= 0 || height <= 0)
        return;

    view.flags = scene_behind_ui ? kSceneBehindFlags : kUiViewFlags;
    if (ui_view_variant)
        view.flags |= kVariantFlag;
    const platform::Viewport whole{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    view.viewport = whole;
    core::Vec2 scale(1.0f, 1.0f);
    if (is_aspect_adjusted()) {
        view.clear_color = kAspectBarsColor;
        if (!scene_behind_ui)
            view.flags |= kAspectBarsFlags;
        scale = get_aspect_scale();
    }
    // Queued even when nothing is drawn into it: a game frame always has a
    // view, so its picture starts cleared even with no screen and no line open.
    resources::renderer().queue_view(&view);
    ui_camera.perspective = false;
    ui_camera.left = -0.5f * scale.x;
    ui_camera.right = 0.5f * scale.x;
    ui_camera.bottom = -0.5f * kUiSubmissionUiHeight * scale.y;
    ui_camera.top = 0.5f * kUiSubmissionUiHeight * scale.y;
    ui_camera.near = 0.0f;
    ui_camera.far = kCameraFar;
    ui_camera.frame = core::Position();
    ui_camera.frame.origin = core::Vec4{0.5f, 0.5f * kUiSubmissionUiHeight, kCameraDistance, 1.0f};
    ui_camera.update_frustum();
    view.camera = ui_camera;

    overlay_camera.perspective = true;
    overlay_camera.left = -0.5f;
    overlay_camera.right = 0.5f;
    overlay_camera.bottom = -0.5f * kUiSubmissionUiHeight;
    overlay_camera.top = 0.5f * kUiSubmissionUiHeight;
    overlay_camera.near = kOverlayNear;
    overlay_camera.far = kOverlayFar;
    overlay_camera.frame = core::Position();
    overlay_camera.update_frustum();
    resources::RenderView& text = *m_text_view;
    resources::RenderView& overlay = *m_overlay_view;
    text.reset_queues();
    text.camera = ui_camera;
    text.flags = kUiViewFlags;
    text.viewport = whole;
    overlay.reset_queues();
    overlay.camera = overlay_camera;
    overlay.flags = kOverlayViewFlags;
    overlay.viewport = whole;

    float depth = 0.0f;
    for (size_t i = 0; i < top_levels.size(); ++i)
        top_levels[i]->render(view, depth, core::Vec2(), core::Vec2(1.0f, kUiSubmissionUiHeight));
    if (hide_overlays)
        return;
    if (!hide_messages)
        draw_messages(depth + 1.0f, text);
    draw_notice(depth);
    if (!hide_overlays)
        draw_tooltip(depth);
    if (!hide_overlays)
        draw_floating_box(depth);
    if (!hide_overlays)
        draw_debug_overlays(depth);
}

void UiManager::draw_notice(float& depth)
{
    depth += 1.0f;
    if (!m_notice_visible)
        return;
    const core::Vec2 at = adjust_x(notice_position);
    const core::Position frame = frame_at(at.x, at.y, depth);
    if (notice_background && !notice_background->get_vertices().empty())
        queue(notice_background.get(), *m_text_view, frame);
    queue(notice_text_mesh.get(), *m_text_view, frame);
}

void UiManager::draw_tooltip(float& depth)
{
    depth += 1.0f;
    if (hide_tooltip || !tooltip_mesh)
        return;
    const core::Position frame = overlay_frame(tooltip_position, tooltip_scale * kTooltipAxisScale, kTooltipDistance);
    resources::RenderView& overlay = *m_overlay_view;
    queue(tooltip_background.get(), overlay, frame);
    for (const std::unique_ptr<resources::Mesh>& corner : tooltip_corners)
        queue(corner.get(), overlay, frame);
    queue(tooltip_mesh.get(), overlay, frame);
}

void UiManager::draw_floating_box(float& depth)
{
    depth += 1.0f;
    if (!floating_text_mesh)
        return;
    core::Vec2 at = floating_position;
    at.x = adjust_x(at).x;
    const core::Position frame = overlay_frame(at, kFloatingAxisScale, kFloatingDistance);
    queue(floating_background.get(), *m_overlay_view, frame);
    queue(floating_text_mesh.get(), *m_overlay_view, frame);
}

// The cursor item, the ping graph, the frame rate and the mouse position,
// each a depth step nearer; a screen that hides the overlays meanwhile stops them.
void UiManager::draw_debug_overlays(float& depth)
{
    resources::RenderView& text = *m_text_view;
    depth += 1.0f;
    if (cursor_item) {
        const resources::MetaMesh& item = *cursor_item;
        const int32_t level = std::clamp(item.current_lod, 0, resources::kMetaMeshLevels - 1);
        if ((text.visibility_mask & item.visibility_mask()) != 0) {
            const core::Vec2 at = adjust_x(mouse_position);
            const core::Position frame = frame_at(at.x, at.y, depth).transform_to_global(item.local_frame);
            resources::submit_meshes_to_view(item.lod_lists[static_cast<size_t>(level)], text, frame);
        }
    }
    if (hide_overlays)
        return;
    depth += 1.0f;
    if (show_ping_graph && ping_graph_mesh)
        queue(ping_graph_mesh.get(), text, frame_at(0.0f, 0.0f, depth));
    if (hide_overlays)
        return;
    depth += 1.0f;
    if (fps_mesh && !fps_mesh->get_vertices().empty())
        queue(fps_mesh.get(), text,
              frame_at(kCornerGap, kUiSubmissionUiHeight - mesh_height(*fps_mesh) - kCornerGap, depth));
    if (hide_overlays)
        return;
    depth += 1.0f;
    if (show_mouse_position && mouse_position_mesh && !mouse_position_mesh->get_vertices().empty()) {
        float text_width = 0.0f;
        const float text_height = mesh_height(*mouse_position_mesh, &text_width);
        queue(mouse_position_mesh.get(), text,
              frame_at(0.5f - text_width * 0.5f, kUiSubmissionUiHeight - text_height - kCornerGap, depth));
    }
}

}  // namespace zyn::ui
