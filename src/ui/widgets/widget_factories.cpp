// The factories of labels, images and buttons (widget_factories.h).

#include "ui/widgets/widget_factories.h"

#include <cstring>
#include <memory>

#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "scene/rendering/tableau_rendering.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"

namespace zyn::ui {
namespace {

constexpr uint32_t kButtonHighlightTextColor = 0xFF007700;
constexpr uint32_t kOrderButtonTextFlags = 0x4;
constexpr uint32_t kWidgetFactoriesWhite = 0xFFFFFFFF;
constexpr float kPlainTextOfHeight = 0.7f;
// The scale a two-state button's text starts from; create_two_state_button lowers it for long
// texts.
constexpr float kTwoStateTextOfHeight = 0.65f;
constexpr float kEstimatedGlyphWidth = 0.39f;  // of the text scale, for every character
constexpr float kTwoStateTextLift = 0.3f;      // of the text scale, below the centre
// Measured at the mesh's own size, so it is multiplied by h / mesh_height before it is taken off
// the button's width.
constexpr float kStandardMargin = 0.085f;
// The height the short, medium and longer button meshes are taken to have. Dividing h by it gives
// their scale.
constexpr float kStandardMeshHeight = 0.072f;
constexpr float kSmallArrowLift = 0.7f;  // of s, pointing up
// Together with the lift, 0.7 + 0.6, a pair of small arrows spans 1.3 s, with 0.1 s left between
// them.
constexpr float kSmallArrowSide = 0.6f;
constexpr float kButton1TextLift = 0.25f;
constexpr float kButton1TextOfSize = 0.6f;
// The text buttons' meshes and faces per unit of text scale.
constexpr float kTextButtonMeshScale = 23.148148f;
// Divided by the height 1.6666666 this is 3.7, the aspect create_medium_button uses for the same
// meshes; the longer width gives 9.7 in the same way.
constexpr float kMediumTextButtonWidth = 6.1666665f;
constexpr float kLongerTextButtonWidth = 16.166666f;
// The mesh scale times the standard mesh height, 23.148148 x 0.072, so face and mesh agree. Change
// one and the others have to follow.
constexpr float kTextButtonHeight = 1.6666666f;
constexpr float kOrderTextOffsetX = 0.3f;
constexpr float kOrderTextOffsetY = 0.5f;
constexpr float kOrderMeshScale = 35.0f;
constexpr float kOrderWidth = 13.4f;
constexpr float kOrderHeight = 1.4f;
// The party button per unit of text scale / 0.02: its meshes' rectangle,
// then the smaller face that takes clicks, and its text offset.
constexpr float kPartyScaleUnit = 0.02f;
const core::Vec2 kPartyMeshExtent{0.29f, 0.0435f};
// Nine tenths of the mesh rectangle on both axes.
const core::Vec2 kPartyFaceExtent{0.261f, 0.03915f};
const core::Vec2 kPartyTextOffset{0.027f, 0.018f};

const core::Vec2 kNoPosition{-1.0f, -1.0f};

// Holds when both coordinates are exactly -1. The factories with a layout route also require their
// sizes to be 0 before they turn to the layout.
bool has_no_geometry(float x, float y) { return x == kNoPosition.x && y == kNoPosition.y; }

// The parent takes ownership and the widget comes back under its concrete type, which relies on
// add_child returning the widget it was given. The reference stays usable after the local pointer
// has been emptied, as the arrow buttons need.
template <class Kind>
Kind& add_to_parent(WidgetContainer& parent, std::unique_ptr<Kind> widget)
{
    return static_cast<Kind&>(parent.add_child(std::move(widget)));
}

// Returns null when there is no mesh to copy, and the callers hand that to set_mesh unchanged.
std::unique_ptr<resources::Mesh> uniformly_scaled_copy(const char* name, float k)
{
    std::unique_ptr<resources::Mesh> copy = copy_ui_mesh(core::EngineString(name));
    if (copy)
        copy->scale(k);
    return copy;
}

// Fits the three looks to the button's current rectangle, so the extent has to be set before the
// call.
void fit_button_meshes(Widget& button, const char* up, const char* down, const char* highlight)
{
    button.set_mesh_fitted_to_widget(kButtonUpSlot, copy_ui_mesh(core::EngineString(up)));
    button.set_mesh_fitted_to_widget(kButtonDownSlot, copy_ui_mesh(core::EngineString(down)));
    button.set_mesh_fitted_to_widget(kButtonHighlightSlot, copy_ui_mesh(core::EngineString(highlight)));
}

// Both text buttons: the layout or the explicit geometry, then the meshes
// and the face from the text scale.
TextButton& create_text_button(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                               float x, float y, float t, const char* up, const char* down, float width)
{
    auto button = std::make_unique<TextButton>();
    // Set ahead of the branch, so it applies with the layout too unless the layout itself replaces
    // it.
    button->set_highlight_text_color(kButtonHighlightTextColor);
    if (has_no_geometry(x, y) && t == 0.0f) {
        apply_widget_layout(*button, layout_prefix(parent, name));
    } else {
        button->set_position(core::Vec2(x, y));
        button->set_text_flags(kTextCentred);
        button->set_text_scale(core::Vec2(t, t));
    }
    // Read from the widget because t is 0 on the layout branch. A medium button at 0.03 gets
    // meshes scaled by about 0.694 and a face of 0.185 by 0.05.
    const float k = button->text_scale.x;
    // Just the up and down slots are filled; no highlight mesh is set, and the highlight shows in
    // the text colour.
    button->set_mesh(kButtonUpSlot, uniformly_scaled_copy(up, k * kTextButtonMeshScale));
    button->set_mesh(kButtonDownSlot, uniformly_scaled_copy(down, k * kTextButtonMeshScale));
    button->set_extent(core::Vec2(k * width, k * kTextButtonHeight));
    button->set_text(text_by_key(text));
    return add_to_parent(parent, std::move(button));
}

// A plain widget showing the mesh in slot 0: fitted onto its rectangle,
// or at the mesh's own size when the rectangle is empty on either axis.
Widget& create_picture(WidgetContainer& parent, const core::EngineString& name, std::unique_ptr<resources::Mesh> mesh,
                       float x, float y, float w, float h)
{
    // The widget is made without its name, which serves here to find the layout entry.
    auto widget = std::make_unique<Widget>();
    if (has_no_geometry(x, y) && w == 0.0f && h == 0.0f) {
        apply_widget_layout(*widget, layout_prefix(parent, name));
    } else {
        widget->set_position(core::Vec2(x, y));
        widget->set_extent(core::Vec2(w, h));
    }
    // Tests the extent the widget ended up with, so a layout that gives no size is treated like an
    // explicit 0. A rectangle of 0.2 by 0 would squash a fitted mesh flat, hence both axes are
    // checked.
    if (widget->extent_max.x != 0.0f && widget->extent_max.y != 0.0f)
        widget->set_mesh_fitted_to_widget(0, std::move(mesh));
    else
        widget->set_mesh(0, std::move(mesh));
    return add_to_parent(parent, std::move(widget));
}

}  // namespace

// Lets callers pass either a key or finished text: "ui_ok" is looked up in the language table,
// "OK" comes back unchanged. The match is case-sensitive and looks at the first three characters.
core::EngineString text_by_key(const core::EngineString& text)
{
    // The length is checked first so that memcmp does not read past the end of a shorter string.
    if (text.get_length() >= 3 && std::memcmp(text.c_str(), "ui_", 3) == 0)
        return core::localize(text);
    return text;
}

// Parent "menu" and name "ok" give "menu_ok", so renaming a parent changes which layout entries
// its children find.
core::EngineString layout_prefix(const WidgetContainer& parent, const core::EngineString& name)
{
    return parent.name.concat_char('_').concat(name);
}

Widget& create_plain_widget_at(WidgetContainer& parent, const core::EngineString& text, float x, float y, float w,
                               float h)
{
    auto widget = std::make_unique<Widget>();
    widget->set_position(core::Vec2(x, y));
    widget->set_extent(core::Vec2(w, h));
    // The text follows the height alone: h = 0.04 gives a scale of 0.028 on both axes, however
    // narrow the widget is.
    widget->set_text_scale(core::Vec2(kPlainTextOfHeight * h, kPlainTextOfHeight * h));
    // Shown as it is, without the key lookup the named factories do.
    widget->set_text(text);
    return add_to_parent(parent, std::move(widget));
}

// Works on a copy of the named mesh, which the picture may then fit to its rectangle.
Widget& create_image_widget(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& mesh,
                            float x, float y, float w, float h)
{
    return create_picture(parent, name, copy_ui_mesh(mesh), x, y, w, h);
}

Widget& create_text_widget(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                           float x, float y, float t)
{
    auto widget = std::make_unique<Widget>();
    if (has_no_geometry(x, y) && t == 0.0f) {
        apply_widget_layout(*widget, layout_prefix(parent, name));
    } else {
        widget->set_position(core::Vec2(x, y));
        // No extent is given on this branch; the flag leaves it to follow the text.
        widget->set_text_flags(kTextFitExtent);
        widget->set_text_scale(core::Vec2(t, t));
    }
    widget->set_text(text_by_key(text));
    return add_to_parent(parent, std::move(widget));
}

// Sets text and geometry but no meshes; a caller that wants pictures fills the button slots
// itself.
ImageButton& create_image_button(WidgetContainer& parent, const core::EngineString& name,
                                 const core::EngineString& text, float x, float y, float t)
{
    auto button = std::make_unique<ImageButton>();
    if (has_no_geometry(x, y) && t == 0.0f) {
        apply_widget_layout(*button, layout_prefix(parent, name));
    } else {
        button->set_position(core::Vec2(x, y));
        button->set_text_flags(kTextFitExtent);
        // Applied with explicit geometry alone; on the layout branch the colour is whatever the
        // widget and its layout give. create_text_button sets it for both.
        button->set_highlight_text_color(kButtonHighlightTextColor);
        button->set_text_scale(core::Vec2(t, t));
    }
    button->set_text(text_by_key(text));
    return add_to_parent(parent, std::move(button));
}

// The common builder behind the short, medium, longer, restore, dialog, party member and arrow
// buttons. The height h fixes everything: the width is h times the aspect, and the meshes are
// scaled by h over their own height. It has no layout route and uses the text as passed.
ImageButton& create_two_state_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h,
                                     const core::EngineString& up, const core::EngineString& down, float aspect,
                                     float mesh_height, float margin)
{
    auto button = std::make_unique<ImageButton>();
    button->set_position(core::Vec2(x, y));
    button->set_extent(core::Vec2(h * aspect, h));
    // The factor from the mesh's own height to the wanted one. The aspect has to match the mesh's
    // proportions, or face and picture differ in width.
    const float k = h / mesh_height;
    // The names are held by pointer, which avoids copying the strings into the temporary list.
    for (const auto& [slot, name] : {std::pair{kButtonUpSlot, &up}, std::pair{kButtonDownSlot, &down}}) {
        std::unique_ptr<resources::Mesh> copy = copy_ui_mesh(*name);
        if (copy)
            copy->scale(k);
        button->set_mesh(slot, std::move(copy));
    }
    button->set_highlight_text_color(kButtonHighlightTextColor);
    // The width is estimated from the character count alone.
    float s = kTwoStateTextOfHeight * h;
    // Counts characters, not bytes, so a multi-byte letter weighs the same as a plain one.
    const float estimate = static_cast<float>(text.count_utf8_chars()) * s * kEstimatedGlyphWidth;
    // With h = 0.072 and aspect 3.7 this is 0.2664 - 0.085 = 0.1814. The text scale starts at
    // 0.0468, so 9 characters (about 0.164) fit, while 20 (about 0.365) bring the scale down to
    // about 0.0233.
    const float available = h * aspect - margin * h / mesh_height;
    if (estimate > available)
        s = s * available / estimate;
    button->set_text_scale(core::Vec2(s, s));
    // Uses the scale after any shrinking, so shortened text is still placed about the middle. For
    // h = 0.072 and s = 0.0468 the offset is 0.036 - 0.01404 = 0.02196.
    button->set_text_offset(core::Vec2(0.0f, 0.5f * h - kTwoStateTextLift * s));
    button->set_text(text);
    return add_to_parent(parent, std::move(button));
}

