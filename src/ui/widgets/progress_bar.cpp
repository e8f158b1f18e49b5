/*
 * Draws a bar as a fixed track mesh plus a fill mesh whose length follows the value. Setting the
 * value only marks the bar dirty; the next render makes the fill again from the handle mesh. The
 * factory sets the scale that both meshes share, so a bar made another way has to set bar_scale
 * and handle_mesh itself.
 */
#include "ui/widgets/progress_bar.h"

#include <algorithm>
#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widget_container.h"

namespace zyn::ui {
namespace {

constexpr float kMinFill = 0.01f;
constexpr float kMaxFill = 1.0f;
constexpr int32_t kTrackSlot = 0;
constexpr int32_t kFillSlot = 4;
constexpr float kMeshWidth = 0.642f;  // of "progressbar" and "progressbar_handle"
constexpr float kMeshHeight = 0.02f;

float& component(core::Vec3& v, int32_t axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

ProgressBar::ProgressBar() { float_value = kMinFill; }

void ProgressBar::set_float_value(float value)
{
    // The lower limit keeps the fill from being scaled to zero length: a value of 0 is stored as
    // 0.01.
    float_value = std::clamp(value, kMinFill, kMaxFill);
    bar_dirty = true;
}

void ProgressBar::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    mesh_visible[kTrackSlot] = mesh_visible[kFillSlot] = true;
    if (!meshes[kFillSlot] || bar_dirty) {
        meshes[kFillSlot].reset();
        if (handle_mesh) {
            // Each fill starts from the unscaled handle mesh, so scales do not pile up from one
            // value to the next.
            std::unique_ptr<resources::Mesh> fill = handle_mesh->create_copy();
            core::Vec3 scale = bar_scale;
            // Only the chosen axis shrinks: with a scale of 0.5 along x and a value of 0.5, the
            // fill is drawn at 0.25. An axis outside 0 to 2 is held to the nearest one.
            component(scale, std::clamp(axis, 0, 2)) *= float_value;
            fill->scale_axes(scale, true, float_value);
            fill->set_static_buffer_flag(0, 1);
            fill->set_static_buffer_flag(1, 1);
            meshes[kFillSlot] = std::move(fill);
        }
        bar_dirty = false;
    }
    Widget::render(view, depth, clip_min, clip_max);
}

ProgressBar& create_progress_bar(WidgetContainer& parent, float x, float y, float w, float h)
{
    auto bar = std::make_unique<ProgressBar>();
    bar->set_position(core::Vec2(x, y));
    bar->set_extent(core::Vec2(w, h));
    bar->axis = 0;
    // The ratio of the wanted size to the mesh's own: a width of 0.321 gives 0.5 and a height of
    // 0.04 gives 2.
    bar->bar_scale = core::Vec3(w / kMeshWidth, h / kMeshHeight, 1.0f);
    resources::ResourceManager& resources = resources::resource_manager();
    bar->handle_mesh = resources.get_mesh(core::EngineString("progressbar_handle"));
    // Without the track mesh the bar is still made, with its track slot left unset.
    if (resources::Mesh* track = resources.get_mesh(core::EngineString("progressbar"))) {
        std::unique_ptr<resources::Mesh> copy = track->create_copy();
        copy->scale_axes(bar->bar_scale, false, 1.0f);
        bar->set_mesh(kTrackSlot, std::move(copy));
    }
    return static_cast<ProgressBar&>(parent.add_child(std::move(bar)));
}

}  // namespace zyn::ui
