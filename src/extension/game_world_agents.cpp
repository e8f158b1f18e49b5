// The mission's agents as the script machine's loops see them: the pool's
// live slots in id order (an agent that died stays in the pool, and in the
// loops, until it is removed), the agents within a radius of a position
// register, and the agent grid's search around it. The loop's operands
// choose the walk when it begins and the state keeps the choice, so that
// each step follows the rule the loop began with.
//
// The grid search keeps, between the loop's rounds, the cells it walks and
// the id of the agent it stands on, never a grid node: a loop body may kill,
// move or remove agents, and the walk finds its place again in the cell
// chain as it is then (an agent that left the cell ends that cell's walk).

#include <cstdint>
#include <cstring>

#include "extension/game_world.h"
#include "mission/agent/agent.h"
#include "mission/agent_grid.h"
#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

// The word of the state that names the walk, and its values.
constexpr int32_t kWalkKind = 3;
constexpr int64_t kEveryAgent = 0;
constexpr int64_t kWithinRadius = 1;
constexpr int64_t kGridWalk = 2;  // the grid's search, while it stands on an agent
constexpr int64_t kGridEnded = 3;
// The words of a radius walk's state.
constexpr int32_t kWalkRegister = 0;
constexpr int32_t kWalkRadius = 1;  // the float's bits
// The words of a grid walk's state.
constexpr int32_t kWalkCells = 0;      // first x, first y, last x, last y: 16 bits each
constexpr int32_t kWalkCurrent = 1;    // the current cell (x, y: 16 bits each), then the agent it stands on
constexpr int32_t kWalkFollowing = 2;  // the agent after it in the cell's chain; -1 none
constexpr int32_t kCellBits = 16;
constexpr int64_t kCellMask = 0xFFFF;
constexpr int32_t kAgentShift = 32;
constexpr int32_t kPositionRegisterCount = core::ScriptRegisters::kRegisterCount;

using operations::running_mission;

int32_t cell_word(const script::LoopWalkState& state, int32_t word, int32_t field)
{
    return static_cast<int32_t>((state.words[word] >> (field * kCellBits)) & kCellMask);
}

int32_t current_agent(const script::LoopWalkState& state)
{
    return static_cast<int32_t>(state.words[kWalkCurrent] >> kAgentShift);
}

bool in_cell(const mission::AgentGridQuery& query, int32_t cell_x, int32_t cell_y)
{
    return query.cell_x == cell_x && query.cell_y == cell_y;
}

// The agent the query stands on, kept in the state with the one after it in
// the same cell; -1 (and the walk ended) when it stands on none.
int32_t stand_on(const mission::AgentGrid& grid, const mission::AgentGridQuery& query, bool found,
                 script::LoopWalkState& state)
{
    const mission::Agent* agent = found ? query.agent() : nullptr;
    if (agent == nullptr) {
        state.words[kWalkKind] = kGridEnded;
        return -1;
    }
    mission::AgentGridQuery peek = query;
    const bool more = grid.next_in_query(peek) && in_cell(peek, query.cell_x, query.cell_y) && peek.agent() != nullptr;
    state.words[kWalkCells] = static_cast<int64_t>(query.first_x) | static_cast<int64_t>(query.first_y) << kCellBits |
                              static_cast<int64_t>(query.last_x) << (2 * kCellBits) |
                              static_cast<int64_t>(query.last_y) << (3 * kCellBits);
    state.words[kWalkCurrent] = static_cast<int64_t>(query.cell_x) | static_cast<int64_t>(query.cell_y) << kCellBits |
                                static_cast<int64_t>(agent->id()) << kAgentShift;
    state.words[kWalkFollowing] = more ? peek.agent()->id() : -1;
    state.words[kWalkKind] = kGridWalk;
    return agent->id();
}

int32_t agent_slot_count()
{
    const mission::Mission* m = running_mission();
    return m ? m->agent_pool.count_in_use() : 0;
}

bool is_agent_within(int32_t agent, int32_t position_register, float radius)
{
    const mission::Mission* m = running_mission();
    if (m == nullptr || !m->is_live_agent(agent) || position_register < 0 ||
        position_register >= kPositionRegisterCount)
        return false;
    const core::Vec4& origin = script::script_context().position_registers[position_register].origin;
    return (m->get_agent(agent).position - origin).to_vec3().length() <= radius;
}

float kept_radius(const script::LoopWalkState& state)
{
    const uint32_t bits = static_cast<uint32_t>(state.words[kWalkRadius]);
    float radius = 0.0f;
    std::memcpy(&radius, &bits, sizeof radius);
    return radius;
}

