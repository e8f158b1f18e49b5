#pragma once
// EditModeOptionsWindow (WindowId::edit_mode_options, root
// "ui_edit_mode_options"): the last options tab. It switches the program's
// edit mode ([General] bEditMode) and, while edit mode is on, offers the
// module maker's tools: reloading the UI layout variables, reloading the
// module data, forcing one level of detail on every entity of the scene, and
// writing a language template for translators (with or without the
// untranslated lines marked). The tools are disabled while edit mode is off.

#include <cstdint>

#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class ArrowSelector;
class CheckBox;
class TextButton;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

// Writes the language template of the loaded campaign; with
// mark_untranslated the lines without a translation are marked. True when
// the template was written.
using LanguageTemplateWriter = bool (*)(bool mark_untranslated);
// The writer the template buttons start; null while the program has none.
LanguageTemplateWriter& language_template_writer();

class EditModeOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "ui_edit_mode_options";
    static constexpr int32_t kRowCount = 7;
    // The selector's items: "ui_freeze", "ui_auto", then levels 0 to 4.
    static constexpr int32_t kLodSelectorOffset = 2;

    void create() override;
    void update(float seconds) override;

    ui::CheckBox* edit_mode_check_box = nullptr;
    ui::TextButton* reload_button = nullptr;
    ui::TextButton* restore_button = nullptr;
    ui::Widget* lod_label = nullptr;
    ui::ArrowSelector* lod_selector = nullptr;
    ui::Widget* template_label = nullptr;
    ui::TextButton* template_button = nullptr;
    ui::TextButton* mark_button = nullptr;

private:
    void enable_tools(bool enabled);
    void write_language_template(bool mark_untranslated, const char* written_key);
};

}  // namespace zyn::windows
