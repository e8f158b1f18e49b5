// zyn2: the game executable. Builds the application, wires the services of
// the subsystems into the application shell and runs the program entry.

#include <string>
#include <vector>

#include "app/application.h"
#include "app/console_command_services.h"
#include "app/engine_services.h"
#include "app/win_main.h"
#include "campaign/game.h"
#include "extension/lua_host.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "platform/window/window.h"
#include "resources/resource_manager.h"
#include "scene/physics_bridge.h"
#include "script/module_record_arrays.h"
#include "ui/ui_manager.h"
#include "windows/window_stack.h"

namespace {

void wire_services()
{
    EngineServices& services = engine_services();
    services.module_records = &module_record_arrays();
    services.resources = &resource_manager();
    services.physics = &physics_bridge();
    services.mission = &mission_holder();
    services.campaign = &game_holder();
    services.ui = &ui_manager();
    services.windows = &window_stack();
    services.network = &network_manager();
    services.lua = &lua_host();
    set_console_command_handler(&engine_console_commands());
}

}  // namespace

int main(int argc, char** argv)
{
    wire_services();
    Application app;
    set_application(&app);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int exit_code = win_main(arguments, std::make_unique<platform::HeadlessWindow>());
    set_application(nullptr);
    return exit_code;
}
