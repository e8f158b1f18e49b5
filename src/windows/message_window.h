#pragma once
// The message window (registry window 0): a message or a question with two
// buttons, pushed over the current window. For now it keeps what it was set
// up with; its widgets and the click that writes the answer come with the
// options windows.

#include <cstdint>

#include "windows/game_window.h"

class MessageWindow final : public GameWindow {
public:
    static constexpr int32_t kRegistrySlot = 0;

    // A yes/no question; the player's choice is written to *answer (0 for
    // the first button, 1 for the second) when a button is clicked.
    void setup_yes_no(const EngineString& question, const EngineString& first_button,
                      const EngineString& second_button, int32_t* answer);

    EngineString question;
    EngineString first_button;
    EngineString second_button;
    int32_t* answer = nullptr;  // the caller's slot; must outlive the question
};
