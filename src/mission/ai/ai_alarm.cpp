// What an AI agent knows of its enemies: whether it is alarmed at all (it
// saw one, or a friend beside it is alarmed), the sixteen nearest enemy
// humans that target choice and sight share, and whether enemies are
// still to come.

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/mission_template.h"

namespace zyn::mission {

namespace {

constexpr float kAlarmedFriendRadiusSquared = 10.0f * 10.0f;  // metres

// Mission template flag: agents that run out of enemies wait for the
// enemy reinforcements still to come.
constexpr uint32_t kTemplateAwaitsEnemyReinforcements = 0x2;
// Group spawn flags bits 12..14: the group's team + 1 (0: none).
constexpr uint32_t kGroupTeamShift = 12;
constexpr uint32_t kGroupTeamMask = 0x7;

}  // namespace

void Agent::update_ai_alarm()
{
    if ((ai.ai_flags & kAiFlagAlarmed) != 0)
        return;
    Mission& m = *mission();
    bool alarmed = false;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use() && !alarmed;
         m.agent_pool.next_live_index(id)) {
        const Agent& other = m.get_agent(id);
        if (id == index || id == mount || !other.is_alive() || !other.is_human() ||
            (other.ai.ai_flags & kAiFlagAlarmed) == 0 || m.get_relation(*this, other) != kRelationFriendly)
            continue;
        const core::Vec4 gap = other.position - position;
        alarmed = gap.dot3(gap) < kAlarmedFriendRadiusSquared;
    }
    if (!alarmed)
        alarmed = sees_any_enemy();
    if (!alarmed)
        return;
    ai.ai_flags |= kAiFlagAlarmed;
    ai.behaviour_period = 0.0f;  // select in the next frame
}

namespace {

// A full list keeps only a man nearer than its last (or as near): the
// others are passed over before the relation lookup.
bool list_passes_over(const EnemyList& list, float squared)
{
    return list.count == kEnemyListSize &&
           list.entries[static_cast<size_t>(kEnemyListSize - 1)].squared_distance < squared;
}

void offer_nearby_enemy(const Agent& agent, const Mission& m, int32_t id, const core::Vec4& delta, float squared,
                        EnemyList& list)
{
    const Agent& other = m.get_agent(id);
    if (id == agent.index || !other.is_human() || !other.is_alive() || m.get_relation(agent, other) != kRelationHostile)
        return;
    // Before the first entry at least as far: an equal distance goes first.
    int32_t at = 0;
    while (at < list.count && list.entries[static_cast<size_t>(at)].squared_distance < squared)
        ++at;
    if (at >= kEnemyListSize)
        return;
    if (list.count < kEnemyListSize)
        ++list.count;
    for (int32_t i = list.count - 1; i > at; --i)
        list.entries[static_cast<size_t>(i)] = list.entries[static_cast<size_t>(i - 1)];
    EnemyListEntry& entry = list.entries[static_cast<size_t>(at)];
    entry.agent = id;
    entry.squared_distance = squared;
    entry.delta = delta.to_vec3();
    entry.direction_computed = 0;
    entry.spare = 0;
}

void offer_record(const Agent& agent, const Mission& m, int32_t id, EnemyList& list)
{
    const core::Vec4 delta = m.get_agent(id).position - agent.position;
    const float squared = delta.dot3(delta);
    if (!list_passes_over(list, squared) && m.is_live_agent(id))
        offer_nearby_enemy(agent, m, id, delta, squared, list);
}

// Calls visit(id) for every id the spots list under a team whose bit is
// set in `teams`, in ascending id order: the lists are merged.
template <class Visit>
void visit_team_ids(const AgentSpots& spots, uint32_t teams, Visit&& visit)
{
    std::array<const int32_t*, kRelationTeamCount> next{};
    std::array<const int32_t*, kRelationTeamCount> end{};
    int32_t lists = 0;
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        const std::vector<int32_t>& ids = spots.team_ids(team);
        if ((teams >> team & 1u) == 0 || ids.empty())
            continue;
        next[static_cast<size_t>(lists)] = ids.data();
        end[static_cast<size_t>(lists++)] = ids.data() + ids.size();
    }
    for (;;) {
        int32_t first = -1;
        for (int32_t i = 0; i < lists; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (next[k] != end[k] && (first < 0 || *next[k] < *next[static_cast<size_t>(first)]))
                first = i;
        }
        if (first < 0)
            return;
        visit(*next[static_cast<size_t>(first)]++);
    }
}

