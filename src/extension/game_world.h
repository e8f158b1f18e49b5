#pragma once
// The running game as the script machine sees it: the program's script
// host, which walks the loops over the mission's agents and scene prop
// instances, the network's players, the campaign's parties and the script
// dictionaries' keys, and runs the Lua hook before each block.

#include "core/math/vec4.h"
#include "script/interpreter/script_host.h"

namespace zyn::extension {

class GameScriptHost final : public script::ScriptHost {
public:
    // The Lua hook of the block's script, when module Lua has one.
    bool before_block(const script::StatementBlock& block, int32_t& param_count, int64_t* params) override;
    [[nodiscard]] bool may_hook_blocks() const override;
    // Parties: none (the campaign's Game keeps no party table), the value 0.
    // Agents: every live slot of the running mission's agent pool in id
    // order, those within a radius of a position register, or the agent
    // grid's search (game_world_agents.cpp). Scene prop instances: the live
    // mission objects, of a kind and an object type when given. Players:
    // the network session's connected slots, from 0 or 1. A dictionary's
    // keys in key order, each put in the string register; the walk keeps
    // the handle and the position of its key and looks both up again at
    // every step, so a loop body that removes keys or frees the dictionary
    // cannot leave it pointing at freed entries: a freed dictionary ends
    // the walk.
    script::LoopStep begin_walk(const script::Statement& opener, int64_t* locals,
                                script::LoopWalkState& state) override;
    script::LoopStep continue_walk(const script::Statement& opener, int64_t* locals, int32_t cursor,
                                   script::LoopWalkState& state) override;
};

GameScriptHost& game_script_host();

// The agent loop's walks (game_world_agents.cpp).
[[nodiscard]] script::LoopStep begin_agent_walk(const script::Statement& opener, int64_t* locals,
                                                script::LoopWalkState& state);
[[nodiscard]] script::LoopStep continue_agent_walk(int32_t cursor, script::LoopWalkState& state);
// The next live agent after `after` (-1 for the first) in the running
// mission's pool; the slot count when none is left (0 without a mission).
[[nodiscard]] int32_t next_live_agent(int32_t after);
// The next live mission object after `after` (-1 for the first) of the kind
// (when above 0) and the object type plus one (when above 0); the slot
// count when none is left (0 without a mission).
[[nodiscard]] int32_t next_live_prop_instance(int64_t kind, int64_t type_plus_one, int32_t after);
// The agent grid's search around a point, continued by continue_agent_walk.
[[nodiscard]] script::LoopStep begin_agent_grid_walk(const core::Vec4& origin, float radius,
                                                     script::LoopWalkState& state);

}  // namespace zyn::extension
