// Divisions' commanders and order targets for scripts: whether the player
// leads a division, who takes command of a team's divisions, and the
// points a division is ordered to. In a network game the team operand also
// names the network player whose agent gives or holds the command.

#include <algorithm>

#include "core/context/game_context.h"
#include "core/math/position.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "mission/teams/team.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"

namespace zyn::operations {

namespace {

constexpr int32_t kLastTeamNumber = 7;  // team numbers above read as 7

int32_t capped_team_number(const mission::Agent& agent)
{
    return static_cast<int32_t>(std::min(static_cast<uint32_t>(agent.team), uint32_t{kLastTeamNumber}));
}

// The agent that commands for the team operand: in a network game the agent
// of the player with that index; else the player agent when its team is
// that team. -1 when there is none or it is not live.
int32_t find_commanding_agent(const mission::Mission& m, int32_t team)
{
    if (core::game_context().is_multiplayer()) {
        const int32_t agent = mission::network_players().peer_agent(team);
        return m.is_live_agent(agent) ? agent : -1;
    }
    if (!m.is_live_agent(m.player_agent) || capped_team_number(m.get_agent(m.player_agent)) != team)
        return -1;
    return m.player_agent;
}

// In a network game: the division of the team operand's record is led by
// that player's agent (alive or not, but an agent). Else: by the live player
// agent, in its own team record.
void player_commands_division(script::OperationCall& call)
{
    const int32_t division = call.ints[1];
    mission::Mission* m = nullptr;
    if (!is_within(division, 0, mission::kTeamDivisionCount) || !get_team_operand(m, call.ints[0]))
        return;
    if (core::game_context().is_multiplayer()) {
        const int32_t agent = mission::network_players().peer_agent(call.ints[0]);
        call.condition = agent >= 0 && m->get_team(call.ints[0]).get_division(division).commander == agent;
        return;
    }
    if (!m->is_live_agent(m->player_agent)) {
        call.condition = false;
        return;
    }
    const mission::Agent& player = m->get_player_agent();
    call.condition = player.get_team().get_division(division).commander == m->player_agent;
}

void set_division_order_target(script::OperationCall& call)
{
    mission::Mission* m = nullptr;
    if (!get_team_operand(m, call.ints[0]))
        return;
    const core::Position* frame = get_position_register(call, 2);
    if (!frame || !m->is_inside_scene(frame->origin))
        return;
    m->set_division_order_target(call.ints[0], call.ints[1], frame->origin);
}

// Wherever the agent outranks the team's commanders.
void make_agent_team_commander(script::OperationCall& call)
{
    mission::Mission* m = nullptr;
    mission::Team* team = get_team_operand(m, call.ints[0]);
    if (!team || !get_agent_operand(call, 1))
        return;
    team->select_division(call.ints[1], mission::kTeamDivisionCount, false);
}

// Only the point: the face and the direction stay as the last order left them.
void set_division_target_point(script::OperationCall& call)
{
    const core::Position* frame = get_position_register(call, 0);
    mission::Mission* m = nullptr;
    mission::Team* team = frame ? get_team_operand(m, call.ints[1]) : nullptr;
    const int32_t division = call.ints[2];
    if (!team || division < 0)
        return;
    team->get_division(division < mission::kTeamDivisionCount ? division : 0).target_position = frame->origin;
}

void make_player_division_commander(script::OperationCall& call)
{
    mission::Mission* m = nullptr;
    mission::Team* team = get_team_operand(m, call.ints[0]);
    if (!team)
        return;
    const int32_t agent = find_commanding_agent(*m, call.ints[0]);
    if (agent >= 0)
        team->select_division(agent, call.ints[1], call.values[2] != 0);
}

constexpr OperationEntry kDivisionCommandsOperations[] = {
    {script::kOpPlayerCommandsDivision, player_commands_division},
    {script::kOpSetDivisionOrderTarget, set_division_order_target},
    {script::kOpMakeAgentTeamCommander, make_agent_team_commander},
    {script::kOpSetDivisionTargetPoint, set_division_target_point},
    {script::kOpMakePlayerDivisionCommander, make_player_division_commander},
};
static_assert(entries_match(kDivisionCommandsOperations, kDivisionCommandOpcodes));

}  // namespace

std::span<const OperationEntry> division_command_operations() { return kDivisionCommandsOperations; }

}  // namespace zyn::operations