// Three times as wide as high. At h = 0.072 about 7 characters fit before the text is shrunk.
ImageButton& create_short_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h)
{
    return create_two_state_button(parent, text, x, y, h, core::EngineString("short_button"),
                                   core::EngineString("short_button_down"), 3.0f, kStandardMeshHeight, kStandardMargin);
}

ImageButton& create_medium_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h)
{
    return create_two_state_button(parent, text, x, y, h, core::EngineString("medium_button"),
                                   core::EngineString("medium_button_down"), 3.7f, kStandardMeshHeight,
                                   kStandardMargin);
}

// The same height rules with an aspect of 9.7, leaving room for about 33 characters at h = 0.072.
ImageButton& create_longer_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h)
{
    return create_two_state_button(parent, text, x, y, h, core::EngineString("longer_button"),
                                   core::EngineString("longer_button_down"), 9.7f, kStandardMeshHeight,
                                   kStandardMargin);
}

ImageButton& create_restore_game_button(WidgetContainer& parent, const core::EngineString& text, float x, float y,
                                        float h, float mesh_height)
{
    return create_two_state_button(parent, text, x, y, h, core::EngineString("restore_game_panel"),
                                   core::EngineString("restore_game_panel_down"), 1.5544f, mesh_height,
                                   kStandardMargin);
}

