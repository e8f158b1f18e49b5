/*
 * Moves the server password from a restarting process to its successor. launch_restart pairs the
 * rebuilt arguments with an environment entry holding the password, and take_start_password reads
 * that entry at the next start, before it considers the command line.
 */
#include "app/restart_password.h"

#include "app/command_line.h"
#include "app/win_main.h"
#include "network/join/server_join_request.h"

namespace zyn::app {

std::vector<std::string> build_restart_environment(const zyn::network::ServerJoinRequest& join)
{
    return {std::string(kRestartPasswordVariable) + "=" + join.server_password.c_str()};
}

platform::ProcessId launch_restart(const std::string& program, CommandLine& command_line,
                                   const core::GameContext& context, const zyn::network::ServerJoinRequest& join)
{
    // The two builders may run in either order: one edits the command line, the other reads only
    // the join request.
    return platform::launch_process(program, build_restart_arguments(command_line, context, join),
                                    build_restart_environment(join));
}

core::EngineString take_start_password(const CommandLine& command_line)
{
    std::string handed_over;
    if (platform::take_environment_variable(kRestartPasswordVariable, handed_over))
        return core::EngineString(handed_over.c_str());
    return command_line.get_switch("--password", core::EngineString());
}

}  // namespace zyn::app
