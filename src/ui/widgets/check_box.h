#pragma once
// CheckBox: a box (an image button showing "checkbox_on" or "checkbox_off")
// with a label to its right. A left press anywhere on it flips int_value
// (0 off, 1 on) and raises kEventActivated. Its text is the label's; the
// children are built again whenever the text or the layout changes.

#include <cstdint>
#include "core/text/engine_string.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class ImageButton;

class CheckBox : public WidgetContainer {
public:
    static constexpr float kDefaultBoxSize = 0.015f;

    explicit CheckBox(const core::EngineString& box_name) : WidgetContainer(box_name) {}

    void set_int_value(int32_t value) override;
    bool on_input(uint32_t flags) override;
    core::Vec2 rebuild_text() override;
    void set_text_color(uint32_t argb) override;
    core::Vec2 set_text(const core::EngineString& new_text) override;
    [[nodiscard]] core::EngineString get_text() const override { return label_text; }
    void hide() override;
    void show() override;
    void disable() override;
    void enable() override;

    // Deletes the children and makes the box and the label anew.
    void build();

    ImageButton* box = nullptr;        // a child
    Widget* label = nullptr;           // a child
    float box_size = kDefaultBoxSize;  // the box's side at size 1
    core::EngineString label_text;

private:
    // The state bit set or cleared here and on both children.
    void set_state_bit(uint32_t bit, bool on);
};

}  // namespace zyn::ui
