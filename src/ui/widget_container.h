#pragma once
// WidgetContainer: the widget that holds others. It owns its children,
// places them relative to its own position, draws them after its own meshes
// (clipped to its rectangle), hands mouse input to the child under the
// mouse (the last child first) and keeps the children's hover state. Its
// name is the prefix of its children's layout keys.
//
// ScreenRoot: the top-level container a game window builds its screen in;
// with close_on_outside_click (popups) a left press no child takes closes
// the topmost top-level widget. PressableContainer and PressableWidget
// raise the activation event on a plain left press (inventory slots).

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/widget.h"

namespace zyn::ui {

class WidgetContainer : public Widget {
public:
    explicit WidgetContainer(const core::EngineString& container_name);
    ~WidgetContainer() override;  // deletes the children first

    void update(float dt) override;
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    void clear_events() override;
    void on_child_placed(Widget& child) override;
    void on_moved() override;
    bool on_input(uint32_t flags) override;
    void apply_value_step() override;
    core::Vec2 rebuild_text() override;
    void set_color_rgb(uint32_t rgb) override;
    void set_alpha(uint32_t alpha) override;

    virtual void delete_children();
    // The container owns the child from here on; returns it.
    virtual Widget& add_child(std::unique_ptr<Widget> child);
    virtual Widget& insert_child(std::unique_ptr<Widget> child, int32_t index);
    // Removes the first entry that is the widget: deleted, or handed back
    // (its parent link still names this container). Null when it is not a child.
    virtual std::unique_ptr<Widget> remove_child(Widget* child, bool delete_it);
    // Whether the point, corrected for the screen's aspect, lies in the
    // child's rectangle (minimum inclusive, maximum exclusive).
    [[nodiscard]] virtual bool contains_point(const Widget& child, core::Vec2 point) const;

    // With on-demand textures: asks the direct children's meshes for their
    // pending textures; the number asked for (0 with the feature off).
    int32_t load_pending_textures();

    core::EngineString name;
    std::vector<std::unique_ptr<Widget>> children;  // drawn first to last; the last takes input first
    float child_depth_offset = 0.0f;
};

class ScreenRoot : public WidgetContainer {
public:
    explicit ScreenRoot(const core::EngineString& root_name) : WidgetContainer(root_name) {}
    bool on_input(uint32_t flags) override;

    bool close_on_outside_click = false;
};

class PressableContainer : public WidgetContainer {
public:
    explicit PressableContainer(const core::EngineString& container_name) : WidgetContainer(container_name) {}
    bool on_input(uint32_t flags) override;
};

class PressableWidget : public Widget {
public:
    bool on_input(uint32_t flags) override;
};

}  // namespace zyn::ui
