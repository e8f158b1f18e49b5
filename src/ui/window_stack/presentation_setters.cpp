// The overlay setters: what module scripts change on an overlay they made,
// by its id (the callers check it). A setter that does not apply to the
// overlay's kind does nothing.

#include <algorithm>
#include <memory>
#include <utility>

#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "ui/widget_container.h"
#include "ui/widget_kinds.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/presentation.h"

namespace zyn::ui {

namespace {

// The mesh slots whose meshes take a frame: the main image, both button looks, the highlight and the text.
constexpr int32_t kFramedSlots[] = {0, kButtonUpSlot, kButtonDownSlot, kButtonHighlightSlot, Widget::kTextMeshSlot};

// An animation keeps the presentation running this long after it ends.
constexpr float kAnimationGrace = 1.0f;

// Scripts may pass bounds in the wrong order, for which std::clamp is undefined. This version
// still gives a definite answer, testing the minimum first: with bounds 10 and 5, a value of 7
// becomes 10 and a value of 12 becomes 5.
float clamp_into(float value, float minimum, float maximum)
{
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}

// A widget resized or moved inside a scroll panel's content: the panel fits its content again.
void refit_enclosing_panel(const Widget& widget)
{
    // The panel is two levels up: the widget's parent is the content container and that
    // container's parent is the panel. A widget nested deeper does not trigger a refit.
    const Widget* container = widget.parent;
    if (!container)
        return;
    // A container without a parent, such as a top-level one, gives a null cast and nothing
    // happens.
    if (auto* panel = dynamic_cast<ScrollPanel*>(container->parent))
        panel->update_content_size();
}

// Whether `inner` is `outer` or lies somewhere inside it.
bool lies_within(const Widget* inner, const Widget& outer)
{
    // Climbs from inner towards the top through the parent links, so the cost is the depth of the
    // tree. A null inner ends the loop at once and counts as not inside.
    for (const Widget* at = inner; at != nullptr; at = at->parent) {
        if (at == &outer)
            return true;
    }
    return false;
}

}  // namespace

// The id must be valid, as the result of get_overlay is used without a test here and in the other
// setters.
void Presentation::set_overlay_text(int32_t id, const core::EngineString& new_text)
{
    Widget* widget = get_overlay(id);
    switch (widget->get_kind()) {
    case kPlainKind:
    case kButtonKind:
    case FocusWidget::kKind:
    case TextBox::kKind:
    case kTextButtonKind:
        widget->set_text(new_text);
        break;
    case ScrollPanel::kKind:
        // A text overlay made with scroll bars is listed as its panel, so the text is passed on to
        // the content. Scripts can then use the same call for both forms of text.
        static_cast<ScrollPanel*>(widget)->set_content_text(new_text);
        break;
    default:
        break;
    }
}

// Drops the top byte, so 0xFF112233 sets 0x112233; opacity has its own setter.
void Presentation::set_overlay_colour(int32_t id, uint32_t rgb) { get_overlay(id)->set_color_rgb(rgb & 0xFFFFFF); }

// Keeps the low eight bits and does not saturate: 255 stays 255, but 256 becomes 0.
void Presentation::set_overlay_alpha(int32_t id, uint32_t alpha) { get_overlay(id)->set_alpha(alpha & 0xFF); }

void Presentation::set_overlay_highlight_colour(int32_t id, uint32_t rgb)
{
    get_overlay(id)->set_highlight_color_rgb(rgb & 0xFFFFFF);
}

void Presentation::set_overlay_highlight_alpha(int32_t id, uint32_t alpha)
{
    get_overlay(id)->set_highlight_alpha(alpha & 0xFF);
}

void Presentation::set_overlay_size(int32_t id, core::Vec2 new_size)
{
    Widget* widget = get_overlay(id);
    widget->set_size(new_size);
    // The refit must follow the resize, since the panel measures its content as it is now.
    refit_enclosing_panel(*widget);
}

void Presentation::set_overlay_position(int32_t id, core::Vec2 anchor)
{
    Widget* widget = get_overlay(id);
    widget->set_aligned_position(anchor);
    refit_enclosing_panel(*widget);
}

// The meaning of the value depends on the kind: a number in a range for sliders and progress bars,
// an item or number for the list and box widgets, and an on or off state for check boxes.
void Presentation::set_overlay_value(int32_t id, int32_t value)
{
    Widget* widget = get_overlay(id);
    switch (widget->get_kind()) {
    case kSliderKind:
    case kProgressBarKind:
        // Held to the widget's own bounds: with a range of 0 to 10, a value of 15 sets 10.0.
        widget->set_float_value(clamp_into(static_cast<float>(value), widget->float_min, widget->float_max));
        break;
    case kComboBoxKind:
    case NumberBox::kKind:
    case ListBox::kKind:
    case kArrowSelectorKind:
        widget->set_int_value(value);  // each of these holds its value to its items or range
        break;
    case kMeshButtonKind:
        // Plain image buttons and check boxes share this kind; only a button with toggling enabled
        // takes a value.
        if (auto* button = static_cast<ImageButton*>(widget); button->is_toggle()) {
            // The stored number and the pressed look are worked out separately: 5 gives 1 and
            // pressed, 0 gives 0 and released, and -3 gives 0 but pressed.
            button->set_int_value(std::clamp(value, 0, 1));
            // Follows the operand: a negative one counts as switched on.
            button->pressed = value != 0;
        }
        break;
    default:
        break;
    }
}

void Presentation::set_overlay_bounds(int32_t id, float minimum, float maximum)
{
    Widget* widget = get_overlay(id);
    const int32_t kind = widget->get_kind();
    if (kind != kSliderKind && kind != kProgressBarKind)
        return;
    // The new bounds are stored before the value, so set_float_value runs against the new range. A
    // slider at 80 whose bounds become 0 to 50 moves to 50, and one at 30 keeps its value.
    widget->float_min = minimum;
    widget->float_max = maximum;
    widget->set_float_value(clamp_into(widget->get_float_value(), minimum, maximum));
}

// Changes the visible window of a scroll panel and not the content behind it. If the panel itself
// sits in another panel's content, the outer one is refitted too.
void Presentation::set_overlay_area_size(int32_t id, core::Vec2 area)
{
    Widget* widget = get_overlay(id);
    if (widget->get_kind() != ScrollPanel::kKind)
        return;
    static_cast<ScrollPanel*>(widget)->set_view_size(area);
    refit_enclosing_panel(*widget);
}

void Presentation::set_overlay_mesh_frame(int32_t id, const core::Position& frame)
{
    Widget* widget = get_overlay(id);
    core::Position turned = frame;
    // Only the rotation part of the frame is wanted, so a script's origin of (3, 2, 0) is reset to
    // zero and the meshes do not shift away from the widget.
    turned.origin = core::Vec4{0.0f, 0.0f, 0.0f, 1.0f};
    // Every filled slot gets the same frame, replacing the one it had and not adding to it; empty
    // slots are skipped. Repeating the call with one frame therefore does not turn the meshes
    // further.
    for (const int32_t slot : kFramedSlots) {
        if (resources::Mesh* mesh = widget->mesh(slot))
            mesh->local_frame = turned;
    }
}

void Presentation::add_overlay_item(int32_t id, const core::EngineString& item)
{
    Widget* widget = get_overlay(id);
    switch (widget->get_kind()) {
    case kComboBoxKind:
        static_cast<ComboBox*>(widget)->add_item(item);
        break;
    case kArrowSelectorKind:
        static_cast<ArrowSelector*>(widget)->add_item(item);
        break;
    case ListBox::kKind:
        static_cast<ListBox*>(widget)->add_item(item);
        break;
    default:
        break;
    }
}

void Presentation::set_overlay_item_text(int32_t id, int32_t item, const core::EngineString& item_text)
{
    // Each list holds the index to its items; with none nothing changes.
    Widget* widget = get_overlay(id);
    switch (widget->get_kind()) {
    case kComboBoxKind:
        static_cast<ComboBox*>(widget)->set_item_text(item, item_text);
        break;
    case kArrowSelectorKind:
        static_cast<ArrowSelector*>(widget)->set_item_text(item, item_text);
        break;
    case ListBox::kKind:
        static_cast<ListBox*>(widget)->set_item_text(item, item_text);
        break;
    default:
        break;
    }
}

core::Vec3 Presentation::get_overlay_position(int32_t id) const
{
    const Widget* widget = get_overlay(id);
    // Widgets have a flat position, so z is filled with 0 to suit scripts that expect three
    // coordinates.
    return core::Vec3{widget->position.x, widget->position.y, 0.0f};
}

void Presentation::set_overlay_visible(int32_t id, bool shown)
{
    Widget* widget = get_overlay(id);
    if (shown)
        widget->show();
    else
        widget->hide();
}

void Presentation::focus_overlay(int32_t id)
{
    Widget* widget = get_overlay(id);
    const int32_t kind = widget->get_kind();
    // Only the widgets that accept typing take the focus; a call on another kind leaves it where
    // it was.
    if (kind == FocusWidget::kKind || kind == TextBox::kKind)
        widget->take_focus();
}

void Presentation::set_overlay_tooltip(int32_t id, const core::EngineString& tip)
{
    Widget* widget = get_overlay(id);
    // Wider than the list in set_overlay_text: mesh overlays and mesh buttons can carry a tooltip
    // although they refuse a text.
    switch (widget->get_kind()) {
    case kPlainKind:
    case kButtonKind:
    case kMeshOverlayKind:
    case FocusWidget::kKind:
    case TextBox::kKind:
    case kMeshButtonKind:
    case kTextButtonKind:
        widget->set_tooltip(tip, false);
        break;
    case ScrollPanel::kKind:
        // The text the panel shows; a panel whose content is empty has nothing to carry it.
        if (const WidgetContainer* content = static_cast<ScrollPanel*>(widget)->content;
            content && !content->children.empty())
            content->children.front()->set_tooltip(tip, false);
        break;
    default:
        break;
    }
}

// Works in three steps: find the destination, take the widget from its present owner, then hand it
// to the new one. The test for a cycle comes before anything is removed, so a refused move leaves
// the tree untouched. The widget object itself is never rebuilt, so plain pointers to it stay good
// across a move.
void Presentation::move_overlay_to_container(int32_t id, int32_t target)
{
    Widget* widget = get_overlay(id);
    WidgetContainer* destination = nullptr;
    // A negative target means the root, and a scroll panel means its content. Any other overlay
    // leaves the destination null, which detaches the widget.
    if (target < 0) {
        destination = root;
    } else if (Widget* holder = get_overlay(target); holder->get_kind() == ScrollPanel::kKind) {
        destination = static_cast<ScrollPanel*>(holder)->content;
    }
    // A panel moved into its own content would hold itself: it stays where it is.
    if (destination && lies_within(destination, *widget))
        return;

    std::unique_ptr<Widget> taken;
    // A detached widget has a null parent, so the cast fails and the search below looks for it
    // among the parked ones.
    if (auto* container = dynamic_cast<WidgetContainer*>(widget->parent)) {
        taken = container->remove_child(widget, false);
    } else {
        auto parked = std::find_if(detached_overlays.begin(), detached_overlays.end(),
                                   [widget](const std::unique_ptr<Widget>& held) { return held.get() == widget; });
        // In neither place, so there is no owner to take it from and the widget stays as it is.
        if (parked == detached_overlays.end())
            return;
        // Ownership is moved out before the entry is erased; erasing first would destroy the
        // widget.
        taken = std::move(*parked);
        detached_overlays.erase(parked);
    }
    if (!taken)
        return;
    if (destination) {
        destination->add_child(std::move(taken));
    } else {
        // Outside every container: not drawn, and kept until the presentation stops.
        taken->parent = nullptr;
        // The null parent set above is what lets a later call find the widget in this list and
        // bring it back.
        detached_overlays.push_back(std::move(taken));
    }
}

// The duration can only grow. At 2 seconds elapsed, a 3 second animation needs 2 + 3 + 1 = 6: a
// duration of 5 becomes 6 and one of 10 is kept.
void Presentation::extend_duration_for_animation(float seconds)
{
    duration = std::max(duration, elapsed_seconds() + seconds + kAnimationGrace);
}

// Like the other animate methods, starts the change on the widget and then stretches the
// presentation to outlast it. The target is masked as in set_overlay_colour, so the top byte is
// ignored.
void Presentation::animate_overlay_colour(int32_t id, float seconds, uint32_t rgb)
{
    get_overlay(id)->animate_color(seconds, rgb & 0xFFFFFF);
    extend_duration_for_animation(seconds);
}

// The target alpha wraps to its low byte: 300 becomes 44.
void Presentation::animate_overlay_alpha(int32_t id, float seconds, uint32_t alpha)
{
    get_overlay(id)->animate_alpha(seconds, alpha & 0xFF);
    extend_duration_for_animation(seconds);
}

void Presentation::animate_overlay_highlight_colour(int32_t id, float seconds, uint32_t rgb)
{
    get_overlay(id)->animate_highlight_color(seconds, rgb & 0xFFFFFF);
    extend_duration_for_animation(seconds);
}

void Presentation::animate_overlay_highlight_alpha(int32_t id, float seconds, uint32_t alpha)
{
    get_overlay(id)->animate_highlight_alpha(seconds, alpha & 0xFF);
    extend_duration_for_animation(seconds);
}

// Overlapping animations need no bookkeeping, because the duration ends up covering the one that
// finishes last.
void Presentation::animate_overlay_size(int32_t id, float seconds, core::Vec2 target_size)
{
    get_overlay(id)->animate_size(seconds, target_size);
    extend_duration_for_animation(seconds);
}

void Presentation::animate_overlay_position(int32_t id, float seconds, core::Vec2 anchor)
{
    get_overlay(id)->animate_position(seconds, anchor);
    extend_duration_for_animation(seconds);
}

}  // namespace zyn::ui
