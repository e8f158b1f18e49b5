#pragma once
// ProgressOverlay (kind 3): a slider whose value is also shown as a bar (slot
// 3) stretched along its axis from the track's start, as module
// presentations use it. The bar is a scaled copy of bar_mesh, made again
// when the value, the size or the alpha changed.

#include <cstdint>

#include "core/math/vec3.h"
#include "ui/widgets/slider.h"

namespace zyn::ui {

class ProgressOverlay : public Slider {
public:
    ProgressOverlay();

    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    [[nodiscard]] int32_t get_kind() const override { return 3; }
    void set_size(core::Vec2 new_size) override;
    void set_alpha(uint32_t alpha) override;

    // The bar's length along the axis, as a fraction of its full length.
    [[nodiscard]] float bar_fraction() const;

    resources::Mesh* bar_mesh = nullptr;  // a resource mesh, not owned
    bool bar_dirty = true;
    float bar_value = 1.0f;                  // the value the bar was made for
    core::Vec3 bar_scale{1.0f, 1.0f, 1.0f};  // at the full value
    int32_t bar_alpha = 255;

private:
    void rebuild_bar();
};

}  // namespace zyn::ui
