#pragma once
// ItemMeshOverlay (kind 16): a presentation's picture of an item kind. It
// owns the item's picture mesh and follows the widget: its extent is the
// part of the mesh's bounds above the origin, a new size scales the mesh,
// and its colour and alpha tint it. It plays no vertex animation.

#include <cstdint>
#include <memory>

#include "core/math/vec2.h"
#include "ui/widget.h"

namespace zyn::resources {
class MetaMesh;
}

namespace zyn::ui {

class ItemMeshOverlay : public Widget {
public:
    static constexpr int32_t kKind = 16;

    explicit ItemMeshOverlay(std::unique_ptr<resources::MetaMesh> mesh);
    ~ItemMeshOverlay() override;

    // The extent from the mesh's bounds (when it has any), and the lower corner.
    void fit_extent_to_meshes() override;
    // Scales the mesh by the ratio of the new size to the old, then fits again.
    void set_size(core::Vec2 new_size) override;
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    void set_color_rgb(uint32_t rgb) override;
    void set_alpha(uint32_t alpha) override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }

    std::unique_ptr<resources::MetaMesh> item_mesh;  // null: nothing to draw
    core::Vec2 natural_size;
    core::Vec2 lower_corner;
    uint32_t colour_word = 0xFFFFFFFF;  // RGB low, alpha in the top byte
};

}  // namespace zyn::ui
