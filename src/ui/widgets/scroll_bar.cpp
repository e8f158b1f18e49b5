/*
 * Keeps a float value and the handle drawn for it in step: render places the handle from the
 * value, and on_input turns the mouse back into a value, both through the travel the handle leaves
 * free on the track. A press takes the UI manager's focus and starts a drag, which lasts until the
 * release or until another widget takes the focus. Set the axis and the mesh names first, then the
 * extent, then the handle ratio, since each step reads what the earlier ones stored.
 */
#include "ui/widgets/scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {
namespace {

constexpr int32_t kBarRenderOrder = 135;  // above the widgets' default meshes (128)
constexpr float kSameRatio = 1e-6f;
constexpr float kHandleCatchMargin = 0.01f;  // a press this close to the handle catches it
const char* const kStandardMeshNames[ScrollBar::kMeshNameCount] = {
    "slidebar_new_light",  "slidebar_new_mid",  "slidebar_new_dark",
    "scrollbar_new_light", "scrollbar_new_mid", "scrollbar_new_dark",
};

void mark_bar_mesh(resources::Mesh* mesh)
{
    if (!mesh)
        return;
    mesh->render_order_base = kBarRenderOrder;
    mesh->mark_vertices_dirty();
    mesh->mark_faces_dirty();
}

}  // namespace

ScrollBar::ScrollBar() { float_value = 1.0f; }

ScrollBar::~ScrollBar()
{
    // The manager would otherwise keep a pointer to a bar that no longer exists.
    UiManager& ui = ui_manager();
    if (ui.focus == this)
        ui.focus = nullptr;
}

// Only stores the inset and names. They are read when set_extent and set_handle_ratio build, so
// meshes already built keep their look.
void ScrollBar::set_mesh_names(float handle_inset, const core::EngineString names[kMeshNameCount])
{
    inset = handle_inset;
    for (int32_t i = 0; i < kMeshNameCount; ++i)
        mesh_names[i] = names[i];
}

void ScrollBar::set_standard_mesh_names(float handle_inset)
{
    inset = handle_inset;
    for (int32_t i = 0; i < kMeshNameCount; ++i)
        mesh_names[i] = kStandardMeshNames[i];
}

// The handle is not rebuilt here, and set_handle_ratio ignores a ratio it has already applied. A
// caller that changes the length therefore also resets handle_ratio, as ScrollPanel::set_view_size
// does.
void ScrollBar::set_extent(core::Vec2 new_extent)
{
    extent_max = new_extent;
    if (parent)
        parent->on_child_placed(*this);
    meshes[kTrackSlot].reset();
    if (axis == 0) {
        const float built = set_horizontal_frame_mesh(kTrackSlot, mesh_names[0], mesh_names[1], mesh_names[2],
                                                      core::Vec2(), extent_max);
        // The length actually built replaces the one asked for, so that the travel matches what is
        // drawn; without a mesh the requested extent stands.
        if (meshes[kTrackSlot])
            extent_max.x = built;
    } else {
        // A vertical frame takes the three parts in the opposite order to a horizontal one.
        const float built = set_vertical_frame_mesh(kTrackSlot, mesh_names[2], mesh_names[1], mesh_names[0],
                                                    core::Vec2(), extent_max);
        if (meshes[kTrackSlot])
            extent_max.y = built;
    }
    mark_bar_mesh(meshes[kTrackSlot].get());
}

// The mesh is inset by m on both sides, and handle_length counts those margins. With a length of
// 0.5, a thickness of 0.01, an inset of 0.1 and a ratio of 0.4, m is 0.001 and the mesh is asked
// to run from 0.001 to 0.199.
void ScrollBar::set_handle_ratio(float ratio)
{
    if (std::fabs(handle_ratio - ratio) <= kSameRatio)
        return;
    handle_ratio = ratio;
    handle_length = length() * ratio;
    const float m = inset * thickness();
    meshes[kHandleSlot].reset();
    float built = 0.0f;
    if (axis == 0) {
        built = set_horizontal_frame_mesh(kHandleSlot, mesh_names[3], mesh_names[4], mesh_names[5], core::Vec2(m, m),
                                          core::Vec2(handle_length - m, extent_max.y - m));
    } else {
        built = set_vertical_frame_mesh(kHandleSlot, mesh_names[5], mesh_names[4], mesh_names[3], core::Vec2(m, m),
                                        core::Vec2(extent_max.x - m, handle_length - m));
    }
    if (meshes[kHandleSlot])
        handle_length = built + 2.0f * m;
    mark_bar_mesh(meshes[kHandleSlot].get());
}

