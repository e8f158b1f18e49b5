// The game-table iterators for Lua's generic for loop: the campaign's live
// parties, the mission's live agents (all, those within a radius of a point,
// or the agent grid's cells around it), the live mission objects of a kind
// and type, and the connected player slots. Each call of the iterator
// function yields one id and moves on; the pools are read as they are at
// each call, with the rules of the script machine's loops over them.

#include <lua.hpp>

#include <cstdint>
#include <new>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "core/context/script_registers.h"
#include "core/math/position.h"
#include "extension/game_world.h"
#include "extension/lua/lua_game_table.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/checks/id_checks.h"
#include "operations/mission/mission_operands.h"

namespace zyn::extension {

namespace {

enum class IteratedPool : uint8_t { kParties, kAgents, kAgentsWithin, kAgentGrid, kPropInstances, kPlayers };

// The iterator's userdata: where it stands and the rule it began with.
struct IteratorState {
    // Stays 0 once set: a finished iterator keeps answering nil even if its pool grows later.
    uint8_t active = 1;  // 0 once exhausted
    IteratedPool pool = IteratedPool::kParties;
    int32_t current = 0;
    core::Vec4 origin;  // agents within a radius
    float radius = 0.0f;
    bool found = false;  // the grid walk stands on an agent
    script::LoopWalkState walk;
    int32_t kind = 0;  // prop instances: the kind filter (0 or below: any)
    int32_t type = 0;  // and the object type plus one (0 or below: any)
};

// Fetched again at each use and not kept in the state, because the iterator can outlive the
// campaign it was made in. Null makes iterated_is_valid end the loop.
const campaign::PartyTable* iterated_party_table()
{
    const campaign::Game* campaign = campaign::game();
    return campaign != nullptr ? &campaign->parties : nullptr;
}

// Counts slots, not living agents, and serves as the upper bound of the walks. Without a running
// mission it is 0, so no cursor from 0 up is valid.
int32_t iterated_agent_slots()
{
    const mission::Mission* m = operations::running_mission();
    return m != nullptr ? m->agent_pool.count_in_use() : 0;
}

// Measures along all three axes and includes the boundary: an offset of 6, 8, 0 has length 10 and
// is within a radius of 10. The agent number must be a valid slot, which the caller checks first.
bool iterated_is_within(const IteratorState& state, int32_t agent)
{
    const mission::Mission* m = operations::running_mission();
    return m != nullptr && (m->get_agent(agent).position - state.origin).to_vec3().length() <= state.radius;
}

// Looks only at agents after `after`, so -1 starts the search at the first slot. When none is near
// enough the result is at or past the slot count, which iterated_is_valid takes as the end.
int32_t iterated_next_agent_within(const IteratorState& state, int32_t after)
{
    int32_t agent = next_live_agent(after);
    while (agent < iterated_agent_slots() && !iterated_is_within(state, agent))
        agent = next_live_agent(agent);
    return agent;
}

int32_t iterated_object_slots()
{
    const mission::Mission* m = operations::running_mission();
    return m != nullptr ? m->mission_object_pool.count_in_use() : 0;
}

int32_t iterated_next_prop_instance(const IteratorState& state, int32_t after)
{
    return next_live_prop_instance(state.kind, state.type, after);
}

int32_t iterated_player_slots() { return config::settings::network.iNumPlayersLimit; }

// Unlike the agent search, this tests `from` itself, so the advance has to pass the current slot
// plus one. With slots 0 and 3 connected and a limit of 4, starting at 1 gives 3, and starting at
// 4 gives 4, the end.
int32_t iterated_next_player_from(int32_t from)
{
    int32_t slot = from < 0 ? 0 : from;
    while (slot < iterated_player_slots() && !operations::is_player_connected(slot))
        ++slot;
    return slot;
}

// Compares the cursor with the pool's present size, but does not ask again whether the entry under
// it is still live or still within the radius.
bool iterated_is_valid(const IteratorState& state)
{
    switch (state.pool) {
    case IteratedPool::kParties: {
        const campaign::PartyTable* parties = iterated_party_table();
        return parties != nullptr && state.current < parties->ids_issued();
    }
    case IteratedPool::kAgents:
    case IteratedPool::kAgentsWithin:
        return state.current < iterated_agent_slots();
    case IteratedPool::kAgentGrid:
        // The grid walk reports for itself whether it stands on an agent, so its cursor is not
        // compared with the slot count.
        return state.found;
    case IteratedPool::kPropInstances:
        return state.current < iterated_object_slots();
    case IteratedPool::kPlayers:
        return state.current < iterated_player_slots();
    }
    return false;
}

void iterated_advance(IteratorState& state)
{
    switch (state.pool) {
    case IteratedPool::kParties:
        // With the campaign gone the cursor stays where it is, and the next validity check ends
        // the loop.
        if (const campaign::PartyTable* parties = iterated_party_table())
            parties->next_id(state.current);
        return;
    case IteratedPool::kAgents:
        state.current = next_live_agent(state.current);
        return;
    case IteratedPool::kAgentsWithin:
        state.current = iterated_next_agent_within(state, state.current);
        return;
    case IteratedPool::kAgentGrid: {
        // Continues from the walk state that begin_agent_grid_walk filled in, so that state must
        // be carried unchanged from step to step.
        const script::LoopStep step = continue_agent_walk(state.current, state.walk);
        state.current = step.cursor;
        state.found = step.round;
        return;
    }
    case IteratedPool::kPropInstances:
        state.current = iterated_next_prop_instance(state, state.current);
        return;
    case IteratedPool::kPlayers:
        state.current = iterated_next_player_from(state.current + 1);
        return;
    }
}

// Hands out the id under the cursor, or nil, which ends a generic for loop. An id of 0 does not
// end it, since only nil does.
int iterated_call_iterator(lua_State* L)
{
    auto* state = static_cast<IteratorState*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (state == nullptr || state->active == 0 || !iterated_is_valid(*state)) {
        if (state != nullptr)
            state->active = 0;
        lua_pushnil(L);
        return 1;
    }
    lua_pushinteger(L, state->current);
    // The next id is chosen here, before the loop body runs for the present one. What the body
    // changes in the pool therefore affects the search only from the following step on.
    iterated_advance(*state);
    return 1;
}

// A new state on the stack, then the iterator function over it in its place.
IteratorState& iterated_push_state(lua_State* L, IteratedPool pool)
{
    void* memory = lua_newuserdata(L, sizeof(IteratorState));
    // Constructed in place so that the default values above apply. No collector function is
    // attached, so the destructor never runs and the state must not own anything that needs
    // freeing.
    auto* state = new (memory) IteratorState;
    state->pool = pool;
    return *state;
}

int iterated_push_iterator(lua_State* L)
{
    // Takes the value on top of the stack as its upvalue, so nothing else may be left there after
    // iterated_push_state.
    lua_pushcclosure(L, iterated_call_iterator, 1);
    return 1;
}

// A Lua truth, with a number true when it is not zero.
bool iterated_flag_at(lua_State* L, int index)
{
    // Lua itself counts 0 as true; without this case a script passing 0 for "no" would switch the
    // option on.
    if (lua_type(L, index) == LUA_TNUMBER)
        return lua_tonumber(L, index) != 0;
    return lua_toboolean(L, index) != 0;
}

}  // namespace

int lua_parties_iterator(lua_State* L)
{
    IteratorState& state = iterated_push_state(L, IteratedPool::kParties);
    const campaign::PartyTable* parties = iterated_party_table();
    state.current = parties != nullptr ? parties->first_id() : 0;
    return iterated_push_iterator(L);
}

// Takes no arguments for all live agents, or a position and a radius with an optional flag that
// chooses the grid walk.
int lua_agents_iterator(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgPosition, kArgNumber, kArgAny};
    const int count = check_lua_args(L, 0, 3, kKinds);
    // The argument check accepts any count from 0 to 3, so a position without its radius has to be
    // refused here.
    if (count == 1)
        return luaL_error(L, "not enough arguments");
    if (count == 0) {
        IteratorState& state = iterated_push_state(L, IteratedPool::kAgents);
        state.current = next_live_agent(-1);
        return iterated_push_iterator(L);
    }
    core::Position position;
    if (lua_type(L, 1) == LUA_TNUMBER) {
        const lua_Number index = lua_tonumber(L, 1);
        // Written as a negated range so that NaN, which fails every comparison, is refused before
        // the cast. A fraction is cut off: 2.9 reads register 2.
        if (!(index >= 0 && index < core::ScriptRegisters::kRegisterCount))
            return luaL_error(L, "pos index out of range");
        // A copy, so changing the register during the loop does not move the centre.
        position = core::script_registers().position_registers[static_cast<int32_t>(index)];
    } else {
        read_position(L, 1, position);
    }
    const float radius = static_cast<float>(lua_tonumber(L, 2));
    const bool use_grid = count >= 3 && iterated_flag_at(L, 3);
    IteratorState& state = iterated_push_state(L, use_grid ? IteratedPool::kAgentGrid : IteratedPool::kAgentsWithin);
    state.origin = position.origin;
    state.radius = radius;
    // This path makes no call to iterated_is_within; which agents come up is left to the grid
    // walk, which gets the radius at its start.
    if (use_grid) {
        const script::LoopStep step = begin_agent_grid_walk(position.origin, radius, state.walk);
        state.current = step.cursor;
        state.found = step.round;
    } else {
        state.current = iterated_next_agent_within(state, -1);
    }
    return iterated_push_iterator(L);
}

