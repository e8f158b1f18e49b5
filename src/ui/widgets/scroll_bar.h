#pragma once
// ScrollBar: a value widget whose handle (three mesh parts, slot 4) slides
// along a track (three mesh parts, slot 0). Dragging the handle or pressing
// the track sets the float value between float_min and float_max, which the
// owner (a scroll panel, a table, a window) turns into a scroll offset.
// Construction leaves the value at 1.0: a vertical bar starts at the top.
//
// The handle starts along the axis, relative to the bar, at
//   (value - min) / (max - min) * (extent along the axis - handle_length).

#include <cstdint>

#include "core/text/engine_string.h"
#include "ui/widget.h"

namespace zyn::ui {

class ScrollBar : public Widget {
public:
    static constexpr int32_t kKind = 15;
    static constexpr int32_t kTrackSlot = 0;
    static constexpr int32_t kHandleSlot = 4;
    static constexpr int32_t kMeshNameCount = 6;  // track start, middle, end; handle start, middle, end

    ScrollBar();
    // A dragging bar gives up the focus and raises the activation event.
    ~ScrollBar() override;

    // The handle's margin inside the track (of the bar's thickness) and the six names.
    void set_mesh_names(float handle_inset, const core::EngineString names[kMeshNameCount]);
    // The game's own bar: "slidebar_new_light", "_mid", "_dark" for the track
    // and "scrollbar_new_light", "_mid", "_dark" for the handle.
    void set_standard_mesh_names(float handle_inset);
    // The track is built again over the new extent.
    void set_extent(core::Vec2 new_extent) override;
    // The handle is built again at that fraction of the bar's length; a
    // ratio within 1e-6 of the last one changes nothing.
    void set_handle_ratio(float ratio);
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    // A press on the track jumps the handle there; a press on the handle
    // drags it from where it was caught; the release ends the drag.
    bool on_input(uint32_t flags) override;
    void on_focus_lost() override;
    void take_focus() override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }
    void set_alpha(uint32_t alpha) override;

    // The handle's start along the axis, relative to the bar.
    [[nodiscard]] float get_scroll_offset() const;
    // The value that puts the handle's start there, clamped to the range.
    void set_scroll_offset(float offset);

    float inset = 0.0f;  // of the bar's thickness
    core::EngineString mesh_names[kMeshNameCount];
    int32_t axis = 0;            // 0 horizontal (value along x), 1 vertical
    float handle_length = 0.1f;  // along the axis
    float handle_ratio = -1.0f;  // the last ratio applied; -1 so that the first applies
    bool dragging = false;
    float grab_offset = 0.0f;  // mouse minus the handle's start when the drag began

private:
    [[nodiscard]] float length() const { return axis == 0 ? extent_max.x : extent_max.y; }
    [[nodiscard]] float thickness() const { return axis == 0 ? extent_max.y : extent_max.x; }
    // The mouse along the axis, corrected for the screen's aspect on a horizontal bar.
    [[nodiscard]] float mouse_along_axis() const;
    [[nodiscard]] float position_along_axis() const { return axis == 0 ? position.x : position.y; }
    // The value for a handle start at `along` (absolute), clamped.
    void set_value_from_handle_start(float along);
};

}  // namespace zyn::ui
