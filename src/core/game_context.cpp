/*
 * Builds the process-wide shared state on first use and brings its per-game part back to defaults
 * in reset, which construction runs too.
 */
#include "core/game_context.h"

GameContextSettings& game_context_settings()
{
    static GameContextSettings settings;
    return settings;
}

GameContext& game_context()
{
    static GameContext context;
    return context;
}

ScriptRegisters& script_registers() { return game_context().script; }

GameContext::GameContext() : parser(script.float_registers, script.position_registers)
{
    battle.mission_end_timer.init(0);
    for (Timer& timer : script_timers)
        timer.init(0);
    reset();
    for (int32_t n = 0; n < 32; ++n)
        low_bit_masks[n] = (1u << n) - 1u;
    // The loop stops at 31 because shifting a 32-bit value by 32 is undefined.
    low_bit_masks[32] = 0xFFFFFFFFu;
    open_mumble_link("MumbleLink");
}

GameContext::~GameContext()
{
    for (FreeListPool& pool : nav_node_pools)
        pool.release_all();
    // The world map's scene and kept cells belong to the campaign's types.
    if (world_map.teardown)
        world_map.teardown(world_map);
}

void GameContext::reset()
{
    // Read from the settings at each reset, so a setting changed later takes effect with the next
    // one.
    addresses.module_download_url = game_context_settings().module_download_url;
    screenshot_counter = 0;
    script.reset();
    music = MusicRequests{};
    battle.battle_view_scale = 1.3f;
    console.clear();
}
