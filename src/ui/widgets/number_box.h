#pragma once
// NumberBox: an integer field (a numeric text box) with an up and a down
// arrow beside it. A press on an arrow steps the value by 1 at once;
// holding it repeats every 0.1 s from 0.5 s on, by 1, then 3 after 2.5 s,
// 10 after 5 s and 50 after 7.5 s, never past the field's range. Repeats
// happen as input reaches the box: the UI manager's move of every frame
// does while the mouse is over it. Windows read and set the number, and
// poll its activation, through the box.

#include <cstdint>
#include <vector>

#include "core/tasks/timer.h"
#include "ui/widget_container.h"

namespace zyn::ui {

class FocusWidget;

class NumberBox : public WidgetContainer {
public:
    static constexpr int32_t kKind = 11;

    explicit NumberBox(const core::EngineString& box_name);

    // Once, by the factory: the arrows right of the extent, then the field
    // (the text "0", as wide as the extent) taking the box's range.
    void setup();

    void set_int_value(int32_t value) override;
    [[nodiscard]] int32_t get_int_value() const override;
    bool take_event(uint32_t flags) override;
    bool on_input(uint32_t flags) override;
    void hide() override;
    void show() override;
    void disable() override;
    void enable() override;
    [[nodiscard]] int32_t get_kind() const override { return kKind; }

    FocusWidget* value_box = nullptr;  // children, owned by the box as a container
    Widget* up_arrow = nullptr;
    Widget* down_arrow = nullptr;
    bool holding = false;      // an arrow is held down
    core::Timer repeat_timer;  // since the arrow was pressed
    float last_repeat = 0.0f;  // seconds on the timer of the last repeated step

private:
    // The arrows and the field that exist.
    [[nodiscard]] std::vector<Widget*> parts() const;
    void step(int32_t amount, bool up);
};

}  // namespace zyn::ui
