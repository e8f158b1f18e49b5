#pragma once
// Slider (kind 2): edits float_value within [float_min, float_max] by
// dragging a handle (slot 4) along a track (slot 0). A press on the track
// moves the value there at once; a press on the handle keeps it. While
// dragging the slider holds the UI focus and every input moves the value,
// the handle staying under the same point of the mouse; each change raises
// kEventActivated, and the end of the drag raises it once more.

#include <cstdint>

#include "ui/widget.h"

namespace zyn::ui {

class Slider : public Widget {
public:
    static constexpr float kDefaultMargin = 0.008f;

    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    bool on_input(uint32_t flags) override;
    void on_focus_lost() override;
    void take_focus() override;
    [[nodiscard]] int32_t get_kind() const override { return 2; }
    void set_size(core::Vec2 new_size) override;
    void set_alpha(uint32_t alpha) override;

    // The handle's centre along the axis, relative to the widget.
    [[nodiscard]] float handle_centre() const;
    // The value under a mouse coordinate along the axis, less the grab offset; clamped.
    [[nodiscard]] float value_at(float mouse, float offset) const;
    // The UI manager's mouse along the axis (horizontally corrected for the screen's aspect).
    [[nodiscard]] float mouse_along_axis() const;

    int32_t axis = 0;               // 0 horizontal, 1 vertical
    float margin = kDefaultMargin;  // the handle's centre keeps this far from both ends
    int32_t dragging = 0;
    float grab_offset = 0.0f;  // the mouse less the handle's centre when the drag began
};

}  // namespace zyn::ui
