#pragma once
// Widget: the base of every element of the user interface (the module's
// scripts call them overlays). Every screen is a tree of widgets:
// containers (widget_container.h) hold children, the UI manager holds the
// top-level ones, feeds them input and draws them each frame. The base
// carries what all kinds share: a rectangle in screen space, ten mesh slots,
// a text with its font and colours, six timed animations, a tooltip, an
// integer and a float value, event flags that game windows poll, the hidden
// and disabled state and the parent link. A plain widget is used for
// images and labels.
//
// Screen space: x 0 (left) to 1.0 (right), y 0 (bottom) to 0.75 (top). The
// rectangle is [position + extent_min, position + extent_max].
//
// Mesh slots: 0 the main image and 4 the normal background, drawn by
// default; 5 the highlight background (while the mouse is over a
// highlightable kind, unless slot 3 shows); 6 the text mesh, made on
// demand; 8 drawn at the right end of the text (a text box's caret).
//
// Files: widget.cpp (construction, values, geometry, meshes, frames),
// widget_text.cpp (text and its layout), widget_behaviour.cpp (the
// per-frame update and animations, drawing, input, value steps, tooltips).

#include <cstdint>
#include <memory>

#include "core/math/vec2.h"
#include "core/tasks/timer.h"
#include "core/text/engine_string.h"
#include "ui/ui_flags.h"

namespace zyn::resources {
class Mesh;
class RenderView;
}  // namespace zyn::resources

namespace zyn::ui {
class UiFont;
}

namespace zyn::ui {

class Widget {
public:
    static constexpr int32_t kMeshSlots = 10;
    static constexpr int32_t kTextMeshSlot = 6;
    static constexpr int32_t kCaretMeshSlot = 8;
    static constexpr int32_t kTimerCount = 7;
    static constexpr int32_t kAnimationCount = 6;

    // Animations and their timers (timer = animation + 1; timer 0 the last click).
    enum Animation : int32_t {
        kAnimColor,
        kAnimAlpha,
        kAnimHighlightColor,
        kAnimHighlightAlpha,
        kAnimSize,
        kAnimPosition
    };
    static constexpr int32_t kClickTimer = 0;
    static constexpr uint32_t kHiddenState = zyn::ui::kStateHidden;
    static constexpr uint32_t kDisabledState = zyn::ui::kStateDisabled;

    Widget();
    // Hides its tooltip when it shows, gives up the focus and deletes its meshes.
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    [[nodiscard]] virtual bool is_highlightable() const { return false; }
    // Shows the tooltip after 1 s of hovering.
    virtual void update_tooltip_timer();
    virtual void show_tooltip();
    virtual void set_tooltip(const core::EngineString& text, bool centred);
    virtual void set_password(bool on) { password = on; }
    // The tooltip timer, then each running animation (size, colour, alpha,
    // highlight colour, highlight alpha, position); dt is not used here.
    virtual void update(float dt);
    virtual void fit_extent_to_meshes();
    // Timed linear animations toward a target; a new one replaces the running one.
    virtual void animate_color(float duration, uint32_t rgb);
    virtual void animate_alpha(float duration, uint32_t alpha);
    virtual void animate_highlight_color(float duration, uint32_t rgb);
    virtual void animate_highlight_alpha(float duration, uint32_t alpha);
    virtual void animate_size(float duration, core::Vec2 target);
    virtual void animate_position(float duration, core::Vec2 target);  // an aligned position
    // Queues the visible mesh slots, each one depth step nearer; the base ignores the clip.
    virtual void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max);

