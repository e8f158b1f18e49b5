#pragma once
// The console commands' handler of the running program: it checks the cheat
// mode setting and passes each command to the subsystem that owns it.

#include "core/context/console_commands.h"

namespace zyn::app {

class EngineConsoleCommands final : public core::ConsoleCommandHandler {
public:
    bool cheat_mode() const override;
    void run_cheat_menu_hook(int32_t first, int32_t second) override;
    void toggle_ping_samples() override;
    void set_ping_samples(bool on) override;
    void toggle_mouse_position() override;
    void flush_on_demand_textures() override;
};

EngineConsoleCommands& engine_console_commands();

}  // namespace zyn::app
