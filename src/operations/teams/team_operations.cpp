// Agent teams, divisions, entry points and the scene bounds for scripts:
// an agent's team and division, the timed marks one agent keeps on others,
// the frames of the mission's entry points, the orders a team's divisions
// follow, the leaders of a team and the relations between teams. Also the
// two operations a template's trigger ends a battle with: whether at most
// so many teams still have living agents, and the end scheduled on the
// mission clock.

#include <algorithm>

#include "core/context/game_context.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/teams/order_message.h"
#include "mission/teams/team.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kTeamOperationsLastTeamNumber = 7;  // teams 0..7; -1 none
constexpr float kMarkMillisecondsPerSecond = 1000.0f;
constexpr float kMarkForGoodSeconds = 100000.0f;    // a mark given without a time
constexpr float kLowestEntryPointHeight = -100.0f;  // below it an entry point's frame stands at 0

// The entry point of the operand; null (silently) outside 0..127 or without a mission.
mission::EntryPoint* get_entry_point(int32_t entry)
{
    mission::Mission* m = running_mission();
    if (!m || entry < 0 || entry >= mission::kEntryPointCount)
        return nullptr;
    return &m->entry_points[static_cast<size_t>(entry)];
}

void lift_low_frame(core::Position& frame)
{
    if (frame.origin.z < kLowestEntryPointHeight)
        frame.origin.z = 0.0f;
}

void teams_with_alive_agents_at_most(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    call.condition = m && m->count_teams_with_alive_agents() <= call.values[0];
}

void schedule_mission_end(script::OperationCall& call)
{
    if (mission::Mission* m = running_mission())
        m->schedule_end(call.ints[0]);
}

void store_agent_team_number(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call.ints[1]))
        call.store_int(static_cast<int32_t>(
            std::min(static_cast<uint32_t>(agent->team), uint32_t{kTeamOperationsLastTeamNumber})));
}

// A team outside -1..7 leaves the number; single player follows it with the
// team record and its commanders whatever the number was, as long as the
// mission has such a record.
void set_agent_team_number(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call.ints[0]);
    if (!agent)
        return;
    const int32_t team = call.ints[1];
    if (team >= -1 && team <= kTeamOperationsLastTeamNumber)
        agent->team = team;
    if (core::game_context().is_multiplayer())
        return;
    agent->set_command_group(team);
    mission::Mission& m = *running_mission();
    if (team >= 0 && team < m.team_count())
        m.get_team(team).update_commander(call.ints[0], false);
}

void store_agent_division(script::OperationCall& call)
{
    if (const mission::Agent* agent = get_agent_operand(call.ints[1]))
        call.store_int(agent->get_division());
}

void mark_agent_for(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call.ints[0]);
    if (!agent || !get_agent_operand(call.ints[1]))
        return;
    const int64_t milliseconds = call.values[2];
    const float seconds = milliseconds == 0 ? kMarkForGoodSeconds
                                            : static_cast<float>(milliseconds) / kMarkMillisecondsPerSecond;
    agent->add_timed_mark(call.ints[1], seconds);
}

void agent_has_mark(script::OperationCall& call)
{
    const mission::Agent* agent = get_agent_operand(call.ints[0]);
    if (!agent || !get_agent_operand(call.ints[1]))
        return;
    call.condition = agent->has_timed_mark(call.ints[1]);
}

// The second frame is the levelled one agents start their rows from.
void store_entry_point_frame(script::OperationCall& call)
{
    mission::EntryPoint* entry = get_entry_point(call.ints[1]);
    if (!entry)
        return;
    core::Position* frame = get_position_register(call, 0);
    if (!frame)
        return;
    if (call.values[2] != 0) {
        *frame = entry->origin_frame;
        return;
    }
    lift_low_frame(entry->placed_frame);
    *frame = entry->placed_frame;
}

void set_entry_point_frame(script::OperationCall& call)
{
    mission::EntryPoint* entry = get_entry_point(call.ints[0]);
    if (!entry)
        return;
    const core::Position* frame = get_position_register(call, 1);
    if (!frame)
        return;
    entry->placed_frame = *frame;
    lift_low_frame(entry->placed_frame);
}

void entry_point_is_default(script::OperationCall& call)
{
    if (const mission::EntryPoint* entry = get_entry_point(call.ints[0]))
        call.condition = entry->missing != 0;
}

// The division queries: the team passes the group check, the mission
// clamps the division.
template <int32_t (mission::Mission::*query)(int32_t, int32_t)>
void store_division_order(script::OperationCall& call)
{
    mission::Mission* m = nullptr;
    if (get_team_operand(m, call.ints[1]))
        call.store_int((m->*query)(call.ints[1], call.ints[2]));
}

