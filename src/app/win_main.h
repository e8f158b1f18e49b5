#pragma once
// The program entry: brings the program up in a fixed order, hands control
// to the main window's message loop, and afterwards either returns or starts
// the program again with the rebuilt command line.

#include <memory>
#include <string>
#include <vector>

namespace zyn::platform {
class Window;
}
namespace zyn::core {
struct GameContext;
struct SystemInfo;
}  // namespace zyn::core

namespace zyn::app {

class CommandLine;

}  // namespace zyn::app
namespace zyn::network {
struct ServerJoinRequest;
}

namespace zyn::app {

// arguments: the words after the program name. window: the main window's
// message source. Returns the process exit code.
int win_main(const std::vector<std::string>& arguments, std::unique_ptr<platform::Window> window);

// First run: the thread and texture settings follow the machine, then the
// configuration is saved so the next start reads them.
void apply_first_run_settings(const core::SystemInfo& info);

// The arguments of the restarted program: the command line with the
// switches the restart sets (--module, --address, --no-intro and, for a
// campaign server, --campaign) from the game context and the server to join,
// and without "--password": the password goes in the new process's
// environment (restart_password.h).
std::vector<std::string> build_restart_arguments(CommandLine& command_line, const core::GameContext& context,
                                                 const zyn::network::ServerJoinRequest& join);

}  // namespace zyn::app
