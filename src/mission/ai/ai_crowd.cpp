#include "mission/ai/ai_crowd.h"

#include <algorithm>
#include <array>

#include "mission/agent/agent.h"
#include "mission/agent_spots.h"
#include "mission/mission.h"
#include "mission/teams/team_relations.h"

namespace zyn::mission {

namespace {

constexpr float kCrowdShift = 2.0f;
constexpr float kCloseEnemyReach = 5.0f;

// Adds the man `offset` away (his place less the agent's) to the sums.
void add_to_crowd(Crowd& crowd, int32_t id, const core::Vec4& offset, bool hostile)
{
    core::Vec3 direction = offset.to_vec3();
    const float k = direction.normalize();
    const float w = (kCrowdShift / (k + kCrowdShift)) * (kCrowdShift / (k + kCrowdShift));
    if (hostile) {
        crowd.enemy_weight += w;
        crowd.enemy_vector += direction * w;
        if (k < kCloseEnemyReach) {
            ++crowd.close_enemies;
            crowd.last_close_enemy = id;
        }
    } else {
        crowd.friend_weight += w;
        crowd.friend_vector += direction * w;
    }
}

void add_record_to_crowd(Crowd& crowd, const Agent& agent, const Agent& other, const Mission& m)
{
    if (&other == &agent || !other.is_alive() || !other.is_human())
        return;
    add_to_crowd(crowd, other.id(), other.position - agent.position, m.get_relation(agent, other) == kRelationHostile);
}

// While the agents step, the spots in id order instead of the records:
// the men a spot holds as alive humans are exactly the alive humans (a
// copy follows every step, spawn, change of team and fall), their places
// are their own, and a human's relation to another human, without
// overrides of his own, is his team's to the other's. The same men in the
// same order give the same sums, bit for bit.
Crowd weigh_crowd_by_spots(const Agent& agent, const Mission& m)
{
    std::array<bool, kRelationTeamCount> hostile{};
    for (int32_t team = 0; team < kRelationTeamCount; ++team)
        hostile[static_cast<size_t>(team)] = m.get_team_relation(agent.team, team) == kRelationHostile;
    const AgentSpots& spots = m.agent_spots;
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    const int32_t self = agent.id();
    Crowd crowd;
    for (int32_t id = 0; id < spotted; ++id) {
        const AgentSpot& spot = spots.at(id);
        if (spot.alive_human == 0 || id == self)
            continue;
        add_to_crowd(crowd, id, spot.position - agent.position,
                     is_relation_team(spot.team) && hostile[static_cast<size_t>(spot.team)]);
    }
    // Men past the spots (spawned since they were copied) have none.
    for (int32_t id = spotted; id < end; ++id) {
        if (m.is_live_agent(id))
            add_record_to_crowd(crowd, agent, m.get_agent(id), m);
    }
    return crowd;
}

}  // namespace

Crowd weigh_crowd(const Agent& agent, const Mission& m)
{
    if (m.agent_spots.tracking() && agent.is_human() && agent.relations_changed == 0)
        return weigh_crowd_by_spots(agent, m);
    Crowd crowd;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use(); m.agent_pool.next_live_index(id))
        add_record_to_crowd(crowd, agent, m.get_agent(id), m);
    return crowd;
}

}  // namespace zyn::mission
