#pragma once
// The clipboard. The headless backend keeps the text in the process.

#include <string>

namespace platform {

bool set_clipboard_text(const std::string& text);  // false when the clipboard cannot be opened
std::string get_clipboard_text();                   // empty when there is none

}  // namespace platform
