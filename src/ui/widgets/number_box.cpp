/*
 * Joins a text field and two arrow buttons into one number control. The field holds the value, its
 * range and the activation event once setup has made it, and the box forwards to it; before that,
 * reads fall back on the box's own members. Input drives the stepping through three shared fields:
 * whether an arrow is held, the timer started by the press, and the time of the last repeat.
 */
#include "ui/widgets/number_box.h"

#include <algorithm>

#include "core/tasks/game_clock.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::ui {
namespace {

constexpr float kArrowGap = 0.002f;
constexpr float kRepeatAfter = 0.5f;  // seconds held before the first repeat
constexpr float kRepeatEvery = 0.1f;
// Held this long, a repeat steps by this much.
constexpr struct {
    float after;
    int32_t amount;
} kRepeatSteps[] = {{7.5f, 50}, {5.0f, 10}, {2.5f, 3}};

}  // namespace

NumberBox::NumberBox(const core::EngineString& box_name) : WidgetContainer(box_name)
{
    repeat_timer.init(core::kApplicationClock);
}

void NumberBox::setup()
{
    const float arrow_x = extent_max.x + kArrowGap;
    up_arrow = &create_small_arrow_button(*this, true, arrow_x, text_scale.x);
    down_arrow = &create_small_arrow_button(*this, false, arrow_x, text_scale.x);
    TextBox& field = create_text_box(*this, core::EngineString("value"), core::EngineString("0"), 0.0f, 0.0f,
                                     extent_max.x, text_scale.x, text_flags);
    field.numeric = true;
    // The range is copied, so later changes to the box's own int_min or int_max do not reach the
    // field, whose limits are the ones step obeys.
    field.int_min = int_min;
    field.int_max = int_max;
    value_box = &field;
}

void NumberBox::set_int_value(int32_t value)
{
    if (value_box)
        value_box->set_int_value(value);
}

int32_t NumberBox::get_int_value() const { return value_box ? value_box->get_int_value() : int_value; }

bool NumberBox::take_event(uint32_t flags)
{
    // step raises the activation on the field, so a poll of the box has to look there.
    return value_box ? value_box->take_event(flags) : Widget::take_event(flags);
}

std::vector<Widget*> NumberBox::parts() const
{
    std::vector<Widget*> found;
    // The pointers are null until setup, and those are left out, so callers can use each entry
    // unchecked.
    for (Widget* part : {up_arrow, down_arrow, static_cast<Widget*>(value_box)}) {
        if (part)
            found.push_back(part);
    }
    return found;
}

void NumberBox::step(int32_t amount, bool up)
{
    if (!value_box)
        return;
    const int32_t value = value_box->get_int_value();
    // The step is cut at the limit, not refused: at 97 with a maximum of 100, a step of 10 gives
    // 100. The activation is raised even if the value was already at the limit.
    set_int_value(up ? std::min(value_box->int_max, value + amount) : std::max(value_box->int_min, value - amount));
    value_box->raise_event(kEventActivated);
}

bool NumberBox::on_input(uint32_t flags)
{
    const core::Vec2 mouse = ui_manager().mouse_position;
    const bool on_up = up_arrow && contains_point(*up_arrow, mouse);
    const bool on_down = down_arrow && contains_point(*down_arrow, mouse);
    bool stepped = false;
    // A further press while holding neither steps nor restarts the timer.
    if (flags == kInputLeftPress && (on_up || on_down) && !holding) {
        holding = true;
        repeat_timer.reset();
        last_repeat = 0.0f;
        step(1, on_up);
        stepped = true;
    }
    // A mouse leave ends the hold only if the mouse is really outside the box.
    if (flags == kInputLeftRelease || (flags == kInputMouseLeave && !contains_point(*this, mouse)))
        holding = false;
    if (holding && !stepped) {
        const float held = repeat_timer.get_elapsed_seconds();
        // last_repeat starts at 0, so only the half second delays the first repeat. If that comes
        // at 0.52 s, the next can come at 0.62 s at the earliest.
        if (held > kRepeatAfter && held - last_repeat >= kRepeatEvery) {
            last_repeat = held;
            int32_t amount = 1;
            // The table runs from the longest time down and the first match wins: at 6 s the 7.5
            // entry fails and the 5.0 entry gives 10. In rising order the 2.5 entry would win
            // every time.
            for (const auto& repeat : kRepeatSteps) {
                if (held > repeat.after) {
                    amount = repeat.amount;
                    break;
                }
            }
            step(amount, on_up);
        }
    }
    return WidgetContainer::on_input(flags);
}

void NumberBox::hide()
{
    // The parts are switched one by one and then the box itself; show, disable and enable follow
    // the same order.
    for (Widget* part : parts())
        part->hide();
    WidgetContainer::hide();
}

void NumberBox::show()
{
    for (Widget* part : parts())
        part->show();
    WidgetContainer::show();
}

void NumberBox::disable()
{
    for (Widget* part : parts())
        part->disable();
    WidgetContainer::disable();
}

void NumberBox::enable()
{
    for (Widget* part : parts())
        part->enable();
    WidgetContainer::enable();
}

}  // namespace zyn::ui
