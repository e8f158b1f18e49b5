#pragma once
// ProgressBar: a bar whose filled part (a copy of the handle mesh in slot 4)
// is stretched along one axis by the float value, the fill fraction
// 0.01..1; slot 0 holds the bar's track.

#include <cstdint>

#include "core/math/vec3.h"
#include "ui/widget.h"

namespace zyn::ui {

class WidgetContainer;

class ProgressBar : public Widget {
public:
    ProgressBar();

    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    // Clamped to [0.01, 1]; the filled part is made again before it is drawn next.
    void set_float_value(float value) override;

    int32_t axis = 0;                        // 0 x, 1 y, 2 z
    resources::Mesh* handle_mesh = nullptr;  // the resource mesh the filled part is copied from
    bool bar_dirty = true;
    core::Vec3 bar_scale{1.0f, 1.0f, 1.0f};
};

// A bar at (x, y) of extent (w, h) in the parent: the track "progressbar"
// and the fill "progressbar_handle", both made for 0.642 by 0.02.
ProgressBar& create_progress_bar(WidgetContainer& parent, float x, float y, float w, float h);

}  // namespace zyn::ui
