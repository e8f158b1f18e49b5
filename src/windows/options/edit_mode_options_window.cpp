/*
 * Builds the edit-mode tab and runs its tools when their controls are activated. create() lays the
 * rows out from top to bottom, fills the check box and the level selector from the current state,
 * and then sets whether the tools respond. update() polls each control: the check box rewrites
 * bEditMode and passes it to enable_tools(), the selector sets the forced level, and the two
 * template buttons share write_language_template(), which goes through a replaceable writer
 * function.
 */
#include "windows/options/edit_mode_options_window.h"

#include "campaign/language_template/language_template.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "scene/rendering/lod_levels.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_id.h"
#include "windows/start/main_menu_edit_bar.h"

namespace zyn::windows {

namespace {

constexpr float kEditModeControlScale = 0.02f;
const char* const kEditModeLodLevels[] = {"Lod-0", "Lod-1", "Lod-2", "Lod-3", "Lod-4"};

core::EngineString edit_mode_text(const char* text) { return core::EngineString(text); }

}  // namespace

// Returned by reference, so a caller can swap the writer or set it to null; until then it is the
// campaign generator. The lambda captures nothing, which lets it convert to the plain function
// pointer type.
LanguageTemplateWriter& language_template_writer()
{
    static LanguageTemplateWriter writer = [](bool mark_untranslated) {
        return campaign::generate_language_template(mark_untranslated ? campaign::kLanguageTemplateMarking
                                                                      : campaign::kLanguageTemplatePlain);
    };
    return writer;
}

void EditModeOptionsWindow::create()
{
    // The seven rows below match kRowCount: the first plus one for each of the six next_row()
    // calls. A new row needs a higher count.
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::edit_mode_options), kRowCount);
    ui::WidgetContainer& rows = frame.rows_container();
    // Reads the frame's current row position when called, so each button must be added after the
    // next_row() that opens its row.
    const auto add_button = [&](const char* name, const char* text) {
        return &ui::create_longer_text_button(rows, edit_mode_text(name), edit_mode_text(text), frame.selector_x,
                                              frame.control_y, kEditModeControlScale);
    };

    edit_mode_check_box = &frame.add_check_box(edit_mode_text("enable_edit_mode"),
                                               edit_mode_text("ui_enable_edit_mode_zyn2"));
    edit_mode_check_box->set_bool_value(config::settings::general.bEditMode);
    frame.next_row();
    reload_button = add_button("reload_ui_variables", "ui_reload_ui_variables");
    frame.next_row();
    restore_button = add_button("restore_module_data", "ui_restore_module_data");
    frame.next_row();
    lod_label = &frame.add_row_label(edit_mode_text("set_lod_quality_label"), edit_mode_text("ui_set_lod_quality"));
    lod_selector = &ui::create_arrow_selector(rows, edit_mode_text("set_lod_quality"), frame.selector_x,
                                              frame.control_y, kEditModeControlScale);
    lod_selector->add_item(core::localize("ui_freeze"));
    lod_selector->add_item(core::localize("ui_auto"));
    for (const char* level : kEditModeLodLevels)
        lod_selector->add_item(edit_mode_text(level));
    // The item is the forced level plus 2: -2 shows "ui_freeze", -1 "ui_auto", and 0 shows "Lod-0"
    // at item 2. This relies on the order in which the items are added above.
    lod_selector->set_int_value(scene::edit_mode_forced_lod() + kLodSelectorOffset);
    frame.next_row();
    template_label = &frame.add_row_label(edit_mode_text("create_language_template_label"),
                                          edit_mode_text("ui_create_language_template"));
    frame.next_row();
    template_button = add_button("create_language_template", "ui_default");
    frame.next_row();
    mark_button = add_button("mark_nontranslated_lines", "ui_mark_nontranslated_lines");
    frame.scroll_panel->fit_to_children();
    ui::ui_manager().scene_view_aspect_fit = false;
    // Has to follow the creation of the tools, since enable_tools() skips pointers that are still
    // null.
    enable_tools(config::settings::general.bEditMode);
}

// The two labels are not in the list, so they keep their state. The casts give the elements one
// common type, which the braced list needs.
void EditModeOptionsWindow::enable_tools(bool enabled)
{
    for (ui::Widget* tool : {static_cast<ui::Widget*>(reload_button), static_cast<ui::Widget*>(restore_button),
                             static_cast<ui::Widget*>(lod_selector), static_cast<ui::Widget*>(template_button),
                             static_cast<ui::Widget*>(mark_button)}) {
        if (!tool)
            continue;
        if (enabled)
            tool->enable();
        else
            tool->disable();
    }
}

// Three outcomes: without a loaded game the player is told that one is required; on success the
// text of written_key is shown; with no writer, or one that returns false, a warning is logged and
// the early return skips the message.
void EditModeOptionsWindow::write_language_template(bool mark_untranslated, const char* written_key)
{
    core::EngineString message;
    if (!campaign::game()) {
        message = core::localize("ui_create_language_template_required_game");
    } else if (LanguageTemplateWriter writer = language_template_writer(); writer && writer(mark_untranslated)) {
        message = core::localize(written_key);
    } else {
        // Nothing is told as written that was not.
        core::log_warning("The language template could not be written");
        return;
    }
    push_options_message(message);
}

void EditModeOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    if (edit_mode_check_box && edit_mode_check_box->take_event(ui::kEventActivated)) {
        config::settings::general.bEditMode = edit_mode_check_box->get_bool_value();
        enable_tools(config::settings::general.bEditMode);
    }
    if (reload_button && reload_button->take_event(ui::kEventActivated))
        reload_ui_variables();
    if (restore_button && restore_button->take_event(ui::kEventActivated))
        restore_module_data();
    // Reverses the offset used in create(): item 4, "Lod-2", gives 2.
    if (lod_selector && lod_selector->take_event(ui::kEventActivated))
        scene::edit_mode_forced_lod() = lod_selector->get_int_value() - kLodSelectorOffset;
    if (template_button && template_button->take_event(ui::kEventActivated))
        write_language_template(false, "ui_create_language_template_generated");
    if (mark_button && mark_button->take_event(ui::kEventActivated))
        write_language_template(true, "ui_create_language_template_generated_marked");
    (void)frame.handle_input();
}

}  // namespace zyn::windows
