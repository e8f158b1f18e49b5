/*
 * Passes placement, frames, colour and input down a tree of widgets, with each container calling
 * the virtual methods of its children, which may be containers too. A move rewrites the children's
 * absolute positions from the top down, and drawing and hit tests then rely on those positions.
 * Input reaches the children before the container handles it itself, because the container's value
 * step may look at the events the children have just raised. The pressable kinds add their
 * activation event ahead of that path, and the screen root acts on what is left unhandled at its
 * end.
 */
#include "ui/widget_container.h"

#include <algorithm>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {
namespace {

constexpr float kScreenCentreX = 0.5f;
constexpr float kScreenCentreY = 0.375f;

}  // namespace

WidgetContainer::WidgetContainer(const core::EngineString& container_name) : name(container_name) {}

// Children go while this container is still alive, so their parent links hold during their
// destructors. The qualified call runs this class's version, not an override in a derived class.
WidgetContainer::~WidgetContainer() { WidgetContainer::delete_children(); }

void WidgetContainer::delete_children() { children.clear(); }

Widget& WidgetContainer::add_child(std::unique_ptr<Widget> child)
{
    // Taken before the move, which leaves child null. The child must not be null.
    Widget& added = *child;
    children.push_back(std::move(child));
    added.parent = this;
    on_child_placed(added);
    return added;
}

Widget& WidgetContainer::insert_child(std::unique_ptr<Widget> child, int32_t index)
{
    Widget& added = *child;
    // An index out of range goes to the nearer end: with three children, -1 inserts at the front
    // and 10 after the last.
    const auto at = children.begin() + std::clamp<ptrdiff_t>(index, 0, static_cast<ptrdiff_t>(children.size()));
    children.insert(at, std::move(child));
    added.parent = this;
    on_child_placed(added);
    return added;
}

std::unique_ptr<Widget> WidgetContainer::remove_child(Widget* child, bool delete_it)
{
    const auto found = std::find_if(children.begin(), children.end(),
                                    [child](const std::unique_ptr<Widget>& entry) { return entry.get() == child; });
    if (found == children.end())
        return nullptr;
    // Taken out before the erase, so the list no longer holds the widget when its destructor runs.
    // With delete_it the result is null even when the child was found.
    std::unique_ptr<Widget> removed = std::move(*found);
    children.erase(found);
    if (delete_it)
        removed.reset();
    return removed;
}

void WidgetContainer::update(float dt)
{
    Widget::update(dt);
    // Indexing with the size read anew each turn holds up when a child's update adds children,
    // which could invalidate an iterator.
    for (size_t i = 0; i < children.size(); ++i)
        children[i]->update(dt);
}

void WidgetContainer::clear_events()
{
    for (const std::unique_ptr<Widget>& child : children)
        child->clear_events();
}

void WidgetContainer::on_child_placed(Widget& child)
{
    // The absolute position is always derived: a container at x 0.2 puts a child with relative x
    // 0.05 at 0.25. The child's on_moved then carries the change to its own children; for a plain
    // widget it does nothing and the descent ends.
    child.position = position + child.relative_position;
    child.on_moved();
}

void WidgetContainer::on_moved()
{
    for (const std::unique_ptr<Widget>& child : children)
        on_child_placed(*child);
}

core::Vec2 WidgetContainer::rebuild_text()
{
    for (const std::unique_ptr<Widget>& child : children)
        child->rebuild_text();
    // The extent returned is that of the container's own text; the children's are dropped.
    return Widget::rebuild_text();
}

void WidgetContainer::set_color_rgb(uint32_t rgb)
{
    // The whole subtree takes the one colour, so differing colours among the children are lost.
    for (const std::unique_ptr<Widget>& child : children)
        child->set_color_rgb(rgb);
    Widget::set_color_rgb(rgb);
}

void WidgetContainer::set_alpha(uint32_t alpha)
{
    for (const std::unique_ptr<Widget>& child : children)
        child->set_alpha(alpha);
    Widget::set_alpha(alpha);
}

void WidgetContainer::apply_value_step()
{
    // Must run before Widget::apply_value_step, which clears step_events.
    if ((step_mask & step_events) && (step_flags & kStepReportChild) && linked_widget) {
        int32_t selected = -1;
        for (size_t i = 0; i < children.size(); ++i) {
            // The last activated child wins: if children 1 and 2 both hold the event, the linked
            // widget gets 2. With none its value stays as it was, but it still receives the
            // activation.
            if (children[i]->has_event(kEventActivated))
                selected = static_cast<int32_t>(i);
        }
        if (selected >= 0)
            linked_widget->set_int_value(selected);
        linked_widget->on_input(kEventActivated);
    }
    Widget::apply_value_step();
}

