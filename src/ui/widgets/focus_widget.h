#pragma once
// FocusWidget: the widget kind that can hold the keyboard focus. A click
// takes the focus from whatever held it; while it holds it, the UI manager
// hands it typed characters and the input method's committed text, which it
// appends to its text (or, in numeric mode, to a non-negative integer). It
// gives the focus up on Enter, on Escape (which keeps the text, as Enter
// does) and on a click elsewhere on the screen, raising the activation
// event each time it does: windows poll that event to learn of an edit.
// Its down mesh (slot 3) shows while it holds the focus, its up mesh
// (slot 4) otherwise, so it also serves as a toggle-like button.
//
// TextBox: the single-line text input on it, with a three-part frame and a
// blinking caret (mesh slots 1 left cap, 2 right cap, 0 middle, 8 caret).

#include <cstdint>

#include "core/tasks/timer.h"
#include "ui/widget.h"
#include "ui/widget_layout.h"

namespace zyn::ui {

class FocusWidget : public Widget {
public:
    static constexpr int32_t kKind = 6;
    static constexpr int32_t kDefaultMaxLength = 28;

    FocusWidget();
    // A focused widget gives the focus up as it goes.
    ~FocusWidget() override;

    [[nodiscard]] bool is_highlightable() const override { return true; }
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    // Numeric mode only: clamped to [int_min, int_max - 1], shown as decimal;
    // an empty range shows nothing and holds -1.
    void set_int_value(int32_t value) override;
    bool on_input(uint32_t flags) override;
    void on_focus_lost() override;
    void take_focus() override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }
    void set_size(core::Vec2 new_size) override;
    void set_alpha(uint32_t alpha) override;

    bool shows_up = false;    // the up mesh shows: it does not hold the focus (each render)
    core::Timer caret_timer;  // restarted when it takes the focus
    bool hovered = false;
    bool focused = false;
    bool clear_on_focus = false;             // the text is a hint that a click empties, once
    int32_t max_length = kDefaultMaxLength;  // UTF-8 characters typing may reach
    bool numeric = false;                    // edits a non-negative integer

protected:
    // Gives the focus up and clears the text input; raises the activation.
    void release_focus();

private:
    void type_character(int32_t character);
    void append_composition();
    void erase_last_character();
    void commit(bool by_press);
};

class TextBox : public FocusWidget, public LayoutSizedWidget {
public:
    static constexpr int32_t kKind = 7;
    static constexpr int32_t kLeftCapSlot = 1;
    static constexpr int32_t kRightCapSlot = 2;
    static constexpr int32_t kMiddleSlot = 0;

    // The caret blinks, half a second on and half off, while focused.
    void update(float dt) override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }
    void set_size(core::Vec2 new_size) override;
    void set_alpha(uint32_t alpha) override;
    void set_layout_width(float width) override { set_width(width); }

    // The frame laid out for that width (its meshes made when missing); the
    // text wraps a little inside it.
    void set_width(float width);
};

}  // namespace zyn::ui
