/*
 * Fills an options tab with one control for each row of battle_option_rows and keeps controls and
 * settings in step. Each control record points to its row, and the row points to the setting, so a
 * change is written at once with no separate step to apply it. create must have run before update,
 * because it makes the rows and the records that refer to them. Each update first lets the frame
 * handle its quality preset, then sets the field of view lock, refreshes what a preset changed,
 * and last reads the activated controls.
 */
#include "windows/options/battle_options_window.h"

#include <cmath>
#include <cstring>

#include "config/battle_settings.h"
#include "config/rendering_settings.h"
#include "core/context/game_context.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/window_id.h"

namespace zyn::windows {

namespace {

constexpr float kBattleControlScale = 0.02f;
constexpr float kBattleNumberBoxWidth = 0.08f;
constexpr double kBattleSizeRoundUpAbove = 0.5;
constexpr float kBattlePercent = 100.0f;

// A null text becomes an empty string, so rows may leave out names they do not need.
core::EngineString battle_text(const char* text) { return core::EngineString(text ? text : ""); }

}  // namespace

int32_t battle_size_shown(float value, int32_t minimum, int32_t maximum)
{
    const double size = minimum + static_cast<double>(maximum - minimum) * static_cast<double>(value);
    const double whole = std::floor(size);
    return static_cast<int32_t>(whole) + (size - whole > kBattleSizeRoundUpAbove ? 1 : 0);
}

// Locked only in a network game whose session exists and whose server offers say so; without a
// session the player's own setting is free.
bool server_locks_field_of_view()
{
    if (core::game_context().network_mode == core::NetworkMode::single_player)
        return false;
    const network::NetworkSession* session = network::network_manager().session();
    return session && session->server_offers().fov_locked;
}

void BattleOptionsWindow::create()
{
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::battle_options), kFrameRowCount);
    // The records in controls point into this vector, so it must not grow or be replaced without
    // building them again, as is done here.
    rows = battle_option_rows();
    controls.clear();
    controls.reserve(rows.size());
    for (const BattleOptionRow& row : rows) {
        add_row(row);
        frame.next_row();
    }
    // Waits until the rows are in place, since the panel is fitted to its children.
    frame.scroll_panel->fit_to_children();
    ui::ui_manager().scene_view_aspect_fit = false;
}

void BattleOptionsWindow::add_row(const BattleOptionRow& row)
{
    BattleOptionControl& made = controls.emplace_back();
    made.row = &row;
    ui::WidgetContainer& rows_container = frame.rows_container();
    // Leaves before the label is made, as the check box shows its own text; label and value text
    // are not set for this kind.
    if (row.kind == BattleControlKind::check) {
        ui::CheckBox& box = frame.add_check_box(battle_text(row.control_name), battle_text(row.label_key));
        box.set_bool_value(*row.bool_setting);
        made.control = &box;
        return;
    }
    made.label = &frame.add_row_label(battle_text(row.label_name), battle_text(row.label_key));
    const core::EngineString name = battle_text(row.control_name);
    switch (row.kind) {
    case BattleControlKind::slider: {
        ui::Slider& slider = ui::create_slider(rows_container, name, frame.slider_x, frame.control_y,
                                               kBattleControlScale);
        // The range is set before the value, so the slider already knows its limits when the value
        // arrives.
        slider.float_min = row.low;
        slider.float_max = row.high;
        slider.set_float_value(*row.float_setting);
        made.control = &slider;
        if (row.value_text != BattleValueText::none) {
            made.value_text = &frame.add_label(battle_text(row.value_name), core::EngineString());
            // Needs made.control, which is why that is set first: the text is taken from the
            // slider and not from the setting.
            show_value_text(made);
        }
        break;
    }
    case BattleControlKind::selector: {
        ui::ArrowSelector& selector = ui::create_arrow_selector(rows_container, name, frame.selector_x, frame.control_y,
                                                                kBattleControlScale);
        // The items go in before the value, which refers to one of them.
        for (const char* choice : row.choices)
            selector.add_item(core::localize(battle_text(choice)));
        selector.set_int_value(*row.int_setting);
        made.control = &selector;
        break;
    }
    case BattleControlKind::combo: {
        ui::ComboBox& combo = ui::create_combo_box(rows_container, name, frame.combo_x, frame.control_y,
                                                   kBattleControlScale);
        for (const char* choice : row.choices)
            combo.add_item(core::localize(battle_text(choice)));
        combo.set_int_value(*row.int_setting);
        made.control = &combo;
        break;
    }
    case BattleControlKind::number: {
        // The high end is exclusive, so 101 allows up to 100.
        ui::NumberBox& box = ui::create_number_box(rows_container, name, static_cast<int32_t>(row.low),
                                                   static_cast<int32_t>(row.high), frame.combo_x, frame.control_y,
                                                   kBattleNumberBoxWidth, kBattleControlScale);
        box.set_int_value(*row.int_setting);
        made.control = &box;
        break;
    }
    // Already dealt with above; the case only completes the switch.
    case BattleControlKind::check:
        break;
    }
}

