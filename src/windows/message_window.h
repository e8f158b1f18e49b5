#pragma once
// The message window (WindowId::message): a message or a question with two
// buttons, pushed over the current window. For now it keeps what it was set
// up with; its widgets and the click that writes the answer come with the
// options windows.

#include <cstdint>

#include "ui/window_stack/game_window.h"

namespace zyn::windows {

class MessageWindow final : public ui::GameWindow {
public:
    // Opens over the current stack: nothing beneath it is closed.
    [[nodiscard]] bool is_top_level() const override { return false; }
    // A yes/no question; the player's choice is written to *answer (0 for
    // the first button, 1 for the second) when a button is clicked.
    void setup_yes_no(const core::EngineString& question, const core::EngineString& first_button,
                      const core::EngineString& second_button, int32_t* answer);

    core::EngineString question;
    core::EngineString first_button;
    core::EngineString second_button;
    int32_t* answer = nullptr;  // the caller's slot; must outlive the question
};

}  // namespace zyn::windows