int lua_prop_instances_iterator(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber, kArgNumber};
    const int count = check_lua_args(L, 0, 2, kKinds);
    const int32_t kind = count >= 1 ? static_cast<int32_t>(lua_tointeger(L, 1)) : 0;
    // The type is given plus one so that 0 can stand for any: a script passes 6 for object type 5,
    // and 1 for type 0.
    const int32_t type = count >= 2 ? static_cast<int32_t>(lua_tointeger(L, 2)) : 0;
    IteratorState& state = iterated_push_state(L, IteratedPool::kPropInstances);
    state.kind = kind;
    state.type = type;
    state.current = iterated_next_prop_instance(state, -1);
    return iterated_push_iterator(L);
}

int lua_players_iterator(lua_State* L)
{
    static constexpr int32_t kKinds[] = {kArgNumber | kArgBoolean};
    const int count = check_lua_args(L, 0, 1, kKinds);
    const bool skip_first = count >= 1 && iterated_flag_at(L, 1);
    IteratorState& state = iterated_push_state(L, IteratedPool::kPlayers);
    // Skipping starts the search at slot 1, which leaves out slot 0 even when it is connected.
    state.current = iterated_next_player_from(skip_first ? 1 : 0);
    return iterated_push_iterator(L);
}

}  // namespace zyn::extension
