#pragma once
// The battle runner's program: it starts as zyn2 does (the program's wiring,
// its start-up order, the loading window's stages) on the headless window
// and device and the silent mixer; once the module is loaded it runs the
// runner's work in the game frame and then closes the program through its
// usual shutdown. zyn_battle and the battle benchmark share it.

#include <functional>
#include <string>

namespace zyn::tools {

// Runs the program on the module (in the game folder of ZYN2_HOME, else the
// executable's folder) and `work` once the module is loaded. Returns the
// program's exit code, or 1 when the module never loaded or `work` failed
// (the message on stderr). `video_backend` names the device: "headless", or
// "egl" for pictures drawn without a window. `program` names the runner
// in the failure message.
// A whole decimal number in [low, high] and nothing after it, for the
// runners' options; false leaves `value` unspecified.
bool parse_whole_number(const char* text, long long low, long long high, long long& value);

int run_battle_program(const std::string& module, const std::function<bool()>& work,
                       const char* video_backend = "headless", const char* program = "zyn_battle");

}  // namespace zyn::tools
