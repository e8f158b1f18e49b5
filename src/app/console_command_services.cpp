/*
 * Connects console commands to the running subsystems through one shared object that has no fields
 * of its own. Each method either reads a setting or forwards straight to the script machine, the
 * UI manager or the resource manager.
 */
#include "app/console_command_services.h"

#include "config/application_settings.h"
#include "resources/resource_manager.h"
#include "script/hooks/engine_hooks.h"
#include "ui/manager/ui_manager.h"

namespace zyn::app {

EngineConsoleCommands& engine_console_commands()
{
    static EngineConsoleCommands commands;
    return commands;
}

bool EngineConsoleCommands::cheat_mode() const { return config::settings::general.bCheatMode; }

// The call's result is dropped, so the console has nothing to report back about the script.
void EngineConsoleCommands::run_cheat_menu_hook(int32_t first, int32_t second)
{
    (void)script::run_engine_script(script::kHookGameEnableCheatMenu, first, second);
}

void EngineConsoleCommands::toggle_ping_samples() { ui::ui_manager().toggle_ping_samples(); }

void EngineConsoleCommands::set_ping_samples(bool on) { ui::ui_manager().set_ping_samples(on); }

void EngineConsoleCommands::toggle_mouse_position() { ui::ui_manager().toggle_mouse_position(); }

void EngineConsoleCommands::flush_on_demand_textures() { resources::resource_manager().release_ondemand_full_textures(); }

}  // namespace zyn::app
