/*
 * Composes a check box from an image button and a text label and keeps both in step with
 * int_value. The value, label text, colour and size live in the check box itself, so build() can
 * delete the children and recreate them in the same state. Text changes go through build(), which
 * also recomputes the extent, while value, colour and state changes act on the existing children.
 */
#include "ui/widgets/check_box.h"

#include <algorithm>
#include <memory>

#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::ui {
namespace {

constexpr float kBoxLiftOfSide = 0.3f;   // the box sits this far above the label's baseline
constexpr float kLabelGapOfSide = 1.2f;  // the label starts this far right of the box's left edge
constexpr float kLabelTextOfSize = 0.02f;
constexpr float kMinHeightOfSide = 1.3f;

}  // namespace

void CheckBox::build()
{
    delete_children();
    box = nullptr;
    label = nullptr;
    const float s = box_size;
    auto made = std::make_unique<ImageButton>();
    // At size 1 with the default side of 0.015 the box sits 0.0045 up and the label starts at
    // 0.018, which leaves a gap of 0.003 between them.
    made->set_position(core::Vec2(0.0f, kBoxLiftOfSide * s * size.y));
    made->set_extent(core::Vec2(s * size.x, s * size.y));
    made->set_mesh_fitted_to_widget(kButtonUpSlot, copy_ui_mesh(core::EngineString("checkbox_off")));
    made->set_mesh_fitted_to_widget(kButtonDownSlot, copy_ui_mesh(core::EngineString("checkbox_on")));
    // A new button knows nothing of the old one, so the value is carried over; without this a
    // ticked box would come back unticked.
    made->int_value = int_value;
    made->pressed = int_value != 0;
    box = &static_cast<ImageButton&>(add_child(std::move(made)));
    label = &create_text_widget(*this, core::EngineString("label"), label_text, kLabelGapOfSide * s * size.x, 0.0f,
                                kLabelTextOfSize * size.y);
    label->set_text_color(color);  // a colour given before keeps holding
    // The label has to exist by now because its measured extent decides the width. The least
    // height, 1.3 sides, is the lift of 0.3 plus the box itself.
    set_extent(core::Vec2(kLabelGapOfSide * s * size.x + label->extent_max.x,
                          std::max(kMinHeightOfSide * s * size.y, label->extent_max.y)));
}

void CheckBox::set_int_value(int32_t value)
{
    // Before the first build the value is only stored; build() passes it to the box.
    if (!box) {
        int_value = value;
        return;
    }
    box->int_value = value;
    int_value = box->int_value;
    box->pressed = value != 0;
}

bool CheckBox::on_input(uint32_t flags)
{
    bool handled = false;
    if (flags & kInputLeftPress) {
        ui_manager().play_click_sound();
        if (box)
            box->pressed = !box->pressed;
        raise_event(kEventActivated);
        // Any non-zero value flips to 0, not just 1.
        set_int_value(get_int_value() != 0 ? 0 : 1);
        handled = true;
    }
    const bool container_handled = WidgetContainer::on_input(flags);
    // The box is a push button, which would show itself up again on the
    // release: it keeps showing the value instead.
    if (box)
        box->pressed = int_value != 0;
    return container_handled || handled;
}

core::Vec2 CheckBox::rebuild_text()
{
    // This replaces both children, so a pointer to the box or label taken earlier is no longer
    // valid afterwards.
    build();
    return WidgetContainer::rebuild_text();
}

void CheckBox::set_text_color(uint32_t argb)
{
    color = argb;
    if (label)
        label->set_text_color(argb);
}

core::Vec2 CheckBox::set_text(const core::EngineString& new_text)
{
    label_text = new_text;
    build();
    return extent_max;
}

void CheckBox::set_state_bit(uint32_t bit, bool on)
{
    for (Widget* part : {static_cast<Widget*>(this), label, static_cast<Widget*>(box)}) {
        if (!part)
            continue;
        if (on)
            part->state |= bit;
        else
            part->state &= ~bit;
    }
    // A box that is hidden or disabled under the mouse must not stay marked as hovered.
    if (box && on)
        box->mouse_over = false;
}

void CheckBox::hide() { set_state_bit(kHiddenState, true); }
void CheckBox::show() { set_state_bit(kHiddenState, false); }
void CheckBox::disable() { set_state_bit(kDisabledState, true); }
void CheckBox::enable() { set_state_bit(kDisabledState, false); }

}  // namespace zyn::ui
