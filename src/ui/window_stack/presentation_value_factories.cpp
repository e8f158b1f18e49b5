// The overlay factories of widgets that hold a value or a list: sliders,
// bars, combo boxes, text and number boxes, list boxes, arrow selectors,
// and the item picture.

#include <memory>
#include <utility>

#include "core/math/vec3.h"
#include "resources/characters/item_picture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "script/items/item_slot.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/item_mesh_overlay.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/progress_overlay.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/presentation_overlay_flags.h"

namespace zyn::ui {

namespace {

constexpr float kSliderWidth = 0.25f;
constexpr float kBarWidthScale = 0.3894f;
constexpr float kSmallTextScale = 0.02f;
constexpr float kTextBoxWidth = 0.2f;
constexpr float kNumberBoxWidth = 0.05f;
constexpr float kItemPictureSize = 0.088f;
constexpr float kItemPictureLift = 2.0f;  // along z, in front of the presentation's other meshes
const core::Vec2 kSimpleTextBoxTextOffset{0.0f, 0.009f};
// Halves width and height and leaves the depth alone.
const core::Vec3 kSimpleTextBoxMeshScale{0.5f, 0.5f, 1.0f};

// With no scale the mesh keeps its own size. Scaling touches only the copy owned by this widget,
// and a null mesh is stored as it is.
void put_mesh(Widget& widget, int32_t slot, const char* name, const core::Vec3* scale = nullptr)
{
    std::unique_ptr<resources::Mesh> mesh = copy_ui_mesh(core::EngineString(name));
    if (mesh && scale)
        mesh->scale_axes(*scale, false, 1.0f);
    widget.set_mesh(slot, std::move(mesh));
}

// Both slider kinds: the float range from the operands, starting at the minimum.
void set_range(Slider& slider, int32_t minimum, int32_t maximum)
{
    // Fitting first supplies the height from the meshes; the next line keeps that height and
    // forces the width to 0.25. The caller must therefore have filled the slots already.
    slider.fit_extent_to_meshes();
    slider.set_extent(core::Vec2(kSliderWidth, slider.extent_max.y));
    // The operands are integers but the widget works in floats, which are exact up to 16777216;
    // 16777217 would be rounded to it.
    slider.float_min = static_cast<float>(minimum);
    slider.float_max = static_cast<float>(maximum);
    // Comes after both bounds, so the value is set within the new range: operands 5 and 20 start
    // the slider at 5.
    slider.set_float_value(slider.float_min);
}

}  // namespace

int32_t Presentation::add_slider_overlay(int32_t minimum, int32_t maximum)
{
    if (!root)
        return -1;
    auto slider = std::make_unique<Slider>();
    slider->margin = Slider::kDefaultMargin;
    // Replaced by set_range below, so the slider shows its minimum when it appears.
    slider->set_float_value(1.0f);
    put_mesh(*slider, 0, "slider_hor");
    put_mesh(*slider, kButtonUpSlot, "handle_hor");
    set_range(*slider, minimum, maximum);
    return add_overlay(std::move(slider));
}

// Shares set_range with the slider and so ends up with the same width, height rule and starting
// value. Only the x axis of the track is scaled, which keeps its thickness.
int32_t Presentation::add_progress_bar_overlay(int32_t minimum, int32_t maximum)
{
    if (!root)
        return -1;
    auto bar = std::make_unique<ProgressOverlay>();
    const core::Vec3 scale{kBarWidthScale, 1.0f, 1.0f};
    put_mesh(*bar, 0, "progressbar", &scale);
    put_mesh(*bar, kButtonUpSlot, "handle_hor");
    // This mesh comes from the resource manager and is not a copy of the widget's own, so the
    // scale is kept beside it in bar_scale and the mesh is left unscaled.
    bar->bar_mesh = resources::resource_manager().get_mesh(core::EngineString("progressbar_handle"));
    bar->bar_scale = scale;
    set_range(*bar, minimum, maximum);
    return add_overlay(std::move(bar));
}

// The creator receives the container and places the box itself, so the result only has to be
// listed. The factories that build a widget by hand pass its ownership to add_overlay instead. The
// text box, number box, list box and combo label follow this same path, and each returns -1 when
// there is no current container.
int32_t Presentation::add_combo_button_overlay()
{
    WidgetContainer* parent = current_container();
    return parent ? list_overlay(create_combo_box_at(*parent, core::EngineString(), 0.0f, 0.0f, 1.0f)) : -1;
}

int32_t Presentation::add_simple_text_box_overlay()
{
    if (!root)
        return -1;
    auto box = std::make_unique<FocusWidget>();
    box->set_text_offset(kSimpleTextBoxTextOffset);
    box->set_text_scale(core::Vec2(kSmallTextScale, kSmallTextScale));
    put_mesh(*box, kButtonUpSlot, "party_button", &kSimpleTextBoxMeshScale);
    put_mesh(*box, kButtonDownSlot, "party_button_down", &kSimpleTextBoxMeshScale);
    // Must follow the two meshes, so that the extent matches their halved size.
    box->fit_extent_to_meshes();
    box->set_text(core::EngineString());
    return add_overlay(std::move(box));
}

int32_t Presentation::add_text_box_overlay()
{
    WidgetContainer* parent = current_container();
    if (!parent)
        return -1;
    return list_overlay(create_text_box(*parent, core::EngineString(), core::EngineString(), 0.0f, 0.0f, kTextBoxWidth,
                                        kSmallTextScale, 0));
}

// The limits go to the creator as integers, without the float conversion the sliders use.
int32_t Presentation::add_number_box_overlay(int32_t minimum, int32_t maximum)
{
    WidgetContainer* parent = current_container();
    if (!parent)
        return -1;
    return list_overlay(create_number_box(*parent, core::EngineString("number_box"), minimum, maximum, 0.0f, 0.0f,
                                          kNumberBoxWidth, kSmallTextScale));
}

int32_t Presentation::add_list_box_overlay()
{
    WidgetContainer* parent = current_container();
    return parent ? list_overlay(create_list_box(*parent, core::EngineString(), 0.0f, 0.0f, 1.0f)) : -1;
}

// What scripts get here is an arrow selector, so its entries arrive through that case of
// add_overlay_item.
int32_t Presentation::add_combo_label_overlay()
{
    WidgetContainer* parent = current_container();
    if (!parent)
        return -1;
    return list_overlay(create_arrow_selector(*parent, core::EngineString("combo_label"), 0.0f, 0.0f, kSmallTextScale));
}

int32_t Presentation::add_item_mesh_overlay(int32_t item_kind, int64_t trigger_argument)
{
    if (!root)
        return -1;
    std::unique_ptr<resources::MetaMesh> picture = resources::create_item_picture_mesh(script::ItemSlot(item_kind),
                                                                                       kItemPictureSize,
                                                                                       trigger_argument);
    // The overlay takes the picture over; from here on it is reached through item_mesh, as the
    // local pointer is empty.
    auto overlay = std::make_unique<ItemMeshOverlay>(std::move(picture));
    overlay->set_text_flags(image_overlay_text_flags(flags));
    overlay->fit_extent_to_meshes();
    // There may be no picture, in which case the overlay is still listed and gets a valid id. The
    // lift is added to the existing z, so 0.5 becomes 2.5, and it comes after the fitting so that
    // the extent is taken from the unmoved mesh.
    if (overlay->item_mesh)
        overlay->item_mesh->local_frame.origin.z += kItemPictureLift;
    return add_overlay(std::move(overlay));
}

}  // namespace zyn::ui
