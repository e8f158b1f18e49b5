// The formation step: every frame the divisions that follow their
// commander move their target with him; every 1.1 s of mission time the
// members are counted, divisions with one target are linked into one
// formation, every member gets its place in it, the formations turn to face
// the enemy (division_facing.cpp) and the agents' attackers are counted.

#include <cstddef>

#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"

namespace zyn::mission {

namespace {

constexpr float kRebuildPeriod = 1.1f;        // seconds between rebuilds
constexpr float kLinkDistanceSquared = 1.0f;  // divisions whose targets lie closer share a formation
constexpr int32_t kMountedStepBack = 3;       // behind a rider
constexpr int32_t kStepBack = 1;

// The ranks of a classic formation by spacing 1, 2 and 3; any other spacing is one line.
int32_t classic_ranks(int32_t spacing)
{
    switch (spacing) {
    case 1:
        return 4;
    case 2:
        return 3;
    case 3:
        return 2;
    default:
        return 1;
    }
}

// The agents the step places: alive humans whose division lies within
// their command group's record, which is active.
bool is_placed(const Mission& m, const Agent& agent, int32_t& group, int32_t& division)
{
    if (!agent.is_alive() || !agent.is_human())
        return false;
    group = agent.get_command_group_index();
    if (group < 0 || group >= m.team_count())
        return false;
    const Team& team = m.teams[static_cast<size_t>(group)];
    division = agent.get_division();
    return division >= 0 && division < static_cast<int32_t>(team.divisions.size()) && team.is_active(m.team_count());
}

// Visits the placed agents in id order with their record and division.
template <class Visit>
void for_each_placed_agent(Mission& m, Visit visit)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        Agent& agent = m.get_agent(id);
        int32_t group = 0;
        int32_t division = 0;
        if (is_placed(m, agent, group, division))
            visit(agent, m.get_team(group), division);
    }
}

// Follows the links from a division to the division that leads its formation;
// `before` gets the members of the divisions passed on the way (not its own).
int32_t lead_division(const Team& team, int32_t division, int32_t& before)
{
    const int32_t count = static_cast<int32_t>(team.divisions.size());
    before = 0;
    for (int32_t step = 0; step < count; ++step) {
        const int32_t next = team.get_division(division).link;
        if (next < 0 || next >= count)
            break;
        division = next;
        before += team.get_division(division).member_count;
    }
    return division;
}

bool is_mounted_slot(const Division& lead, int32_t slot)
{
    return slot >= 0 && slot < kFormationSlotCount && lead.slot_mounted[static_cast<size_t>(slot)] != 0;
}

}  // namespace

void Mission::update_divisions()
{
    const int32_t count = team_count();
    for (Team& team : teams) {
        if (!team.is_active(count))
            continue;
        for (Division& division : team.divisions) {
            if (division.movement_order != kMoveFollowCommander || !is_live_agent(division.last_commander))
                continue;
            Agent& commander = get_agent(division.last_commander);
            const std::array<float, 3>& v = commander.smoothed_velocity;
            division.set_order_target(commander.update_nav_face(), clamp_to_movement_area(commander.position),
                                      core::Vec4{v[0], v[1], v[2], 0.0f});
        }
    }
    if (division_timer.get_elapsed_seconds() < 0.0f)
        return;
    division_timer.reset_delayed(kRebuildPeriod);
    count_division_members();
    link_divisions();
    place_division_members();
    face_divisions();
    count_attackers();
}

void Mission::count_division_members()
{
    const int32_t count = team_count();
    for (Team& team : teams) {
        if (!team.is_active(count))
            continue;
        for (Division& division : team.divisions) {
            division.member_count = 0;
            division.member_centroid = core::Vec4{};
            division.link = -1;
        }
    }
    for_each_placed_agent(*this, [](Agent& agent, Team& team, int32_t d) {
        Division& division = team.get_division(d);
        agent.formation_slot = division.member_count;
        division.member_count += 1;
        division.member_centroid += agent.position;
    });
    for (Team& team : teams) {
        if (!team.is_active(count))
            continue;
        for (Division& division : team.divisions) {
            // A division without members has no centre: the orders that
            // read it test centroid_valid, never a mean of nothing.
            division.centroid_valid = division.member_count > 0;
            if (division.centroid_valid)
                division.member_centroid = division.member_centroid *
                                           (1.0f / static_cast<float>(division.member_count));
        }
    }
}

void Mission::link_divisions()
{
    const int32_t count = team_count();
    for (Team& team : teams) {
        if (!team.is_active(count))
            continue;
        const int32_t n = static_cast<int32_t>(team.divisions.size());
        for (int32_t i = 0; i < n; ++i) {
            const Division& first = team.get_division(i);
            for (int32_t j = i + 1; j < n; ++j) {
                Division& later = team.get_division(j);
                const core::Vec4 apart = later.target_position - first.target_position;
                if (apart.dot3(apart) < kLinkDistanceSquared)
                    later.link = first.link >= 0 ? first.link : i;
            }
        }
    }
}

void Mission::place_division_members()
{
    // Slots over the whole formation first: a linked division's members
    // come after those of the divisions it links to.
    for_each_placed_agent(*this, [this](Agent& agent, Team& team, int32_t d) {
        int32_t before = 0;
        Division& lead = team.get_division(lead_division(team, d, before));
        agent.formation_slot += before;
        if (agent.formation_slot < kFormationSlotCount)
            lead.slot_mounted[static_cast<size_t>(agent.formation_slot)] = is_live_agent(agent.mount) ? 1 : 0;
    });
    const bool advanced = config::settings::battle_ai.bUseAdvancedFormation;
    for_each_placed_agent(*this, [advanced](Agent& agent, Team& team, int32_t d) {
        int32_t before = 0;
        Division& lead = team.get_division(lead_division(team, d, before));
        const int32_t total = team.get_division(d).member_count + before;
        const int32_t s = agent.formation_slot;
        const int32_t ranks = advanced ? lead.rows : classic_ranks(lead.spacing);
        float side = 0.0f;
        float depth = 0.0f;
        if (ranks <= 1) {
            side = static_cast<float>(s) - static_cast<float>(total) * 0.5f;
        } else {
            const int32_t column = s / ranks;
            const int32_t rank = s % ranks;
            const int32_t columns = (total + ranks - 1) / ranks;
            // Odd ranks stand half a column to the side, between the men in front.
            side = static_cast<float>(2 * column + rank % 2 - columns);
            if (rank != 0) {
                const int32_t diagonal = rank % 2 != 0 ? s + ranks - 1 : s - ranks - 1;
                const bool behind_rider = ranks + s < kFormationSlotCount &&
                                          (is_mounted_slot(lead, s - 1) || is_mounted_slot(lead, diagonal));
                depth = lead.formation_offset - static_cast<float>(behind_rider ? kMountedStepBack : kStepBack);
            }
        }
        agent.ai.formation_offset[0] = side;
        agent.ai.formation_offset[1] = depth;
        lead.formation_offset = depth;
    });
}

void Mission::count_attackers()
{
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id))
        get_agent(id).attacker_count = 0;
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        const int32_t target = get_agent(id).ai.combat_target;
        if (is_live_agent(target))
            get_agent(target).attacker_count += 1;
    }
}

}  // namespace zyn::mission
