#pragma once
// A message or question box asked for by a caller that cannot reach the
// message window's class (the script operations): the caller fills the
// request and pushes WindowId::message, and the window takes the request
// when it opens.

#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::ui {

constexpr int32_t kMessageBoxMessage = 0;   // a message and one button
constexpr int32_t kMessageBoxQuestion = 1;  // a question and two buttons

struct MessageBoxRequest {
    bool pending = false;  // set by the caller, cleared by the window that takes it
    int32_t mode = kMessageBoxMessage;
    core::EngineString text;
    core::EngineString first_button;
    core::EngineString second_button;  // a question's only
    // Where the message window writes a question's answer (0 for the first
    // button, 1 for the second or Escape). The caller's slot; it must
    // outlive the question.
    int32_t* answer = nullptr;
};

MessageBoxRequest& message_box_request();

}  // namespace zyn::ui
