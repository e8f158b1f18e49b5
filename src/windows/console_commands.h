#pragma once
// The console line's commands, which the map window's and the battle
// window's command lines run: they act on the campaign's hook scripts, the
// UI manager's debug overlays, the texture loader and the game's pending
// screens ("presentation <name>" queues the module's presentation of that
// name), all below the screens, and the custom battle ("custom_battle [men
// per side]", windows/battle/custom_battle.h).
// The line itself goes into the game context's history.

#include <cstdint>

namespace zyn::core {
class EngineString;
struct GameContext;
}  // namespace zyn::core

namespace zyn::windows {

constexpr int32_t kCheatMenuHook = 4;  // the hook script "game_enable_cheat_menu"

// The console's key: in cheat mode, Ctrl+Shift+B outside a battle runs
// "custom_battle". Once a frame, before the top window's update.
void handle_console_keys();

// Runs the line's console command, if any, then appends the line to the history.
void run_console_command(core::GameContext& context, const core::EngineString& line);

}  // namespace zyn::windows