// Aspect and mesh height both come from the caller and must describe the same mesh, since one sets
// the face and the other the mesh scale.
ImageButton& create_dialog_button(WidgetContainer& parent, const core::EngineString& text, float x, float y, float h,
                                  float aspect, float mesh_height)
{
    return create_two_state_button(parent, text, x, y, h, core::EngineString("dlg_button"),
                                   core::EngineString("dlg_button_down"), aspect, mesh_height, kStandardMargin);
}

ImageButton& create_party_member_button(WidgetContainer& parent, const core::EngineString& text, float x, float y,
                                        float h, float aspect, float mesh_height)
{
    return create_two_state_button(parent, text, x, y, h, core::EngineString("party_member_button"),
                                   core::EngineString("party_member_button_pressed"), aspect, mesh_height,
                                   kStandardMargin);
}

ImageButton& create_right_arrow_button(WidgetContainer& parent, float x, float y, float h, float aspect,
                                       float mesh_height)
{
    ImageButton& button = create_two_state_button(parent, core::EngineString(), x, y, h,
                                                  core::EngineString("right_arrow"),
                                                  core::EngineString("right_arrow_down"), aspect, mesh_height,
                                                  kStandardMargin);
    // The highlight uses the same h / mesh_height as the other two looks, so the arrow does not
    // change size under the pointer. It is set through the reference, after the parent has taken
    // the button.
    button.set_mesh(kButtonHighlightSlot, uniformly_scaled_copy("right_arrow_hl", h / mesh_height));
    return button;
}

