#pragma once
// The clipboard: the desktop's while an SDL2 window is open, else a text
// kept in the process (the headless backend).

#include <string>

namespace zyn::platform {

bool set_clipboard_text(const std::string& text);  // false when the clipboard cannot be opened
std::string get_clipboard_text();                  // empty when there is none

}  // namespace zyn::platform