// Each child starts from the depth the container's own meshes reached and
// sees the clip narrowed to the container; children wholly outside the clip
// the container received are not drawn, so long lists draw what shows.
void WidgetContainer::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    if (is_hidden())
        return;
    // Shifts the container's own meshes too, since it is added before they are drawn.
    depth += child_depth_offset;
    Widget::render(view, depth, clip_min, clip_max);
    const core::Vec2 own_min = position + extent_min, own_max = position + extent_max;
    const core::Vec2 narrowed_min(std::max(clip_min.x, own_min.x), std::max(clip_min.y, own_min.y));
    const core::Vec2 narrowed_max(std::min(clip_max.x, own_max.x), std::min(clip_max.y, own_max.y));
    const float after_own = depth;
    for (const std::unique_ptr<Widget>& child : children) {
        const core::Vec2 child_min = child->position + child->extent_min,
                         child_max = child->position + child->extent_max;
        // Tested against the clip as received, with touching edges counted as overlap. A child
        // outside the container's rectangle can still pass, and then gets a narrowed clip whose
        // minimum may exceed its maximum.
        const bool overlaps = clip_max.x >= child_min.x && child_max.x >= clip_min.x && clip_max.y >= child_min.y &&
                              child_max.y >= clip_min.y;
        if (!overlaps)
            continue;
        float child_depth = after_own;
        child->render(view, child_depth, narrowed_min, narrowed_max);
        // Siblings share a starting depth and the deepest end is handed back: if the container's
        // meshes end at 12 and two children draw 3 and 1 meshes, they end at 15 and 13, and depth
        // becomes 15.
        depth = std::max(depth, child_depth);
    }
}

bool WidgetContainer::on_input(uint32_t flags)
{
    if (state & (kHiddenState | kDisabledState))
        return false;
    const core::Vec2 mouse = ui_manager().mouse_position;
    bool handled = false;
    if (flags & kInputHoverFlags) {
        for (size_t i = 0; i < children.size(); ++i) {
            Widget& child = *children[i];
            if (child.state & (kHiddenState | kDisabledState))
                continue;
            // Hover input goes to every child that is shown and enabled, so overlapping children
            // can be hovered together. When the mouse leaves the container, each hovered child is
            // left, wherever the point lies.
            if ((flags & kInputMouseLeave) || !contains_point(child, mouse)) {
                if (child.mouse_over) {
                    child.on_input(kInputMouseLeave);
                    child.mouse_over = false;
                }
            } else if (child.mouse_over) {
                child.on_input(kInputMouseMove);
            } else {
                child.on_input(kInputMouseEnter);
                child.mouse_over = true;
            }
        }
    } else {
        // Counts down without the unsigned index going below 0 inside the body: three children are
        // visited as 2, 1, 0. A broadcast skips the hit test but also stops at the first child
        // that handles it.
        for (size_t i = children.size(); i-- > 0 && !handled;) {
            Widget& child = *children[i];
            if (child.state & (kHiddenState | kDisabledState))
                continue;
            if ((flags & kInputBroadcast) || contains_point(child, mouse))
                handled = child.on_input(flags);
        }
    }
    // Runs even when a child handled the input, so the container still raises its events and takes
    // its value step.
    Widget::on_input(flags);
    return handled;
}

bool WidgetContainer::contains_point(const Widget& child, core::Vec2 point) const
{
    const UiManager& ui = ui_manager();
    core::Vec2 p = point;
    if (ui.is_aspect_adjusted()) {
        const core::Vec2 scale = ui.get_aspect_scale();
        // Scales about the screen's centre: with scale.x = 1.25, a mouse x of 0.9 becomes 0.4 *
        // 1.25 + 0.5 = 1.0.
        p = {(p.x - kScreenCentreX) * scale.x + kScreenCentreX, (p.y - kScreenCentreY) * scale.y + kScreenCentreY};
    }
    const core::Vec2 min = child.position + child.extent_min, max = child.position + child.extent_max;
    // With the maximum left out, a point on the shared edge of two adjoining children belongs to
    // just one of them.
    return min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y;
}

int32_t WidgetContainer::load_pending_textures()
{
    if (!resources::resource_manager().ondemand_enabled)
        return 0;
    int32_t loaded = 0;
    for (const std::unique_ptr<Widget>& child : children) {
        for (const std::unique_ptr<resources::Mesh>& slot_mesh : child->meshes) {
            if (slot_mesh)
                loaded += slot_mesh->load_pending_textures();
        }
    }
    return loaded;
}

bool ScreenRoot::on_input(uint32_t flags)
{
    if (WidgetContainer::on_input(flags))
        return true;
    // Reached when no child reported the press as handled. That includes a press on a plain
    // widget, whose on_input returns false.
    if (close_on_outside_click && (flags & kInputLeftPress)) {
        ui_manager().close_top_request = true;
        return true;
    }
    return false;
}

namespace {

// A plain left press (and nothing else) activates; then the kind's own input.
template <class Base>
bool press_then(Base& pressed, uint32_t flags)
{
    // An exact comparison: a left press combined with any other flag doesn't activate.
    const bool plain_press = flags == kInputLeftPress;
    if (plain_press)
        pressed.raise_event(kEventActivated);
    // The activation is raised first so that the value step in here can react to it. The qualified
    // name avoids virtual dispatch, which would lead back into the calling override without end.
    const bool handled = pressed.Base::on_input(flags);
    return plain_press || handled;
}

}  // namespace

bool PressableContainer::on_input(uint32_t flags) { return press_then<WidgetContainer>(*this, flags); }

bool PressableWidget::on_input(uint32_t flags) { return press_then<Widget>(*this, flags); }

}  // namespace zyn::ui