ImageButton& create_left_arrow_button(WidgetContainer& parent, float x, float y, float h, float aspect,
                                      float mesh_height)
{
    ImageButton& button = create_two_state_button(parent, core::EngineString(), x, y, h,
                                                  core::EngineString("left_arrow"),
                                                  core::EngineString("left_arrow_down"), aspect, mesh_height,
                                                  kStandardMargin);
    button.set_mesh(kButtonHighlightSlot, uniformly_scaled_copy("left_arrow_hl", h / mesh_height));
    return button;
}

// One arrow of a pair, placed by a text scale s. For s = 0.02 each is 0.012 square, the down arrow
// at y = 0 and the up arrow at y = 0.014.
ImageButton& create_small_arrow_button(WidgetContainer& parent, bool up, float x, float s)
{
    auto button = std::make_unique<ImageButton>();
    button->set_position(core::Vec2(x, up ? kSmallArrowLift * s : 0.0f));
    button->set_extent(core::Vec2(kSmallArrowSide * s, kSmallArrowSide * s));
    if (up)
        fit_button_meshes(*button, "small_arrow_up", "small_arrow_up_clicked", "small_arrow_up_hl");
    else
        fit_button_meshes(*button, "small_arrow_down", "small_arrow_down_clicked", "small_arrow_down_hl");
    return add_to_parent(parent, std::move(button));
}

ImageButton& create_button1(WidgetContainer& parent, const core::EngineString& text, float x, float y, float s)
{
    auto button = std::make_unique<ImageButton>();
    button->set_position(core::Vec2(x, y));
    button->set_extent(core::Vec2(s, s));
    fit_button_meshes(*button, "button1_up", "button1_down", "button1_hl");
    button->set_text_flags(kTextCentred);
    button->set_text_offset(core::Vec2(0.0f, kButton1TextLift * s));
    button->set_text_scale(core::Vec2(kButton1TextOfSize * s, kButton1TextOfSize * s));
    button->set_text(text);
    return add_to_parent(parent, std::move(button));
}

