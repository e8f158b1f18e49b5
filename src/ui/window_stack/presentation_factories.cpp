// The overlay factories of texts, meshes and buttons: each builds one widget
// for a module script, places it in the presentation's current container
// and lists it as the next overlay.

#include <memory>
#include <utility>

#include "core/math/vec3.h"
#include "resources/meshes/mesh.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/presentation_overlay_flags.h"

namespace zyn::ui {

namespace {

constexpr uint32_t kButtonHighlight = 0xff55ff50;
constexpr uint32_t kMediumButtonHighlight = 0xff007700;
constexpr uint32_t kInventoryButtonHighlight = 0xff00ff00;

const core::Vec2 kTextOverlayExtent{0.9f, 0.75f};
const core::Vec2 kButtonOverlayExtent{1.0f, 0.75f};
// This value is used twice by the medium button: as its text extent and again as the size it
// reports.
const core::Vec2 kMediumButtonExtent{0.148f, 0.04f};
const core::Vec2 kInventoryButtonExtent{0.2123f, 0.04f};
// The inventory extent's width divided by its height: 0.2123 / 0.04 = 5.3075, with the height
// counted as 1. Change either number of the extent and this ratio has to be worked out again.
const core::Vec2 kInventoryButtonScale{5.3075f, 1.0f};  // the size property scripts scale from
constexpr float kMediumButtonMeshScale = 0.5556f;
// Only a starting height: set_overlay_area_size replaces the panel's view size once a script gives
// an area.
constexpr float kScrollPanelInitialHeight = 0.1f;

// The six meshes of a scroll bar's track and handle, and the handle's inset.
struct ScrollBarLook {
    // The order matters, because make_bar hands the names on by index: three track meshes first,
    // then the three handle meshes. A shorter list would leave null pointers from which make_bar
    // would still build strings.
    const char* names[ScrollBar::kMeshNameCount];
    float inset;
};
constexpr ScrollBarLook kNewHorizontalBar{{"horizontal_slidebar_new_light", "horizontal_slidebar_new_mid",
                                           "horizontal_slidebar_new_dark", "horizontal_scrollbar_new_light",
                                           "horizontal_scrollbar_new_mid", "horizontal_scrollbar_new_dark"},
                                          0.2942f};
constexpr ScrollBarLook kInGameHorizontalBar{
    {"mp_imgame_horizontal_scrollrail_up", "mp_imgame_horizontal_scrollrail_mid",
     "mp_imgame_horizontal_scrollrail_bottom", "mp_imgame_horizontal_scrollbutton_up",
     "mp_imgame_horizontal_scrollbutton_mid", "mp_imgame_horizontal_scrollbutton_down"},
    0.125f};
constexpr ScrollBarLook kNewVerticalBar{{"slidebar_new_light", "slidebar_new_mid", "slidebar_new_dark",
                                         "scrollbar_new_light", "scrollbar_new_mid", "scrollbar_new_dark"},
                                        0.2942f};
constexpr ScrollBarLook kInGameVerticalBar{{"mp_imgame_scrollrail_up", "mp_imgame_scrollrail_mid",
                                            "mp_imgame_scrollrail_bottom", "mp_imgame_scrollbutton_up",
                                            "mp_imgame_scrollbutton_mid", "mp_imgame_scrollbutton_down"},
                                           0.125f};

// Builds a bar that nobody owns yet, at value 0 and at the default position; the caller gives it
// to a container. Axis 0 is the horizontal bar and axis 1 the vertical one, the same numbers that
// index the panel's bars.
std::unique_ptr<ScrollBar> make_bar(const ScrollBarLook& look, int32_t axis)
{
    auto bar = std::make_unique<ScrollBar>();
    core::EngineString names[ScrollBar::kMeshNameCount];
    for (int32_t i = 0; i < ScrollBar::kMeshNameCount; ++i)
        names[i] = core::EngineString(look.names[i]);
    bar->set_mesh_names(look.inset, names);
    bar->axis = axis;
    bar->set_float_value(0.0f);
    bar->set_position(core::Vec2());
    return bar;
}

// Scales a mesh that this widget alone will own, so other widgets showing the same name keep their
// size. If no mesh comes back, the scaling is skipped and the slot is set to null.
void put_scaled(Widget& widget, int32_t slot, const char* name, const core::Vec3& scale)
{
    std::unique_ptr<resources::Mesh> mesh = copy_ui_mesh(core::EngineString(name));
    if (mesh)
        mesh->scale_axes(scale, false, 1.0f);
    widget.set_mesh(slot, std::move(mesh));
}

// The two button looks of a mesh button, fitted; the text flags the image factories share.
int32_t add_mesh_button(Presentation& presentation, std::unique_ptr<MeshButton> button,
                        std::unique_ptr<resources::Mesh> normal, std::unique_ptr<resources::Mesh> pressed)
{
    button->set_text_flags(image_overlay_text_flags(presentation.flags));
    button->set_mesh(kButtonUpSlot, std::move(normal));
    button->set_mesh(kButtonDownSlot, std::move(pressed));
    // Fitting comes after both slots are filled, since the extent is taken from the meshes the
    // button holds at that moment.
    button->fit_extent_to_meshes();
    return presentation.add_overlay(std::move(button));
}

// The shared body of the mesh overlays. The caller has already checked the root, and the wrapping
// flags come from the presentation's own record because these factories receive no operand.
int32_t add_single_mesh(Presentation& presentation, std::unique_ptr<resources::Mesh> mesh)
{
    auto overlay = std::make_unique<MeshOverlay>();
    overlay->set_text_flags(image_overlay_text_flags(presentation.flags));
    overlay->set_mesh(0, std::move(mesh));
    overlay->fit_extent_to_meshes();
    return presentation.add_overlay(std::move(overlay));
}

}  // namespace

// Returns the new overlay's id, or -1 without a root. Without scroll bar bits the label itself is
// listed. With any of them the label goes into a content container, that container into a scroll
// panel, and the panel is what the id names, so setters called with it meet a ScrollPanel and not
// the label.
int32_t Presentation::add_text_overlay(const core::EngineString& overlay_text, uint32_t operand_flags)
{
    if (!root)
        return -1;
    auto label = std::make_unique<Widget>();
    label->set_position(core::Vec2());
    label->set_text_flags(text_overlay_text_flags(operand_flags));
    label->set_extent(kTextOverlayExtent);
    label->set_text(overlay_text);
    if ((operand_flags & kOverlayAnyScrollBar) == 0)
        return add_overlay(std::move(label));

    // Both names derive from the root's name with a fixed suffix, so two scrolled texts of one
    // presentation carry equal names; tell them apart by id.
    auto panel = std::make_unique<ScrollPanel>(root->name.concat_cstr("_s"));
    // The bars stand in the root, beside the panel wherever it is placed.
    if ((operand_flags & kOverlayHorizontalBars) != 0) {
        // When both horizontal bits are set the new look wins: 0x40000 | 0x80000 still picks
        // kNewHorizontalBar. The vertical pair below is decided in the same way.
        const ScrollBarLook& look = (operand_flags & kOverlayHorizontalBarNew) != 0 ? kNewHorizontalBar
                                                                                    : kInGameHorizontalBar;
        // The root takes ownership and the panel keeps a plain pointer to the bar, so the bar must
        // stay in the root for as long as the panel uses it.
        panel->bars[0] = static_cast<ScrollBar*>(&root->add_child(make_bar(look, 0)));
    }
    if ((operand_flags & kOverlayVerticalBars) != 0) {
        const ScrollBarLook& look = (operand_flags & kOverlayVerticalBarNew) != 0 ? kNewVerticalBar
                                                                                  : kInGameVerticalBar;
        panel->bars[1] = static_cast<ScrollBar*>(&root->add_child(make_bar(look, 1)));
    }
    // Copied now for two reasons: the extent has been fitted to the text by this point, and label
    // is null once it is moved into the content below.
    const core::Vec2 text_extent = label->extent_max;
    auto content = std::make_unique<WidgetContainer>(root->name.concat_cstr("_t_c"));
    content->set_position(core::Vec2());
    content->set_extent(text_extent);
    // The label has to be the content's first child: set_overlay_tooltip reaches the shown text
    // through children.front().
    content->add_child(std::move(label));
    // The panel owns the container as a child and also points at it through content, which is
    // where move_overlay_to_container puts widgets sent to this panel.
    panel->content = static_cast<WidgetContainer*>(&panel->add_child(std::move(content)));
    panel->set_position(core::Vec2());
    // The view starts as wide as the text but only 0.1 high, so a text 0.9 wide and 0.6 high
    // begins with a 0.9 by 0.1 window.
    panel->set_view_size(core::Vec2(text_extent.x, kScrollPanelInitialHeight));
    return add_overlay(std::move(panel));
}

// Takes the mesh in either case: without a root it is destroyed on return and the script gets -1.
int32_t Presentation::add_mesh_overlay(std::unique_ptr<resources::Mesh> mesh)
{
    return root ? add_single_mesh(*this, std::move(mesh)) : -1;
}

// Only the bits of the button mask survive, so an operand of 0x2804 passes on 0x0804 and the
// scroll bar bit 0x2000 has no effect here. Unlike the text overlay, no wrapping is added.
int32_t Presentation::add_button_overlay(const core::EngineString& button_text, uint32_t operand_flags)
{
    if (!root)
        return -1;
    auto button = std::make_unique<ImageButton>();
    button->set_position(core::Vec2());
    button->set_text_flags(button_overlay_text_flags(operand_flags));
    button->set_highlight_text_color(kButtonHighlight);
    button->set_extent(kButtonOverlayExtent);
    button->set_text(button_text);
    return add_overlay(std::move(button));
}

int32_t Presentation::add_image_button_overlay(std::unique_ptr<resources::Mesh> normal,
                                               std::unique_ptr<resources::Mesh> pressed)
{
    return root ? add_mesh_button(*this, std::make_unique<MeshButton>(), std::move(normal), std::move(pressed)) : -1;
}

// Differs from the image button only in its toggle flag, which is what lets set_overlay_value
// switch it on and off.
int32_t Presentation::add_check_box_overlay(std::unique_ptr<resources::Mesh> normal,
                                            std::unique_ptr<resources::Mesh> pressed)
{
    if (!root)
        return -1;
    auto button = std::make_unique<MeshButton>();
    button->toggle_flags = kToggleButton;
    return add_mesh_button(*this, std::move(button), std::move(normal), std::move(pressed));
}

// Adds nothing of its own; the root check and the -1 result come from the image button factory.
int32_t Presentation::add_tableau_image_button_overlay(std::unique_ptr<resources::Mesh> normal,
                                                       std::unique_ptr<resources::Mesh> pressed)
{
    return add_image_button_overlay(std::move(normal), std::move(pressed));
}

int32_t Presentation::add_tableau_mesh_overlay(std::unique_ptr<resources::Mesh> mesh)
{
    return add_mesh_overlay(std::move(mesh));
}

int32_t Presentation::add_medium_button_overlay(const core::EngineString& button_text)
{
    if (!root)
        return -1;
    auto button = std::make_unique<TextButton>();
    // Centring is the only flag. Fitting to the text is not requested, so the fixed extent below
    // stands whatever the length of the caption.
    button->set_text_flags(kTextCentred);
    const core::Vec3 scale{kMediumButtonMeshScale, kMediumButtonMeshScale, kMediumButtonMeshScale};
    put_scaled(*button, kButtonUpSlot, "medium_button", scale);
    put_scaled(*button, kButtonDownSlot, "medium_button_down", scale);
    button->set_highlight_text_color(kMediumButtonHighlight);
    button->set_extent(kMediumButtonExtent);
    button->set_text(button_text);
    // Written straight to the field, without the work of set_size, because the meshes were already
    // scaled above.
    button->size = kMediumButtonExtent;
    return add_overlay(std::move(button));
}

int32_t Presentation::add_inventory_button_overlay(const core::EngineString& button_text)
{
    if (!root)
        return -1;
    auto button = std::make_unique<TextButton>();
    button->compact_text = 1;
    button->set_text_flags(kTextCentred);
    // Both slots show the same mesh, so pressing does not change the picture. Each slot owns its
    // mesh, hence two separate copies.
    button->set_mesh(kButtonUpSlot, copy_ui_mesh(core::EngineString("mp_inventory_button")));
    button->set_mesh(kButtonDownSlot, copy_ui_mesh(core::EngineString("mp_inventory_button")));
    button->set_highlight_text_color(kInventoryButtonHighlight);
    button->set_extent(kInventoryButtonExtent);
    button->set_text(button_text);
    // Here the recorded size is the ratio and not the extent: one unit stands for 0.04, so 5.3075
    // by 1 describes the 0.2123 by 0.04 button.
    button->size = kInventoryButtonScale;
    return add_overlay(std::move(button));
}

}  // namespace zyn::ui
