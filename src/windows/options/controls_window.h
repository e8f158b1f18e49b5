#pragma once
// ControlsWindow (WindowId::controls_options, root "options"): the tab in
// which the player rebinds the 95 game keys. Each key has a row with its
// text and two binding buttons; clicking one waits for a key combination:
// the keys held while another key is released become its modifiers (at most
// two, in key-code order), Escape cancels. The bindings change at once; the
// binding files are written when the tab is left after a change. Undo gives
// back the bindings of the moment the tab opened, the default button the
// bindings the game starts with.

#include <cstdint>

#include "input/game_keys.h"
#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class ImageButton;
class TextButton;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class ControlsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "options";
    static constexpr int32_t kRowCount = 100;
    static constexpr int32_t kSectionCount = 4;

    void create() override;
    void update(float seconds) override;

    // Every button shows its binding's text, unpressed; undo only after a change.
    void refresh_bindings();

    ui::TextButton* undo_button = nullptr;
    ui::TextButton* default_button = nullptr;
    ui::Widget* key_labels[input::kGameKeyCount] = {};
    // Two per game key: 2k the first binding, 2k + 1 the second.
    ui::ImageButton* binding_buttons[input::kGameKeyCount * input::kGameKeySlots] = {};
    ui::Widget* press_key_text = nullptr;
    ui::Widget* section_headings[kSectionCount] = {};
    int32_t capture_key = -1;  // the game key whose binding is being captured; -1 none
    int32_t capture_binding = 0;
    bool ignore_left_release = false;
    bool modified = false;

private:
    void start_capture_from_buttons();
    void capture_from_keys();
    void restore_default_keys();
};

}  // namespace zyn::windows
