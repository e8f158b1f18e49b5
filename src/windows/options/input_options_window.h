#pragma once
// InputOptionsWindow (WindowId::input_options, root "input_options"): the
// interface language, the mouse's sensitivity and axis inversion and the
// Alt+F4 quick exit. Choosing a language switches the whole interface at
// once: the texts, both fonts and the game keys' names (the player's key
// bindings stay), and the tab rebuilds itself in the new language.

#include <vector>

#include "core/text/engine_string.h"
#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class CheckBox;
class ComboBox;
class Slider;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class InputOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "input_options";
    static constexpr int32_t kRowCount = 5;

    void create() override;
    void update(float seconds) override;

    ui::Widget* language_label = nullptr;
    ui::ComboBox* language_combo = nullptr;
    ui::Widget* mouse_sensitivity_label = nullptr;
    ui::Slider* mouse_sensitivity_slider = nullptr;
    ui::CheckBox* invert_x_check = nullptr;
    ui::CheckBox* invert_y_check = nullptr;
    ui::CheckBox* alt_f4_check = nullptr;
    std::vector<core::EngineString> languages;  // the combo's items
};

// The switch to the language (a folder's name): the language table (which
// writes language.txt), the fonts, and the game keys' texts in the new
// language with every binding kept as it was.
void switch_interface_language(const core::EngineString& language);

}  // namespace zyn::windows
