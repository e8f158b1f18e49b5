/*
 * Adds a stretched bar to a slider. Size and alpha changes are stored and mark the bar dirty;
 * render then makes the bar again if needed, moves the handle to the slider's current centre and
 * lets the base widget draw the slots. The bar's length comes from the value's place in its range,
 * with a margin kept at both ends.
 */
#include "ui/widgets/progress_overlay.h"

#include <memory>

#include "core/math/position.h"
#include "resources/meshes/mesh.h"

namespace zyn::ui {
namespace {

constexpr int32_t kProgressOverlayTrackSlot = 0;
constexpr int32_t kBarSlot = 3;
constexpr int32_t kHandleSlot = 4;
constexpr float kTrackMeshWidth = 0.642f;  // the track meshes' width at size 1
constexpr float kWidthOfSize = 0.25f;
// The 0.642 cancels the one in bar_scale.x, so the margin comes to 0.008 times the width given to
// set_size: 0.008 at size 1, 0.016 at size 2.
constexpr float kMarginOfBarScale = 0.008f * 0.642f * 4.0f;

float& axis_component(core::Vec3& v, int32_t axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

ProgressOverlay::ProgressOverlay()
{
    margin = kDefaultMargin;
    axis = 0;
    float_value = 1.0f;
}

float ProgressOverlay::bar_fraction() const
{
    // An empty range counts as fraction 0 and a zero width as no margin, so neither divides by
    // zero.
    const float range = float_max - float_min;
    const float fraction = range != 0.0f ? (float_value - float_min) / range : 0.0f;
    // Measured on the width also for a vertical overlay.
    const float end = extent_max.x != 0.0f ? margin / extent_max.x : 0.0f;
    // With a margin of 0.01 on a width of 0.25 each end takes 0.04: the lowest value gives 0.04,
    // the middle 0.5 and the highest 0.96.
    return (1.0f - 2.0f * end) * fraction + end;
}

void ProgressOverlay::rebuild_bar()
{
    // The bar is kept only while it exists, was made for this very value and nothing marked it
    // dirty.
    if (meshes[kBarSlot] && float_value == bar_value && !bar_dirty) {
        bar_value = float_value;
        return;
    }
    meshes[kBarSlot].reset();
    if (bar_mesh) {
        std::unique_ptr<resources::Mesh> bar = bar_mesh->create_copy();
        core::Vec3 scale = bar_scale;
        // Any axis other than 0 stretches the bar along y.
        axis_component(scale, axis == 0 ? 0 : 1) *= bar_fraction();
        bar->scale_axes(scale, false, 1.0f);
        bar->set_alpha(static_cast<uint32_t>(bar_alpha));
        meshes[kBarSlot] = std::move(bar);
        // The ends keep the track's border at any size.
        margin = bar_scale.x * kMarginOfBarScale;
        bar_dirty = false;
    }
    bar_value = float_value;
}

void ProgressOverlay::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    mesh_visible[kProgressOverlayTrackSlot] = mesh_visible[kBarSlot] = mesh_visible[kHandleSlot] = true;
    rebuild_bar();
    if (resources::Mesh* handle = meshes[kHandleSlot].get()) {
        // Only the coordinate along the axis is written; the handle keeps its place across it.
        core::Vec4& origin = handle->local_frame.origin;
        (axis == 0 ? origin.x : origin.y) = handle_centre();
    }
    Widget::render(view, depth, clip_min, clip_max);
}

void ProgressOverlay::set_size(core::Vec2 new_size)
{
    bar_scale = core::Vec3(new_size.x * kWidthOfSize / kTrackMeshWidth, new_size.y, 1.0f);
    // Scale and alpha are worked into the copied mesh, so a change of either needs a new copy.
    bar_dirty = true;
    Slider::set_size(new_size);
}

void ProgressOverlay::set_alpha(uint32_t alpha)
{
    bar_alpha = static_cast<int32_t>(alpha);
    bar_dirty = true;
    Slider::set_alpha(alpha);
}

}  // namespace zyn::ui
