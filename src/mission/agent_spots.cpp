#include "mission/agent_spots.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mission/agent/agent.h"

namespace zyn::mission {

namespace {

// The gap from p to [low, high] on one axis: the rounded difference to the
// nearer end, or 0 inside (and when p is not a number).
float gap_to(float p, float low, float high)
{
    if (p < low)
        return low - p;
    if (p > high)
        return p - high;
    return 0.0f;
}

}  // namespace

void SpotChunk::widen(const core::Vec4& p)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        low = core::Vec4{-kNone, -kNone, -kNone, 0.0f};
        high = core::Vec4{kNone, kNone, kNone, 0.0f};
        return;
    }
    low = core::Vec4{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 0.0f};
    high = core::Vec4{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 0.0f};
}

float SpotChunk::least_squared_distance(const core::Vec4& p) const
{
    const core::Vec4 gap{gap_to(p.x, low.x, high.x), gap_to(p.y, low.y, high.y), gap_to(p.z, low.z, high.z), 0.0f};
    return gap.dot3(gap);
}

void AgentSpots::copy(const core::BlockPool<Agent>& pool, const Agent& agent)
{
    const int32_t id = agent.index;
    if (id < 0 || id >= size() || id >= pool.capacity() || &pool.get(id) != &agent)
        return;
    AgentSpot& spot = m_spots[static_cast<size_t>(id)];
    const AgentSpot before = spot;
    spot.position = agent.position;
    spot.team = agent.team;
    spot.alive_human = agent.live != 0 && agent.is_alive() && agent.is_human() ? 1 : 0;
    m_sides[static_cast<size_t>(id)] = side_of(spot);
    if (spot.alive_human != 0 && (before.alive_human == 0 || before.team != spot.team))
        m_teams_complete = false;
    const int32_t chunk = m_chunk_of[static_cast<size_t>(id)];
    if (spot.alive_human != 0 && chunk >= 0)
        m_chunks[static_cast<size_t>(chunk)].widen(spot.position);
    const std::array<float, 3>& v = agent.smoothed_velocity;
    m_velocities[static_cast<size_t>(id)] = core::Vec4{v[0], v[1], v[2], 0.0f};
}

void AgentSpots::track(const core::BlockPool<Agent>& pool)
{
    const int32_t end = pool.count_in_use();
    if (size() < pool.capacity()) {
        m_spots.resize(static_cast<size_t>(pool.capacity()));
        m_sides.resize(static_cast<size_t>(pool.capacity()));
        m_velocities.resize(static_cast<size_t>(pool.capacity()));
        m_chunk_of.resize(static_cast<size_t>(pool.capacity()));
    }
    for (std::vector<int32_t>& ids : m_team_ids)
        ids.clear();
    std::fill(m_chunk_of.begin(), m_chunk_of.end(), -1);
    m_chunks.clear();
    for (int32_t id = 0; id < end; ++id) {
        if (pool.get(id).live) {
            copy(pool, pool.get(id));
        } else {
            m_spots[static_cast<size_t>(id)] = AgentSpot{};
            m_sides[static_cast<size_t>(id)] = 0;
            m_velocities[static_cast<size_t>(id)] = core::Vec4{};
        }
        const AgentSpot& spot = m_spots[static_cast<size_t>(id)];
        if (spot.alive_human != 0 && spot.team >= 0 && spot.team < kRelationTeamCount)
            m_team_ids[static_cast<size_t>(spot.team)].push_back(id);
    }
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        const std::vector<int32_t>& ids = m_team_ids[static_cast<size_t>(team)];
        m_first_chunk[static_cast<size_t>(team)] = static_cast<int32_t>(m_chunks.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i % static_cast<size_t>(kChunkSize) == 0)
                m_chunks.emplace_back();
            m_chunks.back().widen(m_spots[static_cast<size_t>(ids[i])].position);
            m_chunk_of[static_cast<size_t>(ids[i])] = static_cast<int32_t>(m_chunks.size()) - 1;
        }
    }
    m_teams_complete = true;
    m_tracking = true;
}

void AgentSpots::clear()
{
    m_spots.clear();
    m_sides.clear();
    m_chunks.clear();
    m_chunk_of.clear();
    m_velocities.clear();
    for (std::vector<int32_t>& ids : m_team_ids)
        ids.clear();
    m_teams_complete = false;
    m_tracking = false;
}

}  // namespace zyn::mission