void BattleOptionsWindow::show_value_text(const BattleOptionControl& control) const
{
    if (!control.value_text)
        return;
    const float value = control.control->get_float_value();
    int32_t shown = 0;
    const char* format = "%d";
    switch (control.row->value_text) {
    case BattleValueText::whole:
        // Rounds down as read_change does for the field of view, so 72.9 shows 72 and 72 is
        // stored.
        shown = static_cast<int32_t>(std::floor(value));
        break;
    case BattleValueText::percent:
        // The cast drops the fraction: 0.756 shows as 75.
        shown = static_cast<int32_t>(value * kBattlePercent);
        // The translated format is given a single integer, so it must have exactly one %d.
        format = core::language_table().find_format(core::EngineString("ui_percentage_value"), "%d%%");
        break;
    case BattleValueText::battle_size:
        shown = battle_size_shown(value, config::settings::battle.iBattleSizeMin,
                                  config::settings::battle.iBattleSizeMax);
        break;
    case BattleValueText::none:
        return;
    }
    control.value_text->set_text(core::EngineString::format(format, shown));
}

// Returns the first record whose row has this control name, or null. The pointer leads into
// controls and is good until the next create.
BattleOptionControl* BattleOptionsWindow::find_control(const char* control_name)
{
    for (BattleOptionControl& control : controls) {
        if (std::strcmp(control.row->control_name, control_name) == 0)
            return &control;
    }
    return nullptr;
}

// Copies the widget's value into the setting that its row points at, then updates whatever depends
// on it.
void BattleOptionsWindow::read_change(BattleOptionControl& control)
{
    const BattleOptionRow& row = *control.row;
    ui::Widget& widget = *control.control;
    switch (row.kind) {
    case BattleControlKind::slider: {
        const float value = widget.get_float_value();
        *row.float_setting = row.field_of_view ? std::floor(value) : value;
        show_value_text(control);
        break;
    }
    case BattleControlKind::selector:
    case BattleControlKind::combo:
        *row.int_setting = widget.get_int_value();
        break;
    case BattleControlKind::number:
        *row.int_setting = widget.get_int_value();
        // The preset no longer describes the settings.
        if (frame.quality_combo)
            frame.quality_combo->set_int_value(0);
        // Set directly as well, because the combo may not exist.
        config::settings::graphics.iPreset = 0;
        break;
    case BattleControlKind::check:
        *row.bool_setting = widget.get_bool_value();
        break;
    }
    // Comes after the switch, when the setting already holds its new value.
    if (row.rates_difficulty)
        frame.update_difficulty_rating();
}

void BattleOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    // The callback may be unset, which counts as not locked. It is asked on each update, so the
    // controls follow a lock that comes or goes while the tab is open.
    const bool view_locked = field_of_view_locked && field_of_view_locked();
    for (BattleOptionControl& control : controls) {
        if (!control.row->field_of_view)
            continue;
        // The value text is greyed along with its slider, and a row without one is passed over.
        for (ui::Widget* widget : {control.control, control.value_text}) {
            if (widget && view_locked)
                widget->disable();
            else if (widget)
                widget->enable();
        }
    }
    // The frame raises this flag and it is cleared here, so the boxes are refreshed once for each
    // change. This happens before the controls are read below, so that the boxes show the preset's
    // numbers by then.
    if (frame.preset_changed) {
        // The preset sets the corpses and ragdolls too.
        frame.preset_changed = false;
        for (BattleOptionControl& control : controls) {
            if (control.row->kind == BattleControlKind::number)
                control.control->set_int_value(*control.row->int_setting);
        }
    }
    for (BattleOptionControl& control : controls) {
        if (control.control && control.control->take_event(ui::kEventActivated))
            read_change(control);
    }
    (void)frame.handle_input();
}

}  // namespace zyn::windows