// While the agents step, the same walk in id order over the agents' spots:
// a spot that is no alive human holds no man the list takes, nor does one
// of a team that is not hostile when the team alone tells the relation (a
// human collector whose own relations no override changes); an alive
// human's spot holds his very position and team, so the distances and the
// order of offers are those of the walk over the records. While the spots'
// team lists are complete, the ids listed under the hostile teams, merged
// in id order, are the ids of every spot the walk would offer and no more
// (less those who fell since, passed over as before): they alone are
// walked.
void collect_by_spots(const Agent& agent, const Mission& m, EnemyList& list)
{
    const AgentSpots& spots = m.agent_spots;
    const bool by_team = agent.is_human() && agent.relations_changed == 0;
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    const auto offer_spot = [&](int32_t id) {
        const core::Vec4 delta = spots.at(id).position - agent.position;
        const float squared = delta.dot3(delta);
        if (!list_passes_over(list, squared) && m.is_live_agent(id))
            offer_nearby_enemy(agent, m, id, delta, squared, list);
    };
    const auto offer_listed = [&](int32_t id) {
        if (id < spotted && spots.at(id).alive_human != 0)
            offer_spot(id);
    };
    if (by_team && spots.teams_complete()) {
        // Only the hostile teams that have men are walked (merging an
        // empty list adds nothing); one such team's list is walked in
        // chunks: once the list is full, a chunk whose box lies farther
        // than its last holds no man it would take.
        uint32_t hostile = 0;
        for (int32_t team = 0; team < kRelationTeamCount; ++team) {
            if (m.get_team_relation(agent.team, team) == kRelationHostile && !spots.team_ids(team).empty())
                hostile |= 1u << team;
        }
        const auto may_hold_nearer = [&](const SpotChunk& chunk) {
            return !list_passes_over(list, chunk.least_squared_distance(agent.position));
        };
        if (std::has_single_bit(hostile))
            spots.visit_team(std::countr_zero(hostile), may_hold_nearer, offer_listed);
        else
            visit_team_ids(spots, hostile, offer_listed);
    } else {
        for (int32_t id = 0; id < spotted; ++id) {
            const AgentSpot& spot = spots.at(id);
            if (spot.alive_human != 0 && !(by_team && m.get_team_relation(agent.team, spot.team) != kRelationHostile))
                offer_spot(id);
        }
    }
    // Agents past the spots have none: their records are read.
    for (int32_t id = spotted; id < end; ++id) {
        if (m.is_live_agent(id))
            offer_record(agent, m, id, list);
    }
}

}  // namespace

void Agent::collect_nearby_enemies()
{
    const Mission& m = *mission();
    EnemyList list = ai.enemy_list();
    list.clear();
    if (m.agent_spots.tracking()) {
        collect_by_spots(*this, m, list);
        return;
    }
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        offer_record(*this, m, id, list);
}

bool Agent::has_pending_enemy_reinforcements() const
{
    const Mission& m = *mission();
    if ((m.template_flags & kTemplateAwaitsEnemyReinforcements) == 0 || m.template_no < 0 ||
        m.template_no >= script::mission_template_count())
        return false;
    const int32_t own_team = get_team_index();
    for (const script::MissionTemplateGroup& group : script::get_mission_template(m.template_no).groups) {
        const int32_t team = static_cast<int32_t>((group.spawn_flags >> kGroupTeamShift) & kGroupTeamMask) - 1;
        if (team >= 0 && group.pending_count > 0 && m.get_team_relation(own_team, team) == kRelationHostile)
            return true;
    }
    return false;
}

}  // namespace zyn::mission