    virtual void set_int_value(int32_t value) { int_value = value; }
    [[nodiscard]] virtual int32_t get_int_value() const { return int_value; }
    virtual void set_bool_value(bool value) { set_int_value(value ? 1 : 0); }
    [[nodiscard]] virtual bool get_bool_value() const { return get_int_value() != 0; }
    virtual void set_float_value(float value) { float_value = value; }
    [[nodiscard]] virtual float get_float_value() const { return float_value; }
    [[nodiscard]] virtual bool has_event(uint32_t flags) const { return (events & flags) != 0; }
    virtual void clear_events() { events = 0; }
    // Whether any was raised; clears those.
    virtual bool take_event(uint32_t flags);
    virtual void raise_event(uint32_t flags);
    virtual void set_step_mask(uint32_t flags) { step_mask = flags; }
    virtual void set_step_flags(uint32_t flags) { step_flags = flags; }
    virtual void add_step_flags(uint32_t flags) { step_flags |= flags; }
    virtual void on_child_placed(Widget& child) {}
    virtual void on_moved() {}
    virtual void set_extent(core::Vec2 size);
    virtual void set_extent_min(core::Vec2 corner);
    virtual void set_text_scale(core::Vec2 scale);
    virtual void set_text_offset(core::Vec2 offset);
    virtual void set_text_flags(uint32_t flags);
    virtual void add_text_flags(uint32_t flags);
    // The widget owns every mesh put into a slot.
    virtual void set_mesh_fitted(int32_t slot, std::unique_ptr<resources::Mesh> mesh, core::Vec2 min, core::Vec2 max);
    virtual void set_mesh_fitted_to_widget(int32_t slot, std::unique_ptr<resources::Mesh> mesh);
    // Replaces (and deletes) the slot's mesh; the mesh the slot holds already changes nothing.
    virtual void set_mesh(int32_t slot, std::unique_ptr<resources::Mesh> mesh);
    virtual void set_mesh_tiled(int32_t slot, std::unique_ptr<resources::Mesh> mesh, core::Vec2 from, core::Vec2 to);
    // Frames made of copies of named meshes (missing ones take the default
    // mesh); the first two return the height or width used.
    virtual float set_vertical_frame_mesh(int32_t slot, const core::EngineString& bottom,
                                          const core::EngineString& middle, const core::EngineString& top,
                                          core::Vec2 min, core::Vec2 max);
    virtual float set_horizontal_frame_mesh(int32_t slot, const core::EngineString& left,
                                            const core::EngineString& middle, const core::EngineString& right,
                                            core::Vec2 min, core::Vec2 max);
    virtual void set_border_mesh(int32_t slot, const core::EngineString& horizontal, const core::EngineString& vertical,
                                 core::Vec2 min, core::Vec2 max, float thickness);
    // Tooltip, click timing, events and the value step; true when handled (the base never).
    virtual bool on_input(uint32_t flags);
    virtual void apply_value_step();
    virtual void on_focus_lost();
    virtual void take_focus();
    // Lays the text out again into the text mesh; (text offset x + width, height).
    virtual core::Vec2 rebuild_text();
    virtual void set_text_color(uint32_t argb) { color = argb; }
    virtual void set_highlight_text_color(uint32_t argb) { highlight_color = argb; }
    virtual void set_font(zyn::ui::UiFont* new_font);
    virtual core::Vec2 set_text(const core::EngineString& new_text);
    [[nodiscard]] virtual core::EngineString get_text() const { return text; }
    [[nodiscard]] virtual float get_text_width() const;
    // Lays another text into the text mesh, beside what it holds, without keeping it.
    virtual void layout_text_into_mesh(const core::EngineString& other_text, core::Vec2 offset);
    virtual void hide() { state |= kHiddenState; }
    virtual void show() { state &= ~kHiddenState; }
    virtual void disable() { state |= kDisabledState; }
    virtual void enable() { state &= ~kDisabledState; }
    [[nodiscard]] virtual int32_t get_kind() const { return 0; }
    [[nodiscard]] virtual core::Vec2 get_alignment_offset() const;
    virtual void set_aligned_position(core::Vec2 point);
    virtual void set_position(core::Vec2 point);
    virtual void set_size(core::Vec2 new_size);
    virtual void set_color(uint32_t argb);
    virtual void set_color_rgb(uint32_t rgb);
    virtual void set_alpha(uint32_t alpha);
    virtual void set_highlight_color(uint32_t argb);
    virtual void set_highlight_color_rgb(uint32_t rgb);
    virtual void set_highlight_alpha(uint32_t alpha);

