/*
 * Fills the message window's texts, answer slot and mode, either straight from a caller or, on
 * opening, from the shared request.
 */
#include "windows/message_window.h"

namespace zyn::windows {

void MessageWindow::setup_yes_no(const core::EngineString& question_text, const core::EngineString& first,
                                 const core::EngineString& second, int32_t* answer_slot)
{
    question = question_text;
    first_button = first;
    second_button = second;
    answer = answer_slot;
    mode = ui::kMessageBoxQuestion;
}

void MessageWindow::open()
{
    ui::MessageBoxRequest& request = ui::message_box_request();
    if (!request.pending)
        return;
    // Marks the request as taken, so a later open without a new one keeps the stored question.
    request.pending = false;
    question = request.text;
    first_button = request.first_button;
    second_button = request.second_button;
    answer = request.answer;
    mode = request.mode;
}

}  // namespace zyn::windows
