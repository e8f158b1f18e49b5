#pragma once
// ImageButton: the push and toggle button. It shows its up mesh (slot 4),
// its down mesh (slot 3) while pressed or, as a toggle, while on, and the
// base's highlight mesh (slot 5) while the mouse is over it. A push button
// raises kEventActivated when the left button is released over it after a
// press on it: moving out with the button held cancels the click. A toggle
// flips its int_value (0 off, 1 on) on every press; a radio-style toggle
// cannot be switched off by a click.
//
// MeshButton: the same with meshes the caller supplies (map icons,
// tableaus), which follow its size and colour. MeshOverlay: a presentation's
// plain image (slot 0) that follows its size and colour.

#include <cstdint>

#include "ui/widget.h"

namespace zyn::ui {

// toggle_flags
constexpr uint32_t kToggleButton = 1;
constexpr uint32_t kToggleRadio = 2;  // a click cannot switch it off

class ImageButton : public Widget {
public:
    ImageButton() { mouse_over = false; }

    [[nodiscard]] bool is_highlightable() const override { return true; }
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;
    bool on_input(uint32_t flags) override;
    void hide() override;
    void disable() override;
    [[nodiscard]] int32_t get_kind() const override { return 1; }

    [[nodiscard]] bool is_toggle() const { return (toggle_flags & kToggleButton) != 0; }
    // The up look: a toggle that is off, a push button not held.
    [[nodiscard]] bool shows_up_look() const { return is_toggle() ? int_value == 0 : !pressed; }

    int32_t shows_up = 0;  // 1 while the up mesh shows; recomputed on every render
    bool pressed = false;  // pressed on the button and not yet released over it
    uint32_t toggle_flags = 0;
};

class MeshButton : public ImageButton {
public:
    [[nodiscard]] int32_t get_kind() const override { return 9; }
    void set_size(core::Vec2 new_size) override;
    void set_color_rgb(uint32_t rgb) override;
    void set_alpha(uint32_t alpha) override;
};

class MeshOverlay : public Widget {
public:
    [[nodiscard]] int32_t get_kind() const override { return 4; }
    void set_size(core::Vec2 new_size) override;
    void set_color_rgb(uint32_t rgb) override;
    void set_alpha(uint32_t alpha) override;
};

// The text button (kind 10): an image button whose text is fitted into its
// face. With compact_text the text keeps to 58 % of the width (room for an
// icon beside it).
class TextButton : public ImageButton {
public:
    // The text scale 0.65 x the height, made smaller when the text is wider
    // than the room; the text then sits at the vertical centre.
    core::Vec2 set_text(const core::EngineString& new_text) override;
    [[nodiscard]] int32_t get_kind() const override { return 10; }
    void set_size(core::Vec2 new_size) override;

    int32_t compact_text = 0;
};

}  // namespace zyn::ui
