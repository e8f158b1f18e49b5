#include "extension/game_world.h"

#include <cstdint>
#include <iterator>

#include "extension/collections/key_value_dictionary.h"
#include "extension/collections/script_handles.h"
#include "extension/lua/lua_hooks.h"
#include "extension/lua/lua_host.h"
#include "windows/presentation.h"

// The campaign's parties are not built yet, so the host's other answers are
// still the ones its interface gives for a program without them.

namespace zyn::extension {

namespace {

// The walk's state: the dictionary's handle and the position of the current key.
constexpr int32_t kWalkHandle = 0;
constexpr int32_t kWalkPosition = 1;

// The dictionary of the walk, or null (no message: a loop over no dictionary runs no round).
const KeyValueDictionary* walked_dictionary(const script::LoopWalkState& state)
{
    const int64_t handle = state.words[kWalkHandle];
    if (handle < INT32_MIN || handle > INT32_MAX)
        return nullptr;
    const ScriptHandles& handles = script_handles();
    return static_cast<const KeyValueDictionary*>(
        handles.handle_pool.get(handles.dictionary_type_tag, static_cast<int32_t>(handle)));
}

bool stands_on_key(const script::LoopWalkState& state)
{
    const KeyValueDictionary* dictionary = walked_dictionary(state);
    return dictionary != nullptr && state.words[kWalkPosition] < dictionary->count();
}

}  // namespace

bool GameScriptHost::begin_dictionary_keys(int64_t handle, script::LoopWalkState& state)
{
    state.words[kWalkHandle] = handle;
    state.words[kWalkPosition] = 0;
    return stands_on_key(state);
}

bool GameScriptHost::next_dictionary_key(script::LoopWalkState& state)
{
    ++state.words[kWalkPosition];
    return stands_on_key(state);
}

const core::EngineString* GameScriptHost::dictionary_key(const script::LoopWalkState& state)
{
    if (!stands_on_key(state))
        return nullptr;
    const core::KeyValueMap& entries = walked_dictionary(state)->entries();
    return &std::next(entries.begin(), state.words[kWalkPosition])->first;
}

int32_t GameScriptHost::presentation_overlay_count()
{
    const windows::Presentation* running = windows::running_presentation();
    return running ? running->overlay_count() : -1;
}

bool GameScriptHost::before_block(const script::StatementBlock& block, int32_t& param_count, int64_t* params)
{
    return lua_call_script_hook(block, param_count, params);
}

GameScriptHost& game_script_host()
{
    static GameScriptHost host;
    return host;
}

}  // namespace zyn::extension
