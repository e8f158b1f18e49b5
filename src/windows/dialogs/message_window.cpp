#include "windows/dialogs/message_window.h"

namespace zyn::windows {

void MessageWindow::setup_yes_no(const core::EngineString& question_text, const core::EngineString& first,
                                 const core::EngineString& second, int32_t* answer_slot)
{
    question = question_text;
    first_button = first;
    second_button = second;
    answer = answer_slot;
}

}  // namespace zyn::windows
