#pragma once
// The program entry: brings the program up in a fixed order, hands control
// to the main window's message loop, and afterwards either returns or starts
// the program again with the rebuilt command line.

#include <memory>
#include <string>
#include <vector>

class CommandLine;
struct GameContext;
struct SystemInfo;

namespace platform {
class Window;
}
namespace zyn::network {
struct ServerJoinRequest;
}

// arguments: the words after the program name. window: the main window's
// message source. Returns the process exit code.
int win_main(const std::vector<std::string>& arguments, std::unique_ptr<platform::Window> window);

// First run: the thread and texture settings follow the machine, then the
// configuration is saved so the next start reads them.
void apply_first_run_settings(const SystemInfo& info);

// The arguments of the restarted program: the command line with the
// switches the restart sets (--module, --password, --address, --no-intro and,
// for a campaign server, --campaign) from the game context and the server
// to join.
std::vector<std::string> build_restart_arguments(CommandLine& command_line, const GameContext& context,
                                                 const zyn::network::ServerJoinRequest& join);
