#include "mission/agent_spots.h"

#include <array>

#include "mission/agent/agent.h"

namespace zyn::mission {

void AgentSpots::copy(const BlockPool<Agent>& pool, const Agent& agent)
{
    const int32_t id = agent.index;
    if (id < 0 || id >= size() || id >= pool.capacity() || &pool.get(id) != &agent)
        return;
    AgentSpot& spot = m_spots[static_cast<size_t>(id)];
    const AgentSpot before = spot;
    spot.position = agent.position;
    spot.team = agent.team;
    spot.alive_human = agent.live != 0 && agent.is_alive() && agent.is_human() ? 1 : 0;
    if (spot.alive_human != 0 && (before.alive_human == 0 || before.team != spot.team))
        m_teams_complete = false;
    const std::array<float, 3>& v = agent.smoothed_velocity;
    m_velocities[static_cast<size_t>(id)] = core::Vec4{v[0], v[1], v[2], 0.0f};
}

void AgentSpots::track(const BlockPool<Agent>& pool)
{
    const int32_t end = pool.count_in_use();
    if (size() < pool.capacity()) {
        m_spots.resize(static_cast<size_t>(pool.capacity()));
        m_velocities.resize(static_cast<size_t>(pool.capacity()));
    }
    for (std::vector<int32_t>& ids : m_team_ids)
        ids.clear();
    for (int32_t id = 0; id < end; ++id) {
        if (pool.get(id).live) {
            copy(pool, pool.get(id));
        } else {
            m_spots[static_cast<size_t>(id)] = AgentSpot{};
            m_velocities[static_cast<size_t>(id)] = core::Vec4{};
        }
        const AgentSpot& spot = m_spots[static_cast<size_t>(id)];
        if (spot.alive_human != 0 && spot.team >= 0 && spot.team < kRelationTeamCount)
            m_team_ids[static_cast<size_t>(spot.team)].push_back(id);
    }
    m_teams_complete = true;
    m_tracking = true;
}

void AgentSpots::clear()
{
    m_spots.clear();
    m_velocities.clear();
    for (std::vector<int32_t>& ids : m_team_ids)
        ids.clear();
    m_teams_complete = false;
    m_tracking = false;
}

}  // namespace zyn::mission
