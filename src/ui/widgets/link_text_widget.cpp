/*
 * Lays a rich text out into a mesh holder, draws that holder and finds the linked span under the
 * mouse. Each layout fills the spans the hit test reads, so a hover change runs from the hit test
 * to the link number and on to a new layout made for that link. Rendering submits only what the
 * last layout left in the holder. A release reads the same spans and leaves its result in the
 * clicked fields.
 */
#include "ui/widgets/link_text_widget.h"

#include <algorithm>

#include "core/math/position.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {
namespace {

constexpr float kTextDepth = 0.3f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

}  // namespace

LinkTextWidget::LinkTextWidget(bool with_background)
    : holder(std::make_unique<resources::MetaMesh>()), background(with_background)
{
}

LinkTextWidget::~LinkTextWidget() = default;

core::Vec2 LinkTextWidget::rebuild_text()
{
    // Cleared even when there is no layout font, so the old text does not stay on screen; the
    // extent returned is then a default one.
    holder->clear();
    core::Vec2 extent;
    if (const UiFont* layout = layout_font()) {
        layout->layout_rich_text(text_offset.y, extent, text, text_scale, *holder, text_offset.x, extent_max.x,
                                 text_flags, kTextDepth, hovered_link, spans, background);
    }
    set_text_color(kWhite);
    return extent;
}

void LinkTextWidget::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    const resources::MetaMesh& meshes_held = *holder;
    // The text is submitted only if the view and the meshes share a visibility bit and there is at
    // least one level. The base render below runs either way.
    if ((view.visibility_mask & meshes_held.visibility_mask()) != 0 && meshes_held.lod_count > 0) {
        const int32_t level = std::clamp(meshes_held.current_lod, 0, resources::kMetaMeshLevels - 1);
        core::Position frame;
        frame.origin = core::Vec4{position.x, position.y, depth_bias + depth, 1.0f};
        resources::submit_meshes_to_view(meshes_held.lod_lists[static_cast<size_t>(level)], view,
                                         frame.transform_to_global(meshes_held.local_frame));
    }
    Widget::render(view, depth, clip_min, clip_max);
}

int32_t LinkTextWidget::span_at_mouse() const
{
    const UiManager& ui = ui_manager();
    const core::Vec2 mouse = ui.adjust_x(ui.mouse_position);
    const int32_t count = spans.paired_count();
    for (int32_t i = 0; i < count; ++i) {
        const SpanPoint& start = spans.starts[static_cast<size_t>(i)];
        const SpanPoint& end = spans.ends[static_cast<size_t>(i)];
        // Start edges count as inside and end edges do not, so of two spans that meet at x 0.1 the
        // mouse at exactly 0.1 is on the second. Where spans overlap, the lowest index wins.
        if (position.x + start.x <= mouse.x && mouse.x < position.x + end.x && position.y + start.y <= mouse.y &&
            mouse.y < position.y + end.y)
            return i;
    }
    return -1;
}

// A click is taken on the release alone: where the press happened does not matter.
bool LinkTextWidget::on_input(uint32_t flags)
{
    if (flags & kInputHoverFlags) {
        const int32_t span = span_at_mouse();
        const int32_t link = span >= 0 ? spans.links[static_cast<size_t>(span)] : -1;
        // Links are compared, not spans: moving between two spans of the same link costs no new
        // layout.
        if (link != hovered_link) {
            hovered_link = link;
            rebuild_text();
        }
    } else if (flags & kInputLeftRelease) {
        const int32_t span = span_at_mouse();
        if (span >= 0) {
            raise_event(kEventActivated);
            ui_manager().play_click_sound();
            clicked_span = span;
            const auto index = static_cast<size_t>(span);
            // The kinds and ids may be shorter than the span list; a span without an entry records
            // -1.
            clicked_kind = index < spans.kinds.size() ? spans.kinds[index] : -1;
            clicked_id = index < spans.ids.size() ? spans.ids[index] : -1;
        }
    }
    return Widget::on_input(flags);
}

}  // namespace zyn::ui
