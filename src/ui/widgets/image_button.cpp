// The image button's looks and clicks, the mesh button's and mesh
// overlay's size and colour, and the text button's fitted text.

#include "ui/widgets/image_button.h"

#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"
#include "ui/widget_mesh_slots.h"

namespace zyn::ui {
namespace {

constexpr float kFaceTextOfHeight = 0.65f;  // the text button's text scale, of its height
constexpr float kTextLiftOfScale = 0.3f;    // the text's baseline sits this far below the centre
constexpr float kCompactRoomOfWidth = 0.58f;
constexpr float kFaceMarginRatio = 0.085f / 0.072f;  // the button meshes' border, of their height

}  // namespace

// --- ImageButton -----------------------------------------------------------------

void ImageButton::render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max)
{
    const bool up = shows_up_look();
    shows_up = up ? 1 : 0;
    // The base shows the highlight by its own rule while hovering.
    mesh_visible[kButtonHighlightSlot] = false;
    mesh_visible[kButtonUpSlot] = up;
    mesh_visible[kButtonDownSlot] = !up;
    Widget::render(view, depth, clip_min, clip_max);
}

bool ImageButton::on_input(uint32_t flags)
{
    bool handled = false;
    if (is_toggle()) {
        if (flags & kInputLeftPress) {
            handled = true;
            // A radio-style button that is on takes the press and stays on.
            if (!((toggle_flags & kToggleRadio) && int_value != 0)) {
                ui_manager().play_click_sound();
                pressed = !pressed;
                raise_event(kEventActivated);
                int_value = int_value != 0 ? 0 : 1;
            }
        }
    } else if (flags & kInputMouseLeave) {
        pressed = false;  // a click that left the button is cancelled
    } else if (flags & kInputLeftPress) {
        ui_manager().play_click_sound();
        pressed = true;
        handled = true;
    } else if ((flags & kInputLeftRelease) && pressed) {
        raise_event(kEventActivated);
        pressed = false;
        handled = true;
    }
    const bool base_handled = Widget::on_input(flags);
    return base_handled || handled;
}

void ImageButton::hide()
{
    Widget::hide();
    mouse_over = false;
}

void ImageButton::disable()
{
    Widget::disable();
    mouse_over = false;
}

// --- MeshButton and MeshOverlay ---------------------------------------------------------

void MeshButton::set_size(core::Vec2 new_size)
{
    rescale_slot_meshes(*this, {kButtonUpSlot, kButtonDownSlot}, size, new_size);
    fit_extent_to_meshes();
    size = new_size;
}

void MeshButton::set_color_rgb(uint32_t rgb)
{
    set_slot_meshes_rgb(*this, {kButtonUpSlot, kButtonDownSlot}, rgb);
    Widget::set_color_rgb(rgb);
}

void MeshButton::set_alpha(uint32_t alpha)
{
    set_slot_meshes_alpha(*this, {kButtonUpSlot, kButtonDownSlot}, alpha);
    Widget::set_alpha(alpha);
}

void MeshOverlay::set_size(core::Vec2 new_size)
{
    rescale_slot_meshes(*this, {0}, size, new_size);
    fit_extent_to_meshes();
    size = new_size;
}

void MeshOverlay::set_color_rgb(uint32_t rgb)
{
    set_slot_meshes_rgb(*this, {0}, rgb);
    Widget::set_color_rgb(rgb);
}

void MeshOverlay::set_alpha(uint32_t alpha)
{
    set_slot_meshes_alpha(*this, {0}, alpha);
    Widget::set_alpha(alpha);
}

// --- TextButton ---------------------------------------------------------------------------

core::Vec2 TextButton::set_text(const core::EngineString& new_text)
{
    text = new_text;
    float s = kFaceTextOfHeight * extent_max.y;
    const UiFont* text_font = layout_font();
    const float width = text_font ? text_font->text_width(new_text, core::Vec2(s, s)) : 0.0f;
    const float room = compact_text != 0 ? kCompactRoomOfWidth * extent_max.x
                                         : extent_max.x - extent_max.y * kFaceMarginRatio;
    if (width > room && width > 0.0f)
        s = room / width * s;
    set_text_scale(core::Vec2(s, s));
    set_text_offset(core::Vec2(0.0f, 0.5f * extent_max.y - kTextLiftOfScale * s));
    return Widget::set_text(new_text);
}

void TextButton::set_size(core::Vec2 new_size)
{
    rescale_slot_meshes(*this, {kButtonUpSlot, kButtonDownSlot}, size, new_size);
    set_extent(new_size);
    const core::EngineString own = text;
    set_text(own);
    size = new_size;
}

}  // namespace zyn::ui
