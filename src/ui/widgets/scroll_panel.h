#pragma once
// ScrollPanel: a container that shows a larger content container through a
// window of its own size. Its children are drawn into a view of its own
// (queued after the UI's view), whose viewport is the panel's rectangle, so
// the content is clipped there; up to two scroll bars (0 horizontal, below
// the panel; 1 vertical, right of it) and the mouse wheel move the content.
// The creator sets the content (a child of the panel whose first child is
// the main content, often a text) and the bars, then calls
// update_scroll_bars or update_content_size before the panel is updated.

#include <cstdint>
#include <memory>

#include "core/math/camera.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class ScrollBar;

class ScrollPanel : public WidgetContainer {
public:
    static constexpr int32_t kKind = 8;

    explicit ScrollPanel(const core::EngineString& panel_name);
    ~ScrollPanel() override;

    // The scroll offset from the bars, then the container's update.
    void update(float dt) override;
    // Into the panel's own view, clipped to the panel.
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    // The content is placed less the scroll offset.
    void on_child_placed(Widget& child) override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }
    [[nodiscard]] core::Vec2 get_alignment_offset() const override { return {}; }
    void set_aligned_position(core::Vec2 point) override;
    // The main content's text scale follows the size.
    void set_size(core::Vec2 new_size) override;
    void set_color_rgb(uint32_t rgb) override;
    void set_alpha(uint32_t alpha) override;

    // Shows a bar where the content is longer than the panel, with the
    // handle at the visible fraction; the content back to (0, 0).
    void update_scroll_bars();
    // The content's extent from its children, the panel's from the view
    // size or the content, the bars placed beside the panel.
    void update_content_size();
    void set_view_size(core::Vec2 visible);
    void set_content_text(const core::EngineString& new_text);
    // Moves the vertical bar by wheel counts.
    void scroll_by_wheel(int32_t amount);
    // The content's extent from its children; short content sits at the top.
    void fit_to_children();

    std::unique_ptr<resources::RenderView> view;  // the view the children are drawn into
    core::Camera camera;                          // orthographic, onto the panel
    ScrollBar* bars[2] = {nullptr, nullptr};      // 0 horizontal, 1 vertical; not owned
    bool bar_active[2] = {false, false};          // the content is longer along that axis
    WidgetContainer* content = nullptr;           // a child of the panel
    core::Vec2 scroll_offset;
    core::Vec2 view_size;  // (0, 0): the size of the content's first child

private:
    [[nodiscard]] Widget* main_content() const;
};

}  // namespace zyn::ui
