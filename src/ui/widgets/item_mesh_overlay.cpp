/*
 * Shows a meta mesh as a widget by submitting one of its detail levels to the render view at the
 * widget's position. The widget owns the mesh, and its methods accept a null one. Resizing scales
 * the mesh by the ratio of new to old size and measures it again, so the extent follows the mesh's
 * real bounds. Colour and alpha go to the mesh and to the widget's own colour word.
 */
#include "ui/widgets/item_mesh_overlay.h"

#include <algorithm>
#include <utility>

#include "core/math/position.h"
#include "core/math/vec3.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"

namespace zyn::ui {

namespace {

constexpr float kFarthestCorner = 999999.0f;
constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint32_t kAlphaShift = 24;

}  // namespace

ItemMeshOverlay::ItemMeshOverlay(std::unique_ptr<resources::MetaMesh> mesh) : item_mesh(std::move(mesh))
{
    animate_meshes = false;
}

ItemMeshOverlay::~ItemMeshOverlay() = default;

void ItemMeshOverlay::fit_extent_to_meshes()
{
    if (!item_mesh)
        return;
    item_mesh->compute_bounds();
    const core::BoundingBox& box = item_mesh->bounds;
    // A mesh with no bounds leaves the extent and the earlier measurements as they were.
    if (box.is_empty())
        return;
    // Measured from the widget's origin, not from the box's lower corner: a box from -1 to 2
    // counts as 2.
    const core::Vec2 upper{std::max(0.0f, box.max.x), std::max(0.0f, box.max.y)};
    if (upper.length() > 0.0f)
        set_extent(upper);
    natural_size = upper;
    lower_corner = core::Vec2{std::min(box.min.x, kFarthestCorner), std::min(box.min.y, kFarthestCorner)};
}

void ItemMeshOverlay::set_size(core::Vec2 new_size)
{
    // A zero old component has no ratio to take: that axis stays.
    if (item_mesh) {
        const float sx = size.x != 0.0f ? new_size.x / size.x : 1.0f;
        const float sy = size.y != 0.0f ? new_size.y / size.y : 1.0f;
        item_mesh->scale_axes(core::Vec3{sx, sy, 1.0f});
        fit_extent_to_meshes();
    }
    size = new_size;
}

void ItemMeshOverlay::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    if (is_hidden())
        return;
    // A widget that is not hidden takes up a depth step even when its mesh is not submitted.
    depth += 1.0f;
    if (item_mesh && (view.visibility_mask & item_mesh->visibility_mask()) != 0 && item_mesh->lod_count > 0) {
        // Keeps the level within the list array, whatever current_lod holds.
        const int32_t level = std::clamp(item_mesh->current_lod, 0, resources::kMetaMeshLevels - 1);
        core::Position frame;
        frame.origin = core::Vec4{position.x, position.y, depth_bias + depth, 1.0f};
        resources::submit_meshes_to_view(item_mesh->lod_lists[static_cast<size_t>(level)], view,
                                         frame.transform_to_global(item_mesh->local_frame));
    }
    (void)clip_min;
    (void)clip_max;
}

void ItemMeshOverlay::set_color_rgb(uint32_t rgb)
{
    if (item_mesh)
        item_mesh->set_color_rgb(rgb);
    colour_word = (colour_word & ~kRgbMask) | (rgb & kRgbMask);
}

void ItemMeshOverlay::set_alpha(uint32_t alpha)
{
    if (item_mesh)
        item_mesh->set_alpha(alpha);
    colour_word = (colour_word & kRgbMask) | ((alpha & 0xFFu) << kAlphaShift);
}

}  // namespace zyn::ui