    [[nodiscard]] bool is_hidden() const { return (state & kHiddenState) != 0; }
    [[nodiscard]] bool is_disabled() const { return (state & kDisabledState) != 0; }
    [[nodiscard]] resources::Mesh* mesh(int32_t slot) const;
    // The widget's font, or the UI's main font (null before start-up).
    [[nodiscard]] zyn::ui::UiFont* layout_font() const;

    core::Timer timers[kTimerCount];
    float anim_duration[kAnimationCount] = {-1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f};  // seconds
    core::Vec2 anim_target_position;
    core::Vec2 anim_target_size;
    uint32_t anim_target_color = 0;  // RGB
    uint32_t anim_target_alpha = 0;  // 0..255
    uint32_t anim_target_highlight_color = 0;
    uint32_t anim_target_highlight_alpha = 0;
    core::Vec2 anim_start_position;  // absolute
    core::Vec2 anim_start_size;
    uint32_t anim_start_color = 0;
    uint32_t anim_start_alpha = 0;
    uint32_t anim_start_highlight_color = 0;
    uint32_t anim_start_highlight_alpha = 0;
    bool anim_active[kAnimationCount] = {};
    uint32_t events = 0;       // raised since last cleared; game windows poll them
    uint32_t step_events = 0;  // raised since the last value step
    uint32_t step_mask = 0;    // events that trigger a value step
    uint32_t step_flags = 0;
    core::EngineString tooltip_text;  // empty: no tooltip
    bool tooltip_centred = false;
    int32_t tooltip_state = 0;  // 0 none, 1 hovering, 2 shown
    core::Timer tooltip_timer;
    bool presentation_timed = true;
    bool animate_meshes = true;    // a presentation plays its meshes' vertex animation
    core::Vec2 size{1.0f, 1.0f};   // content scale; 1 is the natural size
    core::Vec2 position;           // absolute
    core::Vec2 relative_position;  // to the parent
    core::Vec2 extent_max;         // width and height from the position
    core::Vec2 extent_min;
    uint32_t state = 0;  // kHiddenState, kDisabledState
    std::unique_ptr<resources::Mesh> meshes[kMeshSlots];
    bool mesh_visible[kMeshSlots] = {true, false, false, false, true, false, false, false, false, false};
    bool mouse_over = false;          // kept by the parent container
    bool dynamic_text = false;        // the text mesh is refilled often
    zyn::ui::UiFont* font = nullptr;  // null: the main UI font
    core::EngineString text;
    core::Vec2 text_offset{0.005f, 0.0f};
    core::Vec2 text_scale{0.024f, 0.024f};
    bool password = false;
    uint32_t text_flags = zyn::ui::kDefaultTextFlags;
    uint32_t color = 0xFF000000;            // ARGB: the text's colour, the tint of the text mesh
    uint32_t highlight_color = 0xFF000000;  // while the mouse is over a highlightable kind
    Widget* parent = nullptr;               // not owned
    Widget* linked_widget = nullptr;        // not owned
    int32_t int_value = 0;
    int32_t int_min = 0;
    int32_t int_max = 1;
    float float_value = 0.0f;
    float float_min = 0.0f;
    float float_max = 1.0f;
    float depth_bias = 0.0f;  // added to the depth of every mesh drawn

protected:
    // Lays the text out; with text flag 0x200 the whole screen first, then
    // the extent the text takes (keeping the width with 0x100), then again.
    // The first layout's extent.
    core::Vec2 fit_extent_to_text();
    // The text mesh, made when missing, emptied for a new layout.
    resources::Mesh& prepare_text_mesh();
    // Its duration, its timer restarted, running.
    void begin_animation(int32_t animation, float duration);
};

}  // namespace zyn::ui
