#pragma once
// LinkTextWidget: a rich text whose links (troops, factions, parties,
// quests, info pages) turn red under the mouse and can be clicked. It lays
// its text out again whenever the hovered link changes; a left release over
// a span raises kEventActivated and records the span, whose kind and id the
// owning window (notes, game log) reads.

#include <cstdint>
#include <memory>

#include "ui/text/ui_font.h"
#include "ui/widget.h"

namespace zyn::resources {
class MetaMesh;
}

namespace zyn::ui {

class LinkTextWidget : public Widget {
public:
    // With `background`, colour tags apply and the text gets a background copy.
    explicit LinkTextWidget(bool with_background);
    ~LinkTextWidget() override;

    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    bool on_input(uint32_t flags) override;
    core::Vec2 rebuild_text() override;

    // The span under the mouse (x through the aspect correction); -1 for none.
    [[nodiscard]] int32_t span_at_mouse() const;

    LinkSpans spans;  // relative to the widget's position
    int32_t hovered_link = -1;
    int32_t clicked_span = -1;
    // The kind and id of the link clicked last, kept whatever the text's
    // next layout does to its spans; -1 before any click.
    int32_t clicked_kind = -1;
    int32_t clicked_id = -1;
    std::unique_ptr<resources::MetaMesh> holder;
    bool background = false;
};

}  // namespace zyn::ui
