#pragma once
// The running game as the script machine and the operations see it: the
// program's script host and operation world, which answer from the
// campaign, the mission, the window stack, the UI and the Lua state.

#include "operations/operation_world.h"
#include "script/script_host.h"

class GameScriptHost final : public ScriptHost {
public:
    // The Lua hook of the block's script, when module Lua has one.
    bool before_block(const StatementBlock& block, int32_t& param_count, int64_t* params) override;
    int32_t lua_stack_size() override;
    // A dictionary's keys in key order. The walk keeps the handle and the
    // position of its key and looks both up again at every step, so a loop
    // body that removes keys or frees the dictionary cannot leave it
    // pointing at freed entries: a freed dictionary ends the walk.
    bool begin_dictionary_keys(int64_t handle, LoopWalkState& state) override;
    bool next_dictionary_key(LoopWalkState& state) override;
    const EngineString* dictionary_key(const LoopWalkState& state) override;
};

class GameOperationWorld final : public OperationWorld {};

GameScriptHost& game_script_host();
GameOperationWorld& game_operation_world();
