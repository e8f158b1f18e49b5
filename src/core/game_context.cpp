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

GameContext::GameContext() : parser(float_registers, position_registers)
{
    module_download_url = game_context_settings().module_download_url;
    for (Position& p : position_registers) {
        p.s = Vec4{};
        p.f = Vec4{};
        p.u = Vec4{};
        p.origin = Vec4{};
    }
    mission_end_timer.init(0);
    for (Timer& timer : script_timers)
        timer.init(0);
    reset();
    for (int32_t n = 0; n < 32; ++n)
        low_bit_masks[n] = (1u << n) - 1u;
    low_bit_masks[32] = 0xFFFFFFFFu;
    open_mumble_link("MumbleLink");
    dictionary_type_tag = handle_pool.add_type_name("dictionary");
    array_type_tag = handle_pool.add_type_name("array");
}

GameContext::~GameContext()
{
    for (FreeListPool& pool : nav_node_pools)
        pool.release_all();
    // The world map's scene and kept cells belong to the campaign's types.
    if (world_map_teardown)
        world_map_teardown(*this);
    handle_pool.clear();
}

void GameContext::reset()
{
    module_download_url = game_context_settings().module_download_url;
    screenshot_counter = 0;
    for (int64_t& param : trigger_params)
        param = kUnsetTriggerParam;
    trigger_result = 0;
    fixed_point_multiplier = 100;
    requested_music_track = -1;
    requested_music_fade = 0;
    requested_cue_track = -1;
    global_variables.clear();
    battle_view_scale = 1.3f;
    input_history.clear();
    history_cursor = -1;
}

int64_t GameContext::get_global_variable(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= global_variables.size())
        return 0;
    return global_variables[static_cast<size_t>(index)];
}
