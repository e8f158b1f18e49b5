// The UI's part of each frame's pictures: the UI view, set up over the whole
// client area with an orthographic camera on screen space (x 0..1 from the
// left, y 0..0.75 from the bottom), and the top-level widgets' meshes queued
// into it in list order, each mesh one step of depth nearer than the last,
// so that later widgets lie in front.

#include <algorithm>
#include <cmath>

#include "config/rendering_settings.h"
#include "graphics/graphics_manager.h"
#include "resources/mesh.h"
#include "resources/render_view.h"
#include "ui/ui_manager.h"
#include "ui/ui_widgets.h"
#include "ui/widget.h"

namespace {

constexpr uint32_t kUiViewFlags = kViewQueueLast;
constexpr uint32_t kAspectBarsColor = 0xFF000000;
constexpr float kUiHeight = 0.75f;
// The camera sits in front of screen space, looking down -z: a mesh at a
// larger z (a later depth step) is nearer and in front.
constexpr float kCameraDistance = 400.0f;
constexpr float kCameraFar = 501.0f;

// A widget's meshes, then its children's, each child starting from the
// depth its parent's meshes reached; the deepest child's depth is the result.
void render_widget(const Widget& widget, RenderView& view, float& depth)
{
    for (const std::shared_ptr<Mesh>& mesh : widget.meshes) {
        if (!mesh)
            continue;
        depth += 1.0f;
        Position frame;
        frame.origin = Vec4{widget.x, widget.y, depth, 1.0f};
        mesh->submit_to_view(view, frame);
    }
    const float after_own = depth;
    for (const std::unique_ptr<Widget>& child : widget.children) {
        float child_depth = after_own;
        render_widget(*child, view, child_depth);
        depth = std::max(depth, child_depth);
    }
}

}  // namespace

void UiManager::submit_frame()
{
    RenderView& view = *m_ui_view;
    view.reset_queues();
    int32_t width = m_screen_width;
    int32_t height = m_screen_height;
    if (width <= 0 || height <= 0) {
        const platform::SurfaceDesc& back_buffer = graphics_manager().back_buffer_desc;
        width = static_cast<int32_t>(back_buffer.width);
        height = static_cast<int32_t>(back_buffer.height);
    }
    if (width <= 0 || height <= 0)
        return;
    const float ratio = static_cast<float>(height) / static_cast<float>(width);
    m_aspect_values[0] = std::sqrt(ratio);
    m_aspect_values[1] = 1.0f / m_aspect_values[0];
    m_aspect_values[2] = ratio / kUiHeight;

    view.flags = kUiViewFlags;
    view.viewport = platform::Viewport{0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    // A window at least twice as wide as 4:3 keeps the UI in a centred 4:3 area.
    float scale_x = 1.0f, scale_y = 1.0f;
    if (settings::graphics.bAutoAdjustAspectRatio && m_aspect_values[2] <= 0.5f) {
        view.clear_color = kAspectBarsColor;
        view.flags |= kViewClearColor | kViewClearDepth;
        const float r = static_cast<float>(width) * kUiHeight / static_cast<float>(height);
        if (r >= 1.0f)
            scale_x = r;
        else
            scale_y = static_cast<float>(height) / (kUiHeight * static_cast<float>(width));
    }
    Camera& camera = view.camera;
    camera.perspective = false;
    camera.left = -0.5f * scale_x;
    camera.right = 0.5f * scale_x;
    camera.bottom = -0.5f * kUiHeight * scale_y;
    camera.top = 0.5f * kUiHeight * scale_y;
    camera.near = 0.0f;
    camera.far = kCameraFar;
    camera.frame = Position();
    camera.frame.origin = Vec4{0.5f, 0.5f * kUiHeight, kCameraDistance, 1.0f};
    camera.update_frustum();

    float depth = 0.0f;
    for (const std::unique_ptr<Widget>& widget : ui_widgets().top_level())
        render_widget(*widget, view, depth);
}
