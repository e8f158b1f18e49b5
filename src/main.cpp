// zyn2: the game executable. Builds the application, wires the services of
// the subsystems into the application shell and runs the program entry.

#include <string>
#include <vector>

#include "app/application.h"
#include "app/console_command_services.h"
#include "app/engine_services.h"
#include "app/graphics_services.h"
#include "app/input_state_services.h"
#include "app/module_load_services.h"
#include "app/win_main.h"
#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "core/profiler.h"
#include "extension/extension_operation_executor.h"
#include "extension/lua_host.h"
#include "mission/mission.h"
#include "network/network_bit_widths.h"
#include "network/network_manager.h"
#include "operations/base_operation_executor.h"
#include "platform/window/window.h"
#include "resources/renderer.h"
#include "resources/resource_loading.h"
#include "resources/resource_manager.h"
#include "scene/physics_bridge.h"
#include "script/module_data_loading.h"
#include "script/module_data_reload.h"
#include "script/module_record_arrays.h"
#include "script/script_host.h"
#include "ui/ui_manager.h"
#include "ui/ui_widgets.h"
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
    set_operation_executor(&base_operation_executor());
    set_extension_operations(&extension_operation_executor());

    GraphicsServices& graphics = graphics_services();
    graphics.renderer = &renderer();
    graphics.ui = &ui_manager();
    graphics.module_data = &module_data_reload();
    graphics.windows = &window_stack();
    graphics.network = &network_manager();
    graphics.input = &input_state_services();

    ModuleLoadServices& loading = module_load_services();
    loading.resources = &resource_loading();
    loading.module_data = &module_data_loading();
    loading.campaign = &campaign_loading();
    loading.widgets = &ui_widgets();
    loading.windows = &window_stack();
    loading.network = &network_bit_widths();
}

}  // namespace

int main(int argc, char** argv)
{
    wire_services();
    Application app;
    set_application(&app);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const int exit_code = win_main(arguments, std::make_unique<platform::HeadlessWindow>());
    // A profile still being written is completed at exit.
    shutdown_profiler();
    set_application(nullptr);
    return exit_code;
}