// Inverse of set_scroll_offset. For a range of 0 to 1, a value of 0.25, a bar 0.5 long and a
// handle of 0.1, the start is 0.25 * 0.4 = 0.1. An empty range gives 0 instead of a division by
// zero.
float ScrollBar::get_scroll_offset() const
{
    const float range = float_max - float_min;
    if (range == 0.0f)
        return 0.0f;
    return (float_value - float_min) / range * (length() - handle_length);
}

// A bar whose handle fills it has no travel: the value stays.
void ScrollBar::set_scroll_offset(float offset)
{
    const float travel = length() - handle_length;
    if (travel <= 0.0f)
        return;
    float_value = std::clamp(offset / travel * (float_max - float_min) + float_min, float_min, float_max);
}

void ScrollBar::set_value_from_handle_start(float along) { set_scroll_offset(along - position_along_axis()); }

float ScrollBar::mouse_along_axis() const
{
    const UiManager& ui = ui_manager();
    return axis == 0 ? ui.adjust_x(ui.mouse_position).x : ui.mouse_position.y;
}

void ScrollBar::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    mesh_visible[kTrackSlot] = mesh_visible[kHandleSlot] = true;
    if (resources::Mesh* handle = meshes[kHandleSlot].get()) {
        const float start = get_scroll_offset();
        if (axis == 0)
            handle->local_frame.origin.x = start;
        else
            handle->local_frame.origin.y = start;
    }
    Widget::render(view, depth, clip_min, clip_max);
}

bool ScrollBar::on_input(uint32_t flags)
{
    bool handled = false;
    const float mouse = mouse_along_axis();
    if (dragging) {
        // The flags are compared whole, so any other input during a drag moves the handle.
        if (flags == kInputLeftRelease) {
            on_focus_lost();
            handled = true;
        } else {
            set_value_from_handle_start(mouse - grab_offset);
            raise_event(kEventActivated);
        }
    } else if (flags == kInputLeftPress) {
        ui_manager().play_click_sound();
        const float start = position_along_axis() + get_scroll_offset();
        // With the handle's start at 0.30 and a length of 0.10, a press between 0.29 and 0.41
        // catches it and keeps the value.
        if (mouse <= start - kHandleCatchMargin || mouse >= start + handle_length + kHandleCatchMargin) {
            grab_offset = 0.0f;
            set_value_from_handle_start(mouse);
            raise_event(kEventActivated);
        }
        // Comes after the jump, so that the grab offset is measured from the handle's new start.
        take_focus();
        handled = true;
    }
    // The base widget is called first, so it sees the input even when the bar has handled it.
    return Widget::on_input(flags) || handled;
}

void ScrollBar::on_focus_lost()
{
    UiManager& ui = ui_manager();
    if (ui.focus == this)
        ui.focus = nullptr;
    dragging = false;
    raise_event(kEventActivated);
}

void ScrollBar::take_focus()
{
    UiManager& ui = ui_manager();
    if (ui.focus == this)
        return;
    // The old holder goes first: its on_focus_lost may clear ui.focus, which would undo the
    // assignment below.
    if (ui.focus)
        ui.focus->on_focus_lost();
    dragging = true;
    ui.focus = this;
    grab_offset = mouse_along_axis() - (position_along_axis() + get_scroll_offset());
}

void ScrollBar::set_alpha(uint32_t alpha)
{
    for (int32_t slot : {kTrackSlot, kHandleSlot}) {
        if (resources::Mesh* slot_mesh = meshes[slot].get())
            slot_mesh->set_alpha(alpha);
    }
    Widget::set_alpha(alpha);
}

}  // namespace zyn::ui
