#pragma once
// The running game as the script machine sees it: the program's script
// host, which answers from the mission, the running presentation and the
// Lua state.

#include "script/interpreter/script_host.h"

namespace zyn::extension {

class GameScriptHost final : public script::ScriptHost {
public:
    // The Lua hook of the block's script, when module Lua has one.
    bool before_block(const script::StatementBlock& block, int32_t& param_count, int64_t* params) override;
    // A dictionary's keys in key order. The walk keeps the handle and the
    // position of its key and looks both up again at every step, so a loop
    // body that removes keys or frees the dictionary cannot leave it
    // pointing at freed entries: a freed dictionary ends the walk.
    bool begin_dictionary_keys(int64_t handle, script::LoopWalkState& state) override;
    bool next_dictionary_key(script::LoopWalkState& state) override;
    const core::EngineString* dictionary_key(const script::LoopWalkState& state) override;
    // The running presentation's overlays; -1 when none runs.
    int32_t presentation_overlay_count() override;
    // The running mission's agent pool, its agents near a position register
    // and its agent grid (game_world_agents.cpp).
    int32_t agent_slot_count() override;
    int32_t next_live_agent(int32_t after) override;
    bool is_live_agent(int32_t id) override;
    bool is_agent_within(int32_t agent, int32_t position_register, float radius) override;
    int32_t begin_agent_search(int32_t position_register, float radius, script::LoopWalkState& state) override;
    int32_t next_agent_search(script::LoopWalkState& state) override;
};

GameScriptHost& game_script_host();

}  // namespace zyn::extension
