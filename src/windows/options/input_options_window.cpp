/*
 * Builds the options tab for the interface language, the mouse and Alt+F4, and writes changed
 * values straight into the global settings. On creation the rows are filled from those settings
 * and the widget pointers are kept; each update then asks the widgets for events and copies new
 * values back. A new language goes to the language table first, because the font paths, the
 * textures and the key texts read afterwards depend on it. The tab then asks its frame to reopen
 * it, since labels already built would keep the old texts.
 */
#include "windows/options/input_options_window.h"

#include <algorithm>
#include <iterator>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/text/language_table.h"
#include "input/game_keys.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/window_id.h"
#include "windows/options/options_applies.h"

namespace zyn::windows {

namespace {

constexpr float kInputControlScale = 0.02f;
constexpr const char* kInputDefaultFontDescription = "Data\\font_data.xml";

// Both fonts read again for the current language, in place, so that every
// widget keeps drawing with them.
void reload_interface_fonts()
{
    core::LanguageTable& languages = core::language_table();
    // An empty language, or a name that is_safe_folder_name turns down, leaves the language path
    // empty, so such a name does not end up in a file path. The default description is handed to
    // load in either case. The language "german", for example, gives
    // Data\languages\german\font_data.xml.
    const core::EngineString& language = languages.language();
    const core::EngineString language_path =
        language.empty() || !core::is_safe_folder_name(language)
            ? core::EngineString()
            : core::EngineString("Data\\languages\\").concat(language).concat_cstr("\\font_data.xml");
    const core::EngineString default_path(kInputDefaultFontDescription);
    for (ui::UiFont* font : {ui::main_font(), ui::message_font()}) {
        if (!font)
            continue;
        // The factor belongs to the language, so it is taken again on each reload, before the font
        // is read.
        font->tab_factor = languages.get_font_scale();
        font->load(language_path, default_path, config::settings::font.fScale);
    }
    // The loop loads both fonts with fScale; the message font gets its own scale on top, so this
    // has to follow the loading.
    if (ui::UiFont* messages = ui::message_font())
        messages->apply_scale(config::settings::font.fMessagesScale);
}

}  // namespace

void switch_interface_language(const core::EngineString& language)
{
    // Must come before the fonts: reload_interface_fonts takes no argument and asks the table for
    // the current language.
    core::language_table().set_language(language);
    reload_interface_fonts();
    // The textures drawn in the language's own version are read from its folder.
    reload_textures(false, false, true);
    // The keys' texts come from the language; the player's bindings stay.
    input::GameKey kept[input::kGameKeyCount][input::kGameKeySlots];
    std::copy(&input::game_key_bindings[0][0], &input::game_key_bindings[0][0] + std::size(kept) * 2, &kept[0][0]);
    input::define_game_keys();
    std::copy(&kept[0][0], &kept[0][0] + std::size(kept) * 2, &input::game_key_bindings[0][0]);
}

void InputOptionsWindow::create()
{
    // The five rows below are separated by four next_row calls. A row added or removed here needs
    // kRowCount changed with it, because the frame places the first row by that count.
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::input_options), kRowCount);
    config::settings::InputSettings& input = config::settings::input;

    language_label = &frame.add_row_label(core::EngineString("language_text"), core::EngineString("ui_language_zyn2"));
    language_combo = &ui::create_combo_box(frame.rows_container(), core::EngineString("language_button"), frame.combo_x,
                                           frame.control_y, kInputControlScale);
    // The vector is emptied first so that its indexes and the combo's item numbers both start at 0
    // and stay equal; update relies on that to turn the chosen number back into a folder name.
    languages.clear();
    core::list_languages(languages);
    const core::EngineString& current = core::language_table().language();
    for (size_t i = 0; i < languages.size(); ++i) {
        language_combo->add_item(languages[i]);
        // If the current language is not among the listed ones, no item is selected here.
        if (languages[i] == current)
            language_combo->set_int_value(static_cast<int32_t>(i));
    }
    frame.next_row();

    mouse_sensitivity_label = &frame.add_row_label(core::EngineString("mouse_sensitivity_text"),
                                                   core::EngineString("ui_mouse_sensitivity"));
    mouse_sensitivity_slider = &ui::create_slider(frame.rows_container(),
                                                  core::EngineString("mouse_sensitivity_slider"), frame.slider_x,
                                                  frame.control_y, kInputControlScale);
    // The setting is edited as a fraction from 0 to 1; the range is set before the value.
    mouse_sensitivity_slider->float_min = 0.0f;
    mouse_sensitivity_slider->float_max = 1.0f;
    mouse_sensitivity_slider->set_float_value(input.fMouseSensitivity);
    frame.next_row();

    invert_x_check = &frame.add_check_box(core::EngineString("invert_mouse"),
                                          core::EngineString("ui_invert_mouse_x_axis"));
    invert_x_check->set_bool_value(input.bInvertMouseX);
    frame.next_row();
    invert_y_check = &frame.add_check_box(core::EngineString("invert_mouse"),
                                          core::EngineString("ui_invert_mouse_y_axis"));
    invert_y_check->set_bool_value(input.bInvertMouseY);
    frame.next_row();
    alt_f4_check = &frame.add_check_box(core::EngineString("fast_quit"), core::EngineString("ui_enable_alt_f4"));
    // This switch is kept with the general settings, not with the input ones like the rows above.
    alt_f4_check->set_bool_value(config::settings::general.bEnableAltF4);
    frame.scroll_panel->fit_to_children();
}

void InputOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    if (language_combo && language_combo->take_event(ui::kEventActivated)) {
        const int32_t chosen = language_combo->get_int_value();
        // With three languages the values 0, 1 and 2 pass, while -1 or 3 changes nothing. The sign
        // is tested before the cast to size_t, which would turn -1 into a huge index.
        if (chosen >= 0 && chosen < static_cast<int32_t>(languages.size())) {
            switch_interface_language(languages[static_cast<size_t>(chosen)]);
            // The frame acts on this in handle_input at the end of this same update, taking this
            // tab's own window as the target.
            frame.reopen_requested = true;
        }
    }
    config::settings::InputSettings& input = config::settings::input;
    // The widget pointers are null until create has run, hence the test before each one is asked.
    if (mouse_sensitivity_slider && mouse_sensitivity_slider->take_event(ui::kEventActivated))
        input.fMouseSensitivity = mouse_sensitivity_slider->get_float_value();
    if (invert_x_check && invert_x_check->take_event(ui::kEventActivated))
        input.bInvertMouseX = invert_x_check->get_bool_value();
    if (invert_y_check && invert_y_check->take_event(ui::kEventActivated))
        input.bInvertMouseY = invert_y_check->get_bool_value();
    if (alt_f4_check && alt_f4_check->take_event(ui::kEventActivated))
        config::settings::general.bEnableAltF4 = alt_f4_check->get_bool_value();
    (void)frame.handle_input();
}

}  // namespace zyn::windows
