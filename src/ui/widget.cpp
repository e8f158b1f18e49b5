// The widget base: construction and destruction, events and values,
// geometry, colours, mesh slots and the frames built of named meshes.

#include "ui/widget.h"

#include <algorithm>

#include "core/math/position.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"

namespace zyn::ui {

namespace {

// A size of 50 gives a text scale of 1.
constexpr float kTextScalePerSize = 0.02f;
constexpr uint32_t kNoTint = 0xFFFFFFFF;
// Starting value for a minimum search, meant to lie beyond any real mesh corner so that the first
// mesh replaces it.
constexpr float kUnsetCorner = 999999.0f;

// A copy of the named mesh, or of the default mesh after the lookup's
// warning; null when there is no mesh at all.
std::unique_ptr<resources::Mesh> copy_named_mesh(const core::EngineString& name)
{
    resources::Mesh* mesh = resources::resource_manager().get_mesh(name);
    return mesh ? mesh->create_copy() : nullptr;
}

// Width and height of the bounding box. A box whose minimum x exceeds its maximum holds nothing
// and counts as zero size.
core::Vec2 mesh_size(const resources::Mesh& mesh)
{
    core::Vec3 min, max;
    mesh.get_bounding_box(min, max);
    return min.x <= max.x ? core::Vec2(max.x - min.x, max.y - min.y) : core::Vec2();
}

core::Vec3 point(core::Vec2 p) { return {p.x, p.y, 0.0f}; }

float along(core::Vec2 v, int32_t axis) { return axis == 0 ? v.x : v.y; }

// A frame along one axis (0 x, 1 y) of the rectangle: the first and last
// caps keep their own aspect over the frame's breadth, the middle piece is
// tiled over what they leave. `length` receives the length used.
std::unique_ptr<resources::Mesh> build_frame(const core::EngineString& first_name,
                                             const core::EngineString& middle_name, const core::EngineString& last_name,
                                             core::Vec2 min, core::Vec2 max, int32_t axis, float& length)
{
    std::unique_ptr<resources::Mesh> first = copy_named_mesh(first_name);
    std::unique_ptr<resources::Mesh> middle = copy_named_mesh(middle_name);
    std::unique_ptr<resources::Mesh> last = copy_named_mesh(last_name);
    // A missing piece leaves `length` untouched, so the callers return their initial 0 and keep
    // the slot's old mesh.
    if (!first || !middle || !last)
        return nullptr;
    const int32_t across = 1 - axis;
    // Turns a (length, breadth) pair into x and y for the chosen axis, so the code below serves
    // both directions.
    const auto at = [axis](float length_value, float across_value) {
        return axis == 0 ? core::Vec3(length_value, across_value, 0.0f) : core::Vec3(across_value, length_value, 0.0f);
    };
    const float breadth = along(max, across) - along(min, across);
    const core::Vec2 first_size = mesh_size(*first), last_size = mesh_size(*last);
    // Cap length scaled to the frame's breadth: a cap 2 long and 4 broad in a frame 0.1 broad
    // becomes 2 * 0.1 / 4 = 0.05 long. A cap without breadth gets length 0 instead of a division
    // by zero.
    const float a = along(first_size, across) > 0.0f ? along(first_size, axis) * breadth / along(first_size, across)
                                                     : 0.0f;
    const float b = along(last_size, across) > 0.0f ? along(last_size, axis) * breadth / along(last_size, across)
                                                    : 0.0f;
    const float low = along(min, axis), high = along(max, axis);
    const float side_low = along(min, across), side_high = along(max, across);
    // Room for the middle: a frame from 0 to 1 with two caps of 0.05 leaves 0.9.
    const float m = std::max(0.0f, high - low - a - b);
    first->fit_xy_to_rect(at(low, side_low), at(low + a, side_high));
    // When the caps do not fit, the last one starts where the first ends and the frame runs past
    // the rectangle. For 0 to 0.08 with caps of 0.05 it covers 0.05 to 0.10, and the length
    // reported is 0.10.
    last->fit_xy_to_rect(at(std::max(high - b, low + a), side_low), at(std::max(high, low + a + b), side_high));
    if (m > 0.0f) {
        if (axis == 0)
            middle->rebuild_tiled_horizontal(0.0f, at(low + a, side_low), at(high - b, side_high), false);
        else
            middle->rebuild_tiled_vertical(0.0f, at(low + a, side_low), at(high - b, side_high), false);
        (void)first->append_mesh(*middle, core::Position(), -1, kNoTint, false);
    }
    (void)first->append_mesh(*last, core::Position(), -1, kNoTint, false);
    // After the appends, so that the bounds cover all the pieces.
    first->compute_bounds();
    length = m + a + b;
    return first;
}

}  // namespace

Widget::Widget()
{
    for (core::Timer& timer : timers)
        timer.init(core::kApplicationClock);
    // No double press with a widget's first click.
    timers[kClickTimer].set_elapsed(1.0f);
    tooltip_timer.init(core::kApplicationClock);
}

// The owners make a widget lose the focus and leave its parent first; the
// focus is cleared here as well, so no dangling reference can remain.
Widget::~Widget()
{
    UiManager& ui = ui_manager();
    if (tooltip_state == 2)
        ui.reset_tooltip(nullptr, true);
    if (ui.focus == this)
        ui.focus = nullptr;
}

// Null for an empty slot as well as for a number out of range. The slot keeps ownership, so the
// pointer ends when the slot's mesh is replaced.
resources::Mesh* Widget::mesh(int32_t slot) const
{
    return slot >= 0 && slot < kMeshSlots ? meshes[slot].get() : nullptr;
}

UiFont* Widget::layout_font() const { return font ? font : main_font(); }

// True if at least one of the flags was set; all of them are cleared. With events 0x10010, taking
// kEventActivated returns true and leaves 0x10.
bool Widget::take_event(uint32_t flags)
{
    const bool had = (events & flags) != 0;
    events &= ~flags;
    return had;
}

// Recorded twice: take_event clears the bit in events only, so step_events still shows it after a
// reader has taken it.
void Widget::raise_event(uint32_t flags)
{
    events |= flags;
    step_events |= flags;
}

void Widget::set_tooltip(const core::EngineString& tooltip, bool centred)
{
    tooltip_text = tooltip;
    tooltip_centred = centred;
}

void Widget::on_focus_lost()
{
    UiManager& ui = ui_manager();
    // Another widget may hold the focus by now; its claim must not be cleared.
    if (ui.focus == this)
        ui.focus = nullptr;
}

void Widget::take_focus()
{
    UiManager& ui = ui_manager();
    // The old holder is told while ui.focus still points to it; after the assignment below it
    // could no longer be reached from here. Taking the focus again sends no notice.
    if (ui.focus && ui.focus != this)
        ui.focus->on_focus_lost();
    ui.focus = this;
}

// --- Geometry ------------------------------------------------------------

void Widget::set_extent(core::Vec2 extent)
{
    extent_max = extent;
    if (parent)
        parent->on_child_placed(*this);
}

void Widget::set_extent_min(core::Vec2 corner)
{
    extent_min = corner;
    if (parent)
        parent->on_child_placed(*this);
}

void Widget::fit_extent_to_meshes()
{
    core::Vec2 low(kUnsetCorner, kUnsetCorner), high;
    // Only these slots count towards the extent; a mesh in another slot does not widen it.
    for (int32_t slot : {0, 4, 3, 5}) {
        resources::Mesh* slot_mesh = meshes[slot].get();
        if (!slot_mesh)
            continue;
        slot_mesh->compute_bounds();
        core::Vec3 min, max;
        slot_mesh->get_bounding_box(min, max);
        // An empty box would spoil the minimum and maximum.
        if (min.x > max.x)
            continue;
        low = {std::min(low.x, min.x), std::min(low.y, min.y)};
        high = {std::max(high.x, max.x), std::max(high.y, max.y)};
    }
    // The upper corner starts at the origin, so without a mesh reaching above it in x or y the
    // extent stays as it was.
    if (high.length() > 0.0f) {
        set_extent(high);
        extent_min = low;
    }
}

// Distance from the widget's position to its text anchor. An upper corner of (0.4, 0.1) with
// kTextCentred and kTextVerticalCentre gives (0.2, 0.05); left-aligned text gives x 0.
core::Vec2 Widget::get_alignment_offset() const
{
    core::Vec2 offset;
    if (text_flags & kTextCentred)
        offset.x = extent_max.x * 0.5f;
    else if (text_flags & kTextRight)
        offset.x = extent_max.x;
    if (text_flags & kTextVerticalCentre)
        offset.y = extent_max.y * 0.5f;
    return offset;
}

// Places the anchor, not the corner, at the point: centred text in a widget 0.4 wide, put at x
// 0.5, gives position x 0.3.
void Widget::set_aligned_position(core::Vec2 point) { set_position(point - get_alignment_offset()); }

void Widget::set_position(core::Vec2 point)
{
    // The point is relative to the parent, which is left to place the child. Without a parent it
    // is the absolute position too.
    relative_position = point;
    if (parent)
        parent->on_child_placed(*this);
    else
        position = point;
    // Last, so that the hook finds the new position in place.
    on_moved();
}

void Widget::set_size(core::Vec2 new_size)
{
    set_text_scale(new_size * kTextScalePerSize);
    size = new_size;
    // After both assignments, so the text is rebuilt with the new scale and size.
    rebuild_text();
}

// --- Colours ---------------------------------------------------------------

void Widget::set_color(uint32_t argb)
{
    // Split into two parts: 0x80FF0000 sets colour 0xFF0000 and alpha 0x80.
    set_color_rgb(argb & 0xFFFFFF);
    set_alpha(argb >> 24);
}

// Keeps the alpha; the top byte of the argument is ignored.
void Widget::set_color_rgb(uint32_t rgb) { color = (color & 0xFF000000) | (rgb & 0xFFFFFF); }

// Keeps the colour. Only the low byte of alpha counts, without clamping: 0x100 gives 0, not 0xFF.
void Widget::set_alpha(uint32_t alpha) { color = (color & 0xFFFFFF) | (alpha & 0xFF) << 24; }

void Widget::set_highlight_color(uint32_t argb)
{
    set_highlight_color_rgb(argb & 0xFFFFFF);
    set_highlight_alpha(argb >> 24);
}

void Widget::set_highlight_color_rgb(uint32_t rgb)
{
    highlight_color = (highlight_color & 0xFF000000) | (rgb & 0xFFFFFF);
}

void Widget::set_highlight_alpha(uint32_t alpha)
{
    highlight_color = (highlight_color & 0xFFFFFF) | (alpha & 0xFF) << 24;
}

// --- Mesh slots ---------------------------------------------------------------

void Widget::set_mesh(int32_t slot, std::unique_ptr<resources::Mesh> new_mesh)
{
    // The mesh passed in is destroyed on this return, as the parameter owns it.
    if (slot < 0 || slot >= kMeshSlots)
        return;
    if (new_mesh && new_mesh.get() == meshes[slot].get()) {
        (void)new_mesh.release();  // the slot's own mesh: it stays where it is
        return;
    }
    // Destroys the slot's previous mesh; a null argument just empties the slot.
    meshes[slot] = std::move(new_mesh);
}

void Widget::set_mesh_fitted(int32_t slot, std::unique_ptr<resources::Mesh> new_mesh, core::Vec2 min, core::Vec2 max)
{
    // A null mesh skips the fitting but is still passed on, and so empties the slot.
    if (new_mesh)
        new_mesh->fit_xy_to_rect(point(min), point(max));
    set_mesh(slot, std::move(new_mesh));
}

void Widget::set_mesh_fitted_to_widget(int32_t slot, std::unique_ptr<resources::Mesh> new_mesh)
{
    // Uses the extent as it is now; a later set_extent does not fit the mesh again.
    set_mesh_fitted(slot, std::move(new_mesh), extent_min, extent_max);
}

void Widget::set_mesh_tiled(int32_t slot, std::unique_ptr<resources::Mesh> new_mesh, core::Vec2 from, core::Vec2 to)
{
    if (new_mesh)
        new_mesh->rebuild_tiled_horizontal(0.0f, point(from), point(to), false);
    set_mesh(slot, std::move(new_mesh));
}

// --- Frames -------------------------------------------------------------------

float Widget::set_vertical_frame_mesh(int32_t slot, const core::EngineString& bottom, const core::EngineString& middle,
                                      const core::EngineString& top, core::Vec2 min, core::Vec2 max)
{
    // Stays 0 when a piece is missing; otherwise the length used, which exceeds the rectangle's
    // when the caps do not fit.
    float length = 0.0f;
    if (std::unique_ptr<resources::Mesh> frame = build_frame(bottom, middle, top, min, max, 1, length))
        set_mesh(slot, std::move(frame));
    return length;
}

float Widget::set_horizontal_frame_mesh(int32_t slot, const core::EngineString& left, const core::EngineString& middle,
                                        const core::EngineString& right, core::Vec2 min, core::Vec2 max)
{
    float length = 0.0f;
    if (std::unique_ptr<resources::Mesh> frame = build_frame(left, middle, right, min, max, 0, length))
        set_mesh(slot, std::move(frame));
    return length;
}

void Widget::set_border_mesh(int32_t slot, const core::EngineString& horizontal, const core::EngineString& vertical,
                             core::Vec2 min, core::Vec2 max, float thickness)
{
    const float t = thickness;
    std::unique_ptr<resources::Mesh> bottom_edge = copy_named_mesh(horizontal);
    std::unique_ptr<resources::Mesh> top_edge = copy_named_mesh(horizontal);
    std::unique_ptr<resources::Mesh> left_edge = copy_named_mesh(vertical);
    std::unique_ptr<resources::Mesh> right_edge = copy_named_mesh(vertical);
    // All four edges or none: the slot keeps its old mesh if one is missing.
    if (!bottom_edge || !top_edge || !left_edge || !right_edge)
        return;
    // The edges' rectangles leave out the corner squares of side t. From (0, 0) to (1, 0.5) with t
    // 0.1, the bottom edge spans x 0.1 to 0.9 and the left edge y 0.1 to 0.4. The thickness must
    // stay below half the shorter side, or an edge's start passes its end.
    bottom_edge->rebuild_tiled_horizontal(t, core::Vec3(min.x + t, min.y, 0.0f), core::Vec3(max.x - t, min.y + t, 0.0f),
                                          false);
    top_edge->rebuild_tiled_horizontal(t, core::Vec3(min.x + t, max.y - t, 0.0f), core::Vec3(max.x - t, max.y, 0.0f),
                                       true);
    left_edge->rebuild_tiled_vertical(t, core::Vec3(min.x, min.y + t, 0.0f), core::Vec3(min.x + t, max.y - t, 0.0f),
                                      false);
    right_edge->rebuild_tiled_vertical(t, core::Vec3(max.x - t, min.y + t, 0.0f), core::Vec3(max.x, max.y - t, 0.0f),
                                       true);
    // The bottom edge takes in the other three, since a slot holds a single mesh.
    for (const resources::Mesh* edge : {top_edge.get(), left_edge.get(), right_edge.get()})
        (void)bottom_edge->append_mesh(*edge, core::Position(), -1, kNoTint, false);
    bottom_edge->compute_bounds();
    set_mesh(slot, std::move(bottom_edge));
}

}  // namespace zyn::ui
