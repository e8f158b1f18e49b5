#pragma once
// The restart hands the server password to the new process in that process's
// environment, never in its arguments: every user of the machine can read a
// process's arguments, its environment only its own user. The new process
// takes the password out of its environment at start, so none of its own
// children inherits it.

#include <string>
#include <vector>

#include "core/text/engine_string.h"
#include "platform/process/process.h"

namespace zyn::core {
struct GameContext;
}
namespace zyn::network {
struct ServerJoinRequest;
}

namespace zyn::app {

class CommandLine;

// The variable that carries the password from the restarting process to the
// restarted one.
inline constexpr char kRestartPasswordVariable[] = "ZYN2_RESTART_PASSWORD";

// The restarted program's environment entries beyond this process's own.
std::vector<std::string> build_restart_environment(const zyn::network::ServerJoinRequest& join);

// Starts the program again with the restart's arguments and environment; 0
// when it cannot be started.
platform::ProcessId launch_restart(const std::string& program, CommandLine& command_line,
                                   const core::GameContext& context, const zyn::network::ServerJoinRequest& join);

// The password to join with: the one a restart handed over (then removed
// from this process's environment), else the value of "--password".
core::EngineString take_start_password(const CommandLine& command_line);

}  // namespace zyn::app
