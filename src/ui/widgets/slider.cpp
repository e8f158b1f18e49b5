/*
 * Maps a value to the centre of a handle and a mouse coordinate back to a value, over the track
 * less a margin at each end. A press takes the UI focus through take_focus, later inputs go
 * through value_at with the stored grab offset, and on_focus_lost ends the drag. The handle's mesh
 * is placed only in render, so the value is the one state to change.
 */
#include "ui/widgets/slider.h"

#include <algorithm>

#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_mesh_slots.h"

namespace zyn::ui {
namespace {

constexpr int32_t kTrackSlot = 0;
constexpr int32_t kSliderHandleSlot = 4;
constexpr float kHandleGrabReach = 0.01f;    // a press this far beyond the margin still takes the handle
constexpr float kSliderWidthOfSize = 0.25f;  // the slider's width at size 1

float along(core::Vec2 v, int32_t axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// With an extent of 0.25, a margin of 0.008 and a value halfway along, the centre is 0.008 + 0.5 *
// 0.234 = 0.125. An empty range puts it at the low end.
float Slider::handle_centre() const
{
    const float range = float_max - float_min;
    const float fraction = range != 0.0f ? (float_value - float_min) / range : 0.0f;
    return margin + fraction * (along(extent_max, axis) - 2.0f * margin);
}

// Inverse of handle_centre, once the widget's position and the grab offset are taken off. The
// clamp orders its bounds, so a range with float_min above float_max works and runs backwards.
float Slider::value_at(float mouse, float offset) const
{
    const float travel = along(extent_max, axis) - 2.0f * margin;
    if (travel <= 0.0f)
        return float_min;
    const float fraction = (mouse - offset - along(position, axis) - margin) / travel;
    return std::clamp(fraction * (float_max - float_min) + float_min, std::min(float_min, float_max),
                      std::max(float_min, float_max));
}

float Slider::mouse_along_axis() const
{
    const UiManager& ui = ui_manager();
    return axis == 0 ? ui.adjust_x(ui.mouse_position).x : ui.mouse_position.y;
}

void Slider::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    mesh_visible[kTrackSlot] = mesh_visible[kSliderHandleSlot] = true;
    if (resources::Mesh* handle = meshes[kSliderHandleSlot].get()) {
        core::Vec4& origin = handle->local_frame.origin;
        (axis == 0 ? origin.x : origin.y) = handle_centre();
    }
    Widget::render(view, depth, clip_min, clip_max);
}

void Slider::take_focus()
{
    UiManager& ui = ui_manager();
    if (ui.focus == this)
        return;
    // The old holder is told before the focus is set, because an on_focus_lost like the one below
    // clears ui.focus.
    if (ui.focus)
        ui.focus->on_focus_lost();
    dragging = 1;
    ui.focus = this;
    // Measured after a track press has moved the value. It is about zero there, unless the press
    // was past an end and the value was clamped.
    grab_offset = mouse_along_axis() - (handle_centre() + along(position, axis));
}

void Slider::on_focus_lost()
{
    ui_manager().focus = nullptr;
    dragging = 0;
    raise_event(kEventActivated);
}

bool Slider::on_input(uint32_t flags)
{
    bool handled = false;
    if (dragging != 0) {
        if (flags == kInputLeftRelease) {
            on_focus_lost();
            handled = true;
        } else {
            float_value = value_at(mouse_along_axis(), grab_offset);
            raise_event(kEventActivated);
        }
    } else if (flags == kInputLeftPress) {
        ui_manager().play_click_sound();
        const float mouse = mouse_along_axis();
        const float centre = handle_centre() + along(position, axis);
        // With the default margin the handle is caught within 0.018 of its centre.
        const float reach = margin + kHandleGrabReach;
        if (!(centre - reach < mouse && mouse < centre + reach)) {
            grab_offset = 0.0f;
            float_value = value_at(mouse, 0.0f);
            raise_event(kEventActivated);
        }
        take_focus();
        handled = true;
    }
    // Called on its own line so that the base widget gets the input whether or not the slider
    // handled it.
    const bool base_handled = Widget::on_input(flags);
    return base_handled || handled;
}

void Slider::set_size(core::Vec2 new_size)
{
    // The meshes are rescaled from the old size to the new one, so size is assigned only at the
    // end.
    rescale_slot_meshes(*this, {kTrackSlot, kSliderHandleSlot}, size, new_size);
    fit_extent_to_meshes();
    // The height fitted to the meshes is kept; the width is replaced by one that follows the size
    // alone.
    set_extent(core::Vec2(kSliderWidthOfSize * new_size.x, extent_max.y));
    size = new_size;
}

void Slider::set_alpha(uint32_t alpha)
{
    set_slot_meshes_alpha(*this, {kTrackSlot, kSliderHandleSlot}, alpha);
    Widget::set_alpha(alpha);
}

}  // namespace zyn::ui
