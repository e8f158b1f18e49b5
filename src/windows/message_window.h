#pragma once
// The message window (WindowId::message): a message or a question with two
// buttons, pushed over the current window. For now it keeps what it was set
// up with; its widgets and the click that writes the answer come with the
// options windows.

#include <cstdint>

#include "ui/window_stack/game_window.h"
#include "ui/window_stack/message_box_request.h"

namespace zyn::windows {

class MessageWindow final : public ui::GameWindow {
public:
    // A yes/no question; the player's choice is written to *answer (0 for
    // the first button, 1 for the second) when a button is clicked.
    void setup_yes_no(const core::EngineString& question, const core::EngineString& first_button,
                      const core::EngineString& second_button, int32_t* answer);
    // Takes a pending message box request (ui/window_stack/message_box_request.h).
    void open() override;

    core::EngineString question;
    core::EngineString first_button;
    core::EngineString second_button;
    int32_t* answer = nullptr;  // the caller's slot; must outlive the question
    int32_t mode = ui::kMessageBoxQuestion;
};

}  // namespace zyn::windows
