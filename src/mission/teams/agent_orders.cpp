// A commander's requests in its command word: which divisions it leads (a
// division, all it may lead, a toggle of the nine, or a new division of the
// soldiers around it) and which order it gives them. The player's keys, the
// order windows and a client's request set the bits; the agent step reads
// them once per frame.

#include <algorithm>
#include <array>
#include <cstddef>

#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/mission.h"
#include "mission/teams/order_message.h"
#include "scene/scene.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kCommandKeepDivisions = 0x800000;
constexpr uint32_t kCommandDivisionShift = 24;
constexpr uint32_t kCommandDivisionMask = 0xf;
constexpr uint32_t kCommandOrderShift = 12;
constexpr uint32_t kCommandOrderMask = 0xff;

// The division command.
constexpr int32_t kLastDivisionSelect = 12;  // 1..12 select division d - 1
constexpr int32_t kNetworkDivisionSelects = 3;
constexpr int32_t kFormNewDivision = 13;
constexpr int32_t kSelectAllItMayLead = 14;
constexpr int32_t kToggleNineDivisions = 15;

constexpr int32_t kOrderTrigger = -71;
constexpr int32_t kFirstAdvancedOrderCode = 16;  // codes 16..27 only with advanced formations
constexpr int32_t kNewDivisionSize = 20;
constexpr float kGatherDistanceSquared = 25.0f;  // 5 units around the commander

// Order code 1..27 -> the order it gives.
constexpr std::array<int32_t, 28> kOrderOfCode = {
    -1, 0, 1, 2, 11, 14, 3, 4, 12, 13, 5, 6, 7, 8, 9, 10, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
};

int32_t order_of_code(int32_t code)
{
    if (code <= 0 || code >= static_cast<int32_t>(kOrderOfCode.size()))
        return -1;
    if (code >= kFirstAdvancedOrderCode && !config::settings::battle_ai.bUseAdvancedFormation)
        return -1;
    return kOrderOfCode[static_cast<size_t>(code)];
}

// The first division numbered 9 or above that the agent commands, else
// the first without members, else a fresh one appended.
int32_t choose_new_division(Team& team, int32_t agent)
{
    const int32_t n = static_cast<int32_t>(team.divisions.size());
    for (int32_t d = kTeamDivisionCount; d < n; ++d)
        if (team.get_division(d).commander == agent)
            return d;
    for (int32_t d = kTeamDivisionCount; d < n; ++d)
        if (team.get_division(d).member_count == 0)
            return d;
    return team.add_division();
}

void form_new_division(Mission& m, Agent& commander, bool keep)
{
    Team& team = commander.get_team();
    const int32_t id = commander.id();
    if (!keep)
        team.clear_commander(id);
    const int32_t h = choose_new_division(team, id);
    team.set_division_commander(h, id);
    const int32_t group = commander.get_command_group_index();
    for (int32_t p = m.agent_pool.first_live_index(); p < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(p)) {
        if (team.get_division(h).member_count >= kNewDivisionSize)
            break;
        Agent& soldier = m.get_agent(p);
        if (!soldier.is_alive() || !soldier.is_ai() || soldier.get_command_group_index() != group)
            continue;
        const core::Vec4 apart = soldier.position - commander.position;
        if (apart.dot3(apart) >= kGatherDistanceSquared)
            continue;
        const int32_t current = soldier.get_division();
        if (current == h)
            continue;
        // A soldier of another player-formed division stays while its
        // commander lives, until it has been there long enough.
        if (current >= kTeamDivisionCount) {
            const bool led = current < static_cast<int32_t>(team.divisions.size()) &&
                             m.is_live_agent(team.get_division(current).commander);
            if (led && soldier.division_timer.get_elapsed_seconds() <= 0.0f)
                continue;
        }
        soldier.set_division(h);
    }
}

