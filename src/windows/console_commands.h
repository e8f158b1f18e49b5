#pragma once
// The console line's commands. The commands act on the campaign's hook
// scripts, the UI manager and the texture loader, all above the foundation,
// so the game context reaches them through this handler, which the
// program's wiring installs. The default handler does nothing and is never
// in cheat mode.

#include <cstdint>

namespace zyn::core {

class ConsoleCommandHandler {
public:
    virtual ~ConsoleCommandHandler() = default;
    virtual bool cheat_mode() const = 0;                               // [General] bCheatMode
    virtual void run_cheat_menu_hook(int32_t first, int32_t second) = 0;  // hook script "game_enable_cheat_menu"
    virtual void toggle_ping_samples() = 0;
    virtual void set_ping_samples(bool on) = 0;
    virtual void toggle_mouse_position() = 0;                          // also refreshes its text
    virtual void flush_on_demand_textures() = 0;
};

template <class Interface>
class Seam;

Seam<ConsoleCommandHandler>& console_command_handler_seam();
ConsoleCommandHandler& console_command_handler();
void set_console_command_handler(ConsoleCommandHandler* handler);  // null restores the default

}  // namespace zyn::core
