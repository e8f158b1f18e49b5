#include "app/console_command_services.h"

#include "app/engine_services.h"
#include "config/application_settings.h"

EngineConsoleCommands& engine_console_commands()
{
    static EngineConsoleCommands commands;
    return commands;
}

bool EngineConsoleCommands::cheat_mode() const { return settings::general.bCheatMode; }

void EngineConsoleCommands::run_cheat_menu_hook(int32_t first, int32_t second)
{
    if (CampaignServices* campaign = engine_services().campaign)
        (void)campaign->run_engine_script(kCheatMenuHook, first, second);
}

void EngineConsoleCommands::toggle_ping_samples()
{
    if (UiServices* ui = engine_services().ui)
        ui->toggle_ping_samples();
}

void EngineConsoleCommands::set_ping_samples(bool on)
{
    if (UiServices* ui = engine_services().ui)
        ui->set_ping_samples(on);
}

void EngineConsoleCommands::toggle_mouse_position()
{
    if (UiServices* ui = engine_services().ui)
        ui->toggle_mouse_position();
}

void EngineConsoleCommands::flush_on_demand_textures()
{
    if (ResourceServices* resources = engine_services().resources)
        resources->flush_on_demand_textures();
}