// Every live agent, or those within the kept radius, after `after`.
script::LoopStep next_pool_agent(int32_t after, const script::LoopWalkState& state)
{
    const int32_t slots = agent_slot_count();
    int32_t agent = next_live_agent(after);
    if (state.words[kWalkKind] == kWithinRadius) {
        const int32_t position_register = static_cast<int32_t>(state.words[kWalkRegister]);
        const float radius = kept_radius(state);
        while (agent < slots && !is_agent_within(agent, position_register, radius))
            agent = next_live_agent(agent);
    }
    return {agent, agent < slots};
}

script::LoopStep begin_agent_search(int32_t position_register, float radius, script::LoopWalkState& state)
{
    state.words[kWalkKind] = kGridEnded;
    if (position_register < 0 || position_register >= kPositionRegisterCount)
        return {-1, false};
    return begin_agent_grid_walk(script::script_context().position_registers[position_register].origin, radius, state);
}

script::LoopStep next_agent_search(script::LoopWalkState& state)
{
    const mission::Mission* m = running_mission();
    if (m == nullptr || state.words[kWalkKind] != kGridWalk)
        return {-1, false};
    mission::AgentGridQuery query;
    query.first_x = cell_word(state, kWalkCells, 0);
    query.first_y = cell_word(state, kWalkCells, 1);
    query.last_x = cell_word(state, kWalkCells, 2);
    query.last_y = cell_word(state, kWalkCells, 3);
    const int32_t cell_x = cell_word(state, kWalkCurrent, 0);
    const int32_t cell_y = cell_word(state, kWalkCurrent, 1);
    // From the head of the current cell's chain (or the next cell with one):
    // the agent after the one the walk stood on; when that one has left the
    // cell, the one that followed it; when both have, the next cell's first.
    query.cell_x = cell_x;
    query.cell_y = cell_y;
    const int32_t stood_on = current_agent(state);
    const int64_t following = state.words[kWalkFollowing];
    bool found = m->agent_grid.next_in_query(query);
    while (found && in_cell(query, cell_x, cell_y)) {
        const mission::Agent* agent = query.agent();
        if (agent != nullptr && agent->id() == stood_on) {
            found = m->agent_grid.next_in_query(query);
            break;
        }
        if (agent != nullptr && agent->id() == following)
            break;
        found = m->agent_grid.next_in_query(query);
    }
    const int32_t agent = stand_on(m->agent_grid, query, found, state);
    return {agent, agent != -1};
}

}  // namespace

int32_t next_live_agent(int32_t after)
{
    const mission::Mission* m = running_mission();
    if (m == nullptr)
        return 0;
    int32_t id = after < -1 ? -1 : after;
    if (id >= m->agent_pool.count_in_use())
        return m->agent_pool.count_in_use();
    return m->agent_pool.next_live_index(id);
}

script::LoopStep begin_agent_grid_walk(const core::Vec4& origin, float radius, script::LoopWalkState& state)
{
    state.words[kWalkKind] = kGridEnded;
    const mission::Mission* m = running_mission();
    if (m == nullptr)
        return {-1, false};
    mission::AgentGridQuery query;
    const bool found = m->agent_grid.begin_query(origin, radius, query);
    const int32_t agent = stand_on(m->agent_grid, query, found, state);
    return {agent, agent != -1};
}

script::LoopStep begin_agent_walk(const script::Statement& opener, int64_t* locals, script::LoopWalkState& state)
{
    state.words[kWalkKind] = kEveryAgent;
    if (opener.operand_count <= 1)
        return next_pool_agent(-1, state);
    // Register numbers are 32-bit: the operand wraps before the check.
    const int32_t position_register = static_cast<int32_t>(
        static_cast<uint32_t>(script::evaluate_operand_or_zero(opener, locals, 1)));
    if (!script::check_register_id(position_register))
        return next_pool_agent(-1, state);
    const float radius = static_cast<float>(script::evaluate_operand_or_zero(opener, locals, 2)) /
                         static_cast<float>(script::script_context().fixed_point_multiplier);
    if (script::evaluate_operand_or_zero(opener, locals, 3) != 0)
        return begin_agent_search(position_register, radius, state);
    state.words[kWalkKind] = kWithinRadius;
    state.words[kWalkRegister] = position_register;
    uint32_t bits = 0;
    std::memcpy(&bits, &radius, sizeof bits);
    state.words[kWalkRadius] = bits;
    return next_pool_agent(-1, state);
}

script::LoopStep continue_agent_walk(int32_t cursor, script::LoopWalkState& state)
{
    if (state.words[kWalkKind] == kGridWalk || state.words[kWalkKind] == kGridEnded)
        return next_agent_search(state);
    return next_pool_agent(cursor, state);
}

}  // namespace zyn::extension