// Releases the divisions of the nine the agent led and takes those it did
// not; with nothing new to take it takes back all it may lead.
void toggle_nine_divisions(Team& team, int32_t agent)
{
    const int32_t n = std::min(kTeamDivisionCount, static_cast<int32_t>(team.divisions.size()));
    bool taken = false;
    for (int32_t d = 0; d < n; ++d) {
        if (team.get_division(d).commander == agent) {
            team.set_division_commander(d, -1);
        } else if (team.get_division(d).prefers_leader(agent)) {
            team.set_division_commander(d, agent);
            taken = true;
        }
    }
    if (taken)
        return;
    for (int32_t d = 0; d < n; ++d)
        if (team.get_division(d).prefers_leader(agent))
            team.set_division_commander(d, agent);
}

}  // namespace

void Agent::apply_order_commands()
{
    Mission* m = mission();
    if (m == nullptr)
        return;
    const core::GameContext& context = core::game_context();
    const bool keep = (movement_controls & kCommandKeepDivisions) != 0;
    const int32_t command = static_cast<int32_t>((movement_controls >> kCommandDivisionShift) & kCommandDivisionMask);
    const int32_t code = static_cast<int32_t>((movement_controls >> kCommandOrderShift) & kCommandOrderMask);
    if (command != 0 && !context.is_client()) {
        Team& team = get_team();
        const bool single_player = context.is_single_player();
        if (command == kFormNewDivision) {
            if (single_player)
                form_new_division(*m, *this, keep);
        } else if (command == kSelectAllItMayLead) {
            team.update_commander(id(), keep);
        } else if (command == kToggleNineDivisions) {
            toggle_nine_divisions(team, id());
        } else if (command <= (single_player ? kLastDivisionSelect : kNetworkDivisionSelects)) {
            if (!keep)
                team.clear_commander(id());
            // Divisions 9..11 exist only once the player formed them.
            const int32_t d = command - 1;
            if (d < static_cast<int32_t>(team.divisions.size()) && team.get_division(d).prefers_leader(id()))
                team.set_division_commander(d, id());
        }
        if (id() == m->player_agent || (!single_player && network_player > 0)) {
            OrderMessage message;
            message.player = network_player;
            message.team = this->team;
            message.agent = id();
            message.kind = kOrderMessageSelection;
            team.list_commanded_divisions(id(), message);
            message.display();
        }
    }
    const int32_t order = order_of_code(code);
    if (order >= 0)
        give_order(order);
}

void Agent::give_order(int32_t order)
{
    Mission* m = mission();
    if (m == nullptr)
        return;
    m->issue_order(id(), order);
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, order);
    registers.set_trigger_param(1, id());
    m->run_template_triggers(kOrderTrigger);
}

void Agent::clear_orphan_division_members()
{
    Mission* m = mission();
    if (m == nullptr)
        return;
    const int32_t group = get_command_group_index();
    Team& team = get_team();
    const int32_t n = static_cast<int32_t>(team.divisions.size());
    for (int32_t p = m->agent_pool.first_live_index(); p < m->agent_pool.count_in_use();
         m->agent_pool.next_live_index(p)) {
        Agent& soldier = m->get_agent(p);
        if (soldier.get_command_group_index() != group || soldier.division < 0 || soldier.division >= n)
            continue;
        if (m->is_live_agent(team.get_division(soldier.division).commander))
            continue;
        const int32_t home = soldier.troop >= 0 ? soldier.get_troop().troop_class : 0;
        if (home < 0 || home >= n || team.get_division(home).commander != id())
            continue;
        team.get_division(soldier.division).member_count -= 1;
        soldier.division = -1;
    }
}

void Agent::order_divisions_to_position(const core::Vec4& point)
{
    Mission* m = mission();
    if (m == nullptr)
        return;
    const core::Vec4 target = m->clamp_to_movement_area(point);
    const scene::NavFace* face = m->scene ? m->scene->find_nav_face(target.to_vec3()) : nullptr;
    m->issue_order(id(), 0);
    Team& team = get_team();
    for (Division& division : team.divisions)
        if (division.commander == id())
            division.set_order_target(face, target, core::Vec4{});
}

}  // namespace zyn::mission
