#include "extension/game_world.h"

#include <cstdint>
#include <iterator>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "extension/collections/key_value_dictionary.h"
#include "extension/collections/script_handles.h"
#include "extension/lua/lua_hooks.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

int64_t value_of(const script::Statement& statement, int64_t* locals, int32_t index)
{
    return script::evaluate_operand_or_zero(statement, locals, index);
}

// --- scene prop instances ---------------------------------------------------

// The next live mission object after `after` whose kind is operand 1 (when
// above 0) and whose object type is operand 2 minus 1 (when above 0); the
// pool's slot count when none is left. The filters are read at every step.
script::LoopStep next_prop_instance(const script::Statement& opener, int64_t* locals, int32_t after)
{
    if (operations::running_mission() == nullptr)
        return {};
    const int32_t id = next_live_prop_instance(value_of(opener, locals, 1), value_of(opener, locals, 2), after);
    return {id, id < operations::running_mission()->mission_object_pool.count_in_use()};
}

// --- parties ------------------------------------------------------------------

// The campaign's live parties in slot order: a round while the id is below
// the ids the table has issued, which is where its walk ends.
script::LoopStep party_step(int32_t id)
{
    const campaign::Game* campaign = campaign::game();
    return {id, campaign != nullptr && id < campaign->parties.ids_issued()};
}

script::LoopStep first_party()
{
    const campaign::Game* campaign = campaign::game();
    return party_step(campaign != nullptr ? campaign->parties.first_id() : 0);
}

script::LoopStep party_after(int32_t id)
{
    if (const campaign::Game* campaign = campaign::game())
        campaign->parties.next_id(id);
    return party_step(id);
}

// --- players ------------------------------------------------------------------

// The first connected slot from `from`; the player limit when none is left.
script::LoopStep next_connected_player(int32_t from)
{
    const int32_t slots = config::settings::network.iNumPlayersLimit;
    for (int32_t slot = from < 0 ? 0 : from; slot < slots; ++slot) {
        if (operations::is_player_connected(slot))
            return {slot, true};
    }
    return {slots, false};
}

// --- dictionaries -------------------------------------------------------------

// The walk's state: the dictionary's handle and the position of the current key.
constexpr int32_t kWalkHandle = 0;
constexpr int32_t kWalkPosition = 1;
constexpr int32_t kNoKey = -1;  // the value of a walk that stands on no key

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

// The key the walk stands on, or null.
const core::EngineString* walked_key(const script::LoopWalkState& state)
{
    const KeyValueDictionary* dictionary = walked_dictionary(state);
    if (dictionary == nullptr || state.words[kWalkPosition] >= dictionary->count())
        return nullptr;
    return &std::next(dictionary->entries().begin(), state.words[kWalkPosition])->first;
}

// A round with the key in the string register of operand 0 (a bad register
// is reported and the round still runs), or the end of the walk.
script::LoopStep stand_on_key(const script::Statement& opener, int64_t* locals, const script::LoopWalkState& state)
{
    const core::EngineString* key = walked_key(state);
    if (key == nullptr)
        return {kNoKey, false};
    // Register numbers are 32-bit: the operand wraps before the check.
    const int32_t string_register = static_cast<int32_t>(static_cast<uint32_t>(value_of(opener, locals, 0)));
    if (script::check_register_id(string_register))
        script::script_context().string_registers[string_register].assign(*key);
    return {1, true};
}

}  // namespace

int32_t next_live_prop_instance(int64_t kind, int64_t type_plus_one, int32_t after)
{
    const mission::Mission* m = operations::running_mission();
    if (m == nullptr)
        return 0;
    const mission::MissionObjectPool& pool = m->mission_object_pool;
    const int32_t slots = pool.count_in_use();
    int32_t id = after < -1 ? -1 : after;
    for (id = id >= slots ? slots : pool.next_live_index(id); id < slots; pool.next_live_index(id)) {
        const mission::MissionObject& object = m->get_mission_object(id);
        if ((kind <= 0 || object.kind == kind) && (type_plus_one <= 0 || object.type == type_plus_one - 1))
            return id;
    }
    return slots;
}

script::LoopStep GameScriptHost::begin_walk(const script::Statement& opener, int64_t* locals,
                                            script::LoopWalkState& state)
{
    switch (opener.opcode_word) {
    case script::kOpLoopAgents:
        return begin_agent_walk(opener, locals, state);
    case script::kOpLoopPropInstances:
        return next_prop_instance(opener, locals, -1);
    case script::kOpLoopPlayers:
        return next_connected_player(opener.operand_count > 1 && value_of(opener, locals, 1) != 0 ? 1 : 0);
    case script::kOpLoopDictionaryKeys:
        state.words[kWalkHandle] = value_of(opener, locals, 1);
        state.words[kWalkPosition] = 0;
        return stand_on_key(opener, locals, state);
    case script::kOpLoopParties:
        return first_party();
    default:
        return {};
    }
}

script::LoopStep GameScriptHost::continue_walk(const script::Statement& opener, int64_t* locals, int32_t cursor,
                                               script::LoopWalkState& state)
{
    switch (opener.opcode_word) {
    case script::kOpLoopAgents:
        return continue_agent_walk(cursor, state);
    case script::kOpLoopPropInstances:
        return next_prop_instance(opener, locals, cursor);
    case script::kOpLoopPlayers:
        return next_connected_player(cursor + 1);
    case script::kOpLoopDictionaryKeys:
        ++state.words[kWalkPosition];
        return stand_on_key(opener, locals, state);
    case script::kOpLoopParties:
        return party_after(cursor);
    default:
        return {};
    }
}

bool GameScriptHost::before_block(const script::StatementBlock& block, int32_t& param_count, int64_t* params)
{
    return lua_call_script_hook(block, param_count, params);
}

bool GameScriptHost::may_hook_blocks() const { return lua_may_hook_scripts(); }

GameScriptHost& game_script_host()
{
    static GameScriptHost host;
    return host;
}

}  // namespace zyn::extension
