#pragma once
// OptionsTabWindow: the base of the options tabs this library builds. Each
// tab is a full-screen window with its frame; leaving it (Done, another tab)
// is the frame's to decide, and its close resets the UI.

#include "ui/window_stack/game_window.h"
#include "windows/options/options_frame.h"

namespace zyn::ui {
class ScreenRoot;
}

namespace zyn::windows {

class OptionsTabWindow : public ui::GameWindow {
public:
    void close() override { close_options_window(frame); }
    [[nodiscard]] bool is_top_level() const override { return true; }
    [[nodiscard]] bool shows_cursor() const override { return true; }

    ui::ScreenRoot* root = nullptr;
    OptionsFrame frame;

protected:
    // The UI reset, the root of that name and the frame for the rows.
    void start_options_tab(const char* root_name, int32_t own_id, int32_t rows);
};

}  // namespace zyn::windows
