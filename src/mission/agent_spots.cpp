/*
 * Keeps per-agent arrays, indexed by agent id, in step with the agent pool. track() rebuilds them
 * in one pass and sorts the alive humans into team lists, then cuts each list into boxed chunks,
 * which need the positions just copied. Between rebuilds copy() refreshes one id through the same
 * fill_spot; it may widen that id's box or mark the lists incomplete, but it moves no id between
 * lists. The box distance lets a search pass over a whole chunk.
 */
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

// SpotChunk::widen, inlined into the walks over every agent.
[[gnu::always_inline]] inline void widen_chunk(SpotChunk& chunk, const core::Vec4& p)
{
    // std::min and std::max would drop a NaN and leave the box too small for its member. The
    // infinite box instead gives a gap of 0 to any point, so no distance test skips the chunk, and
    // later widening cannot shrink it.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        chunk.low = core::Vec4{-SpotChunk::kNone, -SpotChunk::kNone, -SpotChunk::kNone, 0.0f};
        chunk.high = core::Vec4{SpotChunk::kNone, SpotChunk::kNone, SpotChunk::kNone, 0.0f};
        return;
    }
    const core::Vec4& low = chunk.low;
    const core::Vec4& high = chunk.high;
    chunk.low = core::Vec4{std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z), 0.0f};
    chunk.high = core::Vec4{std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z), 0.0f};
}

}  // namespace

void SpotChunk::widen(const core::Vec4& p) { widen_chunk(*this, p); }

// For a box from (0, 0, 0) to (4, 4, 4) and p = (7, 2, -1) the gaps are 3, 0 and 1, giving 10. A
// box nothing has widened gives infinity for a finite p.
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
    // Read before fill_spot, which overwrites this same spot.
    const uint8_t was_alive_human = spot.alive_human;
    const int32_t team_before = spot.team;
    fill_spot(static_cast<size_t>(id), agent);
    // A death leaves the lists complete, since the id stays listed and its spot says it is no
    // alive human. A move from team 2 to team 3 does not: list 3 lacks the id.
    if (spot.alive_human != 0 && (was_alive_human == 0 || team_before != spot.team))
        m_teams_complete = false;
    // This is the chunk laid at track(), even if the team changed since; -1 means the id was in no
    // list then.
    const int32_t chunk = m_chunk_of[static_cast<size_t>(id)];
    if (spot.alive_human != 0 && chunk >= 0)
        widen_chunk(m_chunks[static_cast<size_t>(chunk)], spot.position);
}

inline void AgentSpots::fill_spot(size_t id, const Agent& agent)
{
    AgentSpot& spot = m_spots[id];
    spot.position = agent.position;
    spot.team = agent.team;
    spot.alive_human = agent.live != 0 && agent.is_alive() && agent.is_human() ? 1 : 0;
    // Must follow the team and alive_human writes, which side_of reads.
    m_sides[id] = side_of(spot);
    const std::array<float, 3>& v = agent.smoothed_velocity;
    m_velocities[id] = core::Vec4{v[0], v[1], v[2], 0.0f};
}

void AgentSpots::track(const core::BlockPool<Agent>& pool)
{
    const int32_t end = pool.count_in_use();
    // The four arrays grow together, so copy() can check an id against size() alone and index them
    // all.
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
    // What copy() does for each live agent, without what it need not here:
    // an agent is his id's record exactly when his index is the id (an
    // array grown to the pool holds every id below its end), no chunk is
    // laid yet to widen, and the lists are complete once laid.
    for (int32_t id = 0; id < end; ++id) {
        const auto slot = static_cast<size_t>(id);
        const Agent& agent = pool.get(id);
        if (agent.live) {
            if (agent.index == id)
                fill_spot(slot, agent);
        } else {
            m_spots[slot] = AgentSpot{};
            m_sides[slot] = 0;
            m_velocities[slot] = core::Vec4{};
        }
        const AgentSpot& spot = m_spots[slot];
        // Alive humans of other teams keep their spot and side but get no list or chunk.
        if (spot.alive_human != 0 && spot.team >= 0 && spot.team < kRelationTeamCount)
            m_team_ids[static_cast<size_t>(spot.team)].push_back(id);
    }
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        const std::vector<int32_t>& ids = m_team_ids[static_cast<size_t>(team)];
        // With 20 ids in team 0 and 5 in team 1, team 0 takes chunks 0 (16 ids) and 1 (4 ids), and
        // team 1 starts at 2. An empty team lays no chunk.
        m_first_chunk[static_cast<size_t>(team)] = static_cast<int32_t>(m_chunks.size());
        const size_t count = ids.size();
        for (size_t first = 0; first < count; first += static_cast<size_t>(kChunkSize)) {
            SpotChunk& chunk = m_chunks.emplace_back();
            const auto index = static_cast<int32_t>(m_chunks.size()) - 1;
            const size_t last = std::min(count, first + static_cast<size_t>(kChunkSize));
            for (size_t i = first; i < last; ++i) {
                const auto id = static_cast<size_t>(ids[i]);
                widen_chunk(chunk, m_spots[id].position);
                m_chunk_of[id] = index;
            }
        }
    }
    m_teams_complete = true;
    m_tracking = true;
}

// With size() back at 0, copy() ignores every agent until the next track().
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
