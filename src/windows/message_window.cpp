#include "windows/message_window.h"

void MessageWindow::setup_yes_no(const EngineString& question_text, const EngineString& first,
                                 const EngineString& second, int32_t* answer_slot)
{
    question = question_text;
    first_button = first;
    second_button = second;
    answer = answer_slot;
}