void teams_are_enemies(script::OperationCall& call)
{
    const mission::Mission* m = running_mission();
    call.condition = m && m->get_team_relation(call.ints[0], call.ints[1]) < 0;
}

// The live player agent of the team orders in its name; the order reaches
// the division (every division from 9 on) whoever gives it.
void give_division_order(script::OperationCall& call)
{
    const int32_t order = call.ints[2];
    if (order < 0 || order >= mission::kOrderCount)
        return;
    mission::Mission* m = nullptr;
    if (!get_team_operand(m, call.ints[0]))
        return;
    const int32_t team = call.ints[0];
    const int32_t division = call.ints[1];
    const int32_t player = m->player_agent;
    if (!core::game_context().is_multiplayer() && m->is_live_agent(player)) {
        mission::Agent& agent = m->get_agent(player);
        if (static_cast<int32_t>(
                std::min(static_cast<uint32_t>(agent.team), uint32_t{kTeamOperationsLastTeamNumber})) == team) {
            agent.clear_orphan_division_members();
            m->announce_order(team, division, player, order);
        }
    }
    if (division >= 0 && division < mission::kTeamDivisionCount) {
        m->apply_order(team, division, order);
        return;
    }
    for (int32_t d = 0; d < mission::kTeamDivisionCount; ++d)
        m->apply_order(team, d, order);
}

void store_team_leader(script::OperationCall& call)
{
    mission::Mission* m = nullptr;
    const mission::Team* team = get_team_operand(m, call.ints[1]);
    if (!team)
        return;
    int32_t leader = -1;
    for (int32_t d = 0; d < mission::kTeamDivisionCount && leader < 0; ++d) {
        const int32_t commander = team->get_division(d).commander;
        if (m->is_live_agent(commander))
            leader = commander;
    }
    call.store_int(leader);
}

void set_team_relation(script::OperationCall& call)
{
    const int32_t a = call.ints[0];
    const int32_t b = call.ints[1];
    const int32_t relation = call.ints[2];
    mission::Mission* m = running_mission();
    if (!m || a < 0 || a > kTeamOperationsLastTeamNumber || b < 0 || b > kTeamOperationsLastTeamNumber ||
        relation < -1 || relation > 1)
        return;
    m->get_team_relations(a).relations[static_cast<size_t>(b)] = relation;
    m->get_team_relations(b).relations[static_cast<size_t>(a)] = relation;
}

void store_scene_bounds(script::OperationCall& call)
{
    core::Position* low = nullptr;
    core::Position* high = nullptr;
    if (!get_position_registers(call, 0, low, high))
        return;
    low->set_identity();
    high->set_identity();
    if (const mission::Mission* m = running_mission()) {
        low->origin.x = m->inner_bounds[0];
        low->origin.y = m->inner_bounds[1];
        high->origin.x = m->inner_bounds[2];
        high->origin.y = m->inner_bounds[3];
    }
}

constexpr OperationEntry kTeamOperations[] = {
    {script::kOpTeamsWithAliveAgentsAtMost, teams_with_alive_agents_at_most},
    {script::kOpScheduleMissionEnd, schedule_mission_end},
    {script::kOpStoreAgentTeamNumber, store_agent_team_number},
    {script::kOpSetAgentTeamNumber, set_agent_team_number},
    {script::kOpStoreAgentDivision, store_agent_division},
    {script::kOpMarkAgentFor, mark_agent_for},
    {script::kOpAgentHasMark, agent_has_mark},
    {script::kOpStoreEntryPointFrame, store_entry_point_frame},
    {script::kOpSetEntryPointFrame, set_entry_point_frame},
    {script::kOpEntryPointIsDefault, entry_point_is_default},
    {script::kOpStoreDivisionMovementOrder, store_division_order<&mission::Mission::get_division_movement_order>},
    {script::kOpStoreDivisionRidingOrder, store_division_order<&mission::Mission::get_division_riding_order>},
    {script::kOpStoreDivisionWeaponOrder, store_division_order<&mission::Mission::get_division_weapon_order>},
    {script::kOpStoreDivisionFireOrder, store_division_order<&mission::Mission::get_division_fire_order>},
    {script::kOpTeamsAreEnemies, teams_are_enemies},
    {script::kOpGiveDivisionOrder, give_division_order},
    {script::kOpStoreTeamLeader, store_team_leader},
    {script::kOpSetTeamRelation, set_team_relation},
    {script::kOpStoreSceneBounds, store_scene_bounds},
};
static_assert(entries_match(kTeamOperations, kTeamOpcodes));

}  // namespace

std::span<const OperationEntry> team_operations() { return kTeamOperations; }

}  // namespace zyn::operations
