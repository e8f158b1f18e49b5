#pragma once
// The runners' pictures need an OpenGL device on EGL and a folder to write into.

#include <string>

namespace zyn::tools {

// Before the program starts: whether an OpenGL device can be made on EGL,
// and the folder (made when missing); false with the message, which names
// `program`, when not.
bool prepare_pictures(const std::string& folder, const char* program = "zyn_battle");

}  // namespace zyn::tools