ImageButton& create_button5(WidgetContainer& parent, const core::EngineString& text, float x, float y, float w, float h)
{
    auto button = std::make_unique<ImageButton>();
    button->set_position(core::Vec2(x, y));
    // Precedes the mesh fitting, which stretches the looks to w by h freely. The text scale is not
    // set here.
    button->set_extent(core::Vec2(w, h));
    fit_button_meshes(*button, "button5_up", "button5_down", "button5_hl");
    button->set_text(text);
    return add_to_parent(parent, std::move(button));
}

TextButton& create_medium_text_button(WidgetContainer& parent, const core::EngineString& name,
                                      const core::EngineString& text, float x, float y, float t)
{
    return create_text_button(parent, name, text, x, y, t, "medium_button", "medium_button_down",
                              kMediumTextButtonWidth);
}

TextButton& create_longer_text_button(WidgetContainer& parent, const core::EngineString& name,
                                      const core::EngineString& text, float x, float y, float t)
{
    return create_text_button(parent, name, text, x, y, t, "longer_button", "longer_button_down",
                              kLongerTextButtonWidth);
}

Widget& create_order_button(WidgetContainer& parent, const core::EngineString& name, const core::EngineString& text,
                            float x, float y, float t)
{
    auto button = std::make_unique<Widget>();
    if (has_no_geometry(x, y) && t == 0.0f) {
        apply_widget_layout(*button, layout_prefix(parent, name));
    } else {
        button->set_position(core::Vec2(x, y));
        button->set_text_flags(kOrderButtonTextFlags);
        button->set_text_scale(core::Vec2(t, t));
        button->set_text_color(kWidgetFactoriesWhite);
    }
    // Everything below is derived from the horizontal text scale. At 0.02 the mesh is scaled by
    // 0.7, the face is 0.268 by 0.028 and the text offset is (0.006, 0.01).
    const float k = button->text_scale.x;
    // Written after the branch, so it replaces a text offset from the layout as well.
    button->set_text_offset(core::Vec2(kOrderTextOffsetX * k, kOrderTextOffsetY * k));
    button->set_mesh(0, uniformly_scaled_copy("mp_ui_order_button", k * kOrderMeshScale));
    button->set_extent(core::Vec2(k * kOrderWidth, k * kOrderHeight));
    button->set_text(text_by_key(text));
    return add_to_parent(parent, std::move(button));
}

FocusWidget& create_party_button(WidgetContainer& parent, const core::EngineString& name,
                                 const core::EngineString& text, float x, float y, float t)
{
    auto button = std::make_unique<FocusWidget>();
    if (has_no_geometry(x, y) && t == 0.0f) {
        apply_widget_layout(*button, layout_prefix(parent, name));
    } else {
        button->set_position(core::Vec2(x, y));
        button->set_text_scale(core::Vec2(t, t));
    }
    // Equals 1 at text scale 0.02; at 0.03 the meshes cover 0.435 by 0.06525.
    const float k = button->text_scale.x / kPartyScaleUnit;
    // A temporary extent for the two fitted meshes. It is replaced by the smaller face below, so
    // swapping these steps would shrink the pictures.
    button->set_extent(kPartyMeshExtent * k);
    button->set_mesh_fitted_to_widget(kButtonUpSlot, copy_ui_mesh(core::EngineString("party_button")));
    button->set_mesh_fitted_to_widget(kButtonDownSlot, copy_ui_mesh(core::EngineString("party_button_down")));
    button->set_extent(kPartyFaceExtent * k);
    button->set_text_offset(kPartyTextOffset * k);
    button->focused = true;
    button->set_text(text_by_key(text));
    return add_to_parent(parent, std::move(button));
}

// Differs from an image widget in the mesh's source alone: the picture is made from the tableau
// and object numbers, then fitted or left at its own size by the same rule.
Widget& create_tableau_widget(WidgetContainer& parent, const core::EngineString& name, int32_t tableau, int32_t object,
                              float x, float y, float w, float h)
{
    return create_picture(parent, name, scene::create_tableau_mesh(tableau, object), x, y, w, h);
}

}  // namespace zyn::ui
