#pragma once
// The program entry: brings the program up in a fixed order, hands control
// to the main window's message loop, and afterwards either returns or starts
// the program again with the rebuilt command line.

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}

// arguments: the words after the program name. window: the main window's
// message source. Returns the process exit code.
int win_main(const std::vector<std::string>& arguments, std::unique_ptr<platform::Window> window);
