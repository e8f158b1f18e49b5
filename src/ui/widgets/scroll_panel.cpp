/*
 * Scrolls a content container behind a fixed rectangle and draws it through an orthographic view
 * laid over that rectangle. update_content_size measures the content, sizes the panel, places the
 * bars and calls update_scroll_bars, which picks the active ones. At each update the active bars'
 * values become scroll_offset, and on_child_placed subtracts it from the content's position. The
 * wheel only changes the vertical bar's value, so the content follows at the next update.
 */
#include "ui/widgets/scroll_panel.h"

#include <algorithm>
#include <cmath>

#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_viewport.h"
#include "ui/widgets/scroll_bar.h"

namespace zyn::ui {
namespace {

constexpr float kScrollPanelUiHeight = 0.75f;
// The inverse of kScrollPanelUiHeight, so a panel 0.75 high covers the whole back buffer.
constexpr float kPixelsPerHeight = 1.3333333f;  // of the back buffer's height per unit of screen height
constexpr float kCameraNear = 0.0f;
constexpr float kCameraFar = 500.0f;
constexpr float kCameraDistance = 400.0f;
constexpr float kTextScalePerSize = 0.02f;
constexpr float kLongerThanNothing = 1e-7f;
constexpr float kBarGap = 0.01f;  // between the panel and its bars
constexpr float kBarThickness = 0.01f;
constexpr float kHandleLengthPerView = 0.31f / 0.642f;
constexpr float kWheelStep = 0.0005f;
constexpr float kTextTopOfScale = 0.63f;  // the first baseline below the top, of the text scale
constexpr float kTextTopGap = 0.001f;

// Drawn in the order queued, as the UI's own views are (ui_submission.cpp).
constexpr uint32_t kPanelViewFlags = resources::kViewQueueLast | resources::kViewKeepBatchOrder;

// Returns a reference, so that update can write a single component of the offset through it.
float& axis_value(core::Vec2& v, int32_t axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

ScrollPanel::ScrollPanel(const core::EngineString& panel_name)
    : WidgetContainer(panel_name), view(std::make_unique<resources::RenderView>())
{
    view->flags = kPanelViewFlags;
}

// The children go first: the bars and the content may read the panel while they go.
// The view goes back to the renderer's pool, which lets it go only after
// the frame the render thread may still be drawing it in.
ScrollPanel::~ScrollPanel()
{
    delete_children();
    // The content was one of the children just deleted.
    content = nullptr;
    if (view)
        resources::resource_manager().release_render_view(view.release());
}

// Null without content or while the content is empty; callers check for both through this one
// result.
Widget* ScrollPanel::main_content() const
{
    return content && !content->children.empty() ? content->children.front().get() : nullptr;
}

// An axis without an active bar stays at the content's low edge. Otherwise the bar's value is used
// directly as a fraction of the travel: with content from 0 to 2.0 in a panel 0.5 high, a value of
// 1 gives an offset of 1.5, which puts the content's top edge at the panel's top, and 0 shows its
// bottom.
void ScrollPanel::update(float dt)
{
    if (content) {
        scroll_offset = content->extent_min;
        for (int32_t i = 0; i < 2; ++i) {
            if (!bars[i] || !bar_active[i])
                continue;
            core::Vec2& low = content->extent_min;
            const float travel = axis_value(content->extent_max, i) - axis_value(low, i) - axis_value(extent_max, i);
            axis_value(scroll_offset, i) = bars[i]->get_float_value() * travel + axis_value(low, i);
        }
        on_child_placed(*content);
    }
    WidgetContainer::update(dt);
}

void ScrollPanel::render(resources::RenderView& parent_view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    (void)parent_view;
    if (is_hidden())
        return;
    const core::Vec2 pixels = back_buffer_pixels();
    const float w = pixels.x, h = pixels.y;
    resources::RenderView& own = *view;
    // The view is kept between frames, so its queues are emptied before the children are drawn
    // into it again.
    own.reset_queues();
    float viewport_x = std::trunc(w * position.x);
    // Screen y grows upwards but the viewport is measured from the top, so the panel's top edge is
    // taken from the full height. A panel at y 0.15 and 0.3 high starts about 0.4 of the way down
    // the back buffer.
    const float viewport_y = std::trunc((kScrollPanelUiHeight - (extent_max.y + position.y)) * kPixelsPerHeight * h);
    const float viewport_w = std::trunc(w * extent_max.x), viewport_h = std::trunc(extent_max.y * kPixelsPerHeight * h);

    camera.perspective = false;
    camera.near = kCameraNear;
    camera.far = kCameraFar;
    camera.left = -0.5f * extent_max.x;
    camera.right = 0.5f * extent_max.x;
    camera.top = 0.5f * extent_max.y;
    camera.bottom = -0.5f * extent_max.y;
    float cx = position.x + 0.5f * extent_max.x;
    const UiManager& ui = ui_manager();
    // The stretch widens the camera's span and moves its centre to match, so the children keep
    // their proportions in the panel's viewport.
    if (ui.is_aspect_adjusted()) {
        const float s = ui.get_horizontal_stretch();
        camera.left *= s;
        camera.right *= s;
        if (ui.scene_view_aspect_fit) {
            // The UI then occupies a centred area of 4:3. On a 1600 by 900 back buffer it is 1200
            // wide with 200 on either side, so x 0.5 lands at 800.
            const float fitted_width = h / kScrollPanelUiHeight;
            viewport_x = std::trunc(fitted_width * position.x + (w - fitted_width) * 0.5f);
            cx = position.x + 0.5f * extent_max.x * s;
        } else {
            // Stretches the centre about the middle of the screen: with s at 1.2, 0.25 becomes
            // 0.2.
            cx = (cx - 0.5f) * s + 0.5f;
        }
    }
    camera.frame = core::Position();
    camera.frame.origin = core::Vec4{cx, position.y + 0.5f * extent_max.y, kCameraDistance, 1.0f};
    camera.update_frustum();
    own.viewport = make_viewport(viewport_x, viewport_y, viewport_w, viewport_h);
    own.camera = camera;
    own.flags = kPanelViewFlags;
    // The depth is the caller's running value, so this step also carries over to what is drawn
    // after the panel.
    depth += 1.0f;
    WidgetContainer::render(own, depth, clip_min, clip_max);
}

void ScrollPanel::on_child_placed(Widget& child)
{
    child.position = position + child.relative_position;
    // The scroll offset applies to the content alone; other children keep their place when it
    // scrolls.
    if (&child == content)
        child.position = child.position - scroll_offset;
    child.on_moved();
}

// No alignment offset: the point is the corner.
void ScrollPanel::set_aligned_position(core::Vec2 point)
{
    set_position(point);
    // The bars are placed from the panel's position, so they have to be placed again after a move.
    update_content_size();
}

void ScrollPanel::set_size(core::Vec2 new_size)
{
    // The scale is applied before update_content_size, which reads the main content's extent.
    if (Widget* first = main_content())
        first->set_text_scale(new_size * kTextScalePerSize);
    size = new_size;
    update_content_size();
}

void ScrollPanel::set_color_rgb(uint32_t rgb)
{
    if (Widget* first = main_content())
        first->set_color_rgb(rgb);
}

void ScrollPanel::set_alpha(uint32_t alpha)
{
    if (Widget* first = main_content())
        first->set_alpha(alpha);
    for (ScrollBar* bar : bars) {
        if (bar)
            bar->set_alpha(alpha);
    }
}

// Needs final extents for the panel and the content. Content 2.0 long in a panel of 0.5 gives a
// handle ratio of 0.25; content that fits leaves the bar hidden and inactive, so update ignores
// its value.
void ScrollPanel::update_scroll_bars()
{
    if (!content)
        return;
    for (int32_t i = 0; i < 2; ++i) {
        ScrollBar* bar = bars[i];
        if (!bar)
            continue;
        bar_active[i] = false;
        bar->hide();
        const float length = axis_value(content->extent_max, i) - axis_value(content->extent_min, i);
        const float visible = axis_value(extent_max, i);
        if (length > visible && length > kLongerThanNothing) {
            bar_active[i] = true;
            bar->show();
            bar->set_handle_ratio(visible / length);
        }
    }
    content->set_position(core::Vec2());
}

void ScrollPanel::update_content_size()
{
    if (!content)
        return;
    if (Widget* first = main_content())
        content->set_extent(first->extent_max);
    // Taken before the other children are counted: without a view size the panel is as large as
    // the main content alone, and whatever reaches beyond that is scrolled to.
    set_extent(view_size.length() > 0.0f ? view_size : content->extent_max);
    core::Vec2 reach = content->extent_max;
    for (size_t i = 1; i < content->children.size(); ++i) {
        const Widget& child = *content->children[i];
        reach.x = std::max(reach.x, child.relative_position.x + child.extent_max.x);
        reach.y = std::max(reach.y, child.relative_position.y + child.extent_max.y);
    }
    content->set_extent(reach);
    if (bars[0])
        bars[0]->set_position(core::Vec2(position.x + kBarGap, position.y - kBarGap));
    if (bars[1])
        bars[1]->set_position(core::Vec2(position.x + extent_max.x + kBarGap, position.y));
    update_scroll_bars();
    // Content lower than the panel sits at its top.
    if (content->extent_max.y < extent_max.y)
        content->set_position(core::Vec2(0.0f, extent_max.y - content->extent_max.y));
    else
        content->set_position(core::Vec2());
}

// Each bar's handle is dropped and its last ratio forgotten, so that the
// next ratio builds the handle for the new length even when it is the same.
void ScrollPanel::set_view_size(core::Vec2 visible)
{
    if (Widget* first = main_content()) {
        first->set_extent(visible);
        first->set_text_scale(first->text_scale);
    }
    view_size = visible;
    const core::Vec2 bar_extents[2] = {core::Vec2(visible.x, kBarThickness), core::Vec2(kBarThickness, visible.y)};
    for (int32_t i = 0; i < 2; ++i) {
        ScrollBar* bar = bars[i];
        if (!bar)
            continue;
        bar->set_extent(bar_extents[i]);
        // A provisional length that holds until a ratio is applied; a view 0.642 long gives 0.31.
        // If the content fits, no ratio is applied and this length stays.
        bar->handle_length = axis_value(visible, i) * kHandleLengthPerView;
        bar->meshes[ScrollBar::kHandleSlot].reset();
        bar->handle_ratio = -1.0f;
    }
    update_content_size();
}

void ScrollPanel::set_content_text(const core::EngineString& new_text)
{
    if (Widget* first = main_content()) {
        first->set_text(new_text);
        if (view_size.length() > 0.0f) {
            first->set_extent(view_size);
            // The text is built twice. The first pass, at the view's size, yields the laid-out
            // size, from which the extent and the first baseline are set; the second builds it
            // with that offset.
            const core::Vec2 laid = first->rebuild_text();
            first->set_extent(laid);
            first->text_offset.y = laid.y - kTextTopOfScale * text_scale.y - kTextTopGap;
            first->rebuild_text();
        }
    }
    update_content_size();
}

// A bar with no range or no travel does not move.
void ScrollPanel::scroll_by_wheel(int32_t amount)
{
    ScrollBar* bar = bars[1];
    if (!bar)
        return;
    const float lo = bar->float_min, hi = bar->float_max, h = bar->handle_length;
    const float length = bar->axis == 0 ? bar->extent_max.x : bar->extent_max.y;
    const float span = length * (length - h);
    if (hi == lo || span == 0.0f)
        return;
    const float fraction = (bar->get_float_value() - lo) / (hi - lo) +
                           static_cast<float>(amount) * kWheelStep * h / span;
    bar->set_float_value(std::clamp(lo + (hi - lo) * fraction, lo, hi));
    bar->raise_event(kEventActivated);
}

// The bars are updated before the content is placed: updating them puts
// the content back at the panel's corner, which would undo the alignment.
void ScrollPanel::fit_to_children()
{
    if (!content)
        return;
    // Unlike update_content_size, this counts the first child's relative position too, and leaves
    // the panel's extent and the bars' positions alone.
    core::Vec2 reach;
    for (const std::unique_ptr<Widget>& child : content->children) {
        reach.x = std::max(reach.x, child->relative_position.x + child->extent_max.x);
        reach.y = std::max(reach.y, child->relative_position.y + child->extent_max.y);
    }
    content->set_extent(reach);
    update_scroll_bars();
    if (extent_max.y > reach.y)
        content->set_position(core::Vec2(0.0f, extent_max.y - reach.y));
}

}  // namespace zyn::ui
