#include "core/context/game_context.h"

namespace zyn::core {

GameContextSettings& game_context_settings()
{
    static GameContextSettings settings;
    return settings;
}

ScriptRegisters& script_registers() { return game_context().script; }

GameContext::GameContext() : parser(script.float_registers, script.position_registers)
{
    for (Timer& timer : script_timers)
        timer.init(0);
    reset();
    open_mumble_link("MumbleLink");
}

void GameContext::reset()
{
    addresses.module_download_url = game_context_settings().module_download_url;
    screenshot_counter = 0;
    script.reset();
    console.clear();
}

// The windows call next_history_line for Up and previous_history_line for
// Down: Up walks from the newest line back (the history's previous_line),
// Down forward (its next_line).
const EngineString& GameContext::next_history_line() { return console.previous_line(); }

const EngineString& GameContext::previous_history_line() { return console.next_line(); }

}  // namespace zyn::core
