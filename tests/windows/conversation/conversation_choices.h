#pragma once
// The texts of the conversation window's answer buttons that show, in
// screen order.

#include <string>
#include <vector>

#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "windows/conversation/conversation_window.h"

namespace zyn::windows {

inline std::vector<std::string> shown_choices(const ConversationWindow& window)
{
    std::vector<std::string> texts;
    for (const ui::ImageButton* button : window.choice_buttons) {
        if ((button->state & ui::Widget::kHiddenState) == 0)
            texts.emplace_back(button->text.c_str());
    }
    return texts;
}

}  // namespace zyn::windows
