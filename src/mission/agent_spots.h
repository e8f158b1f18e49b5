#pragma once
// AgentSpots: a compact copy, by agent id, of what the mission-wide agent
// searches weigh first (where an agent stands, whether it is an alive
// human, its team; beside them, how fast it moves), so that a search over
// every agent reads small arrays instead of every agent's record, which
// lie pages apart.
//
// The copy is trusted only while the agents step (Mission::update's human
// and horse loops), between track() and stop_tracking(). track() copies
// every agent; within the loops an agent moves (and changes its smoothed
// velocity) only in its own step, its rider's or its horse's, or when
// placed on the ground, and changes team only through set_team, and each
// of those copies the agent again. An alive human is never copied as
// anything else, so a search that passes over spots that are no alive
// enemy human, or too far, and checks what it keeps against the agent
// itself, finds what a walk over the records finds. A man falls or leaves
// only in Agent::die and Agent::update_leaving (ids are freed only after
// the loops), which copy him too: within the loops a spot holds an alive
// human exactly when its agent is one, at his own place, so a sum over
// every alive human may take the spots as they are. Outside the loops the
// searches walk the records.

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/containers/block_pool.h"
#include "core/math/vec4.h"
#include "mission/teams/team_relations.h"

namespace zyn::mission {

class Agent;

struct AgentSpot {
    core::Vec4 position;
    int32_t team = -1;
    uint8_t alive_human = 0;  // 1: live in the pool, alive and a human
};

// A spot's side, for sums over the alive humans by team: bit t for an alive
// human of relation team t, kSideOfOtherTeam for one of another team, 0
// for a spot that holds no alive human.
constexpr uint16_t kSideOfOtherTeam = 1u << kRelationTeamCount;
[[nodiscard]] constexpr uint16_t side_of(const AgentSpot& spot)
{
    if (spot.alive_human == 0)
        return 0;
    return is_relation_team(spot.team) ? static_cast<uint16_t>(1u << spot.team) : kSideOfOtherTeam;
}

// A box around the places of a run of consecutive ids of a team's list, as
// copied since track() (while the men were alive humans): it only grows
// until the next track(). A man who leaves the float range makes it span
// everything.
struct SpotChunk {
    static constexpr float kNone = std::numeric_limits<float>::infinity();
    core::Vec4 low{kNone, kNone, kNone, 0.0f};      // least x, y, z (+inf: none yet)
    core::Vec4 high{-kNone, -kNone, -kNone, 0.0f};  // greatest x, y, z

    void widen(const core::Vec4& position);
    // Never above (spot.position - position).dot3(itself), as rounded, for
    // a spot in the box: each gap to it is the rounded difference of two
    // floats that lie no farther apart than the spot's own, and the squares
    // add in the same order. 0 when `position` is not a number.
    [[nodiscard]] float least_squared_distance(const core::Vec4& position) const;
};

class AgentSpots {
public:
    // Copies the agent into its spot. An id past the array has none (the
    // searches read such agents' records), nor has an agent that is not
    // the pool's record of its id. Never allocates: it runs inside the
    // frame, for every agent that steps, spawns or changes team.
    void copy(const core::BlockPool<Agent>& pool, const Agent& agent);
    // Grows the array to the pool, copies every live agent, clears the
    // other spots, and trusts the copy from now on.
    void track(const core::BlockPool<Agent>& pool);
    void stop_tracking() { m_tracking = false; }
    void clear();

    [[nodiscard]] bool tracking() const { return m_tracking; }
    // Spots of ids from 0; a live id at or past size() has no spot.
    [[nodiscard]] int32_t size() const { return static_cast<int32_t>(m_spots.size()); }
    [[nodiscard]] const AgentSpot& at(int32_t id) const { return m_spots[static_cast<size_t>(id)]; }
    // Every spot's side_of by id, side by side, for a search that reads
    // several at once.
    [[nodiscard]] const uint16_t* sides() const { return m_sides.data(); }
    // The agent's smoothed velocity (w 0), apart from the spots: only the
    // friends-in-the-shot count reads it, and only for the spots it keeps.
    [[nodiscard]] const core::Vec4& velocity_at(int32_t id) const { return m_velocities[static_cast<size_t>(id)]; }
    // The ids, ascending, of the spots that held alive humans of the team
    // when track() copied them (a man who fell since is still listed). The
    // lists hold every alive human's spot by his team until a copy makes a
    // spot an alive human of a team it was not listed in (a spawn or a
    // change of team within the loops); from then until the next track()
    // they are incomplete, and a search walks every spot.
    [[nodiscard]] const std::vector<int32_t>& team_ids(int32_t team) const
    {
        return m_team_ids[static_cast<size_t>(team)];
    }
    [[nodiscard]] bool teams_complete() const { return m_teams_complete; }
    // A team's list in chunks of kChunkSize ids: chunk k holds the ids from
    // team_ids(team)[k * kChunkSize] on. Men spawned together follow each
    // other in the list and stand together, so a chunk's box is small, and
    // a search passes over a chunk whose box holds no spot it would take.
    static constexpr int32_t kChunkSize = 16;
    [[nodiscard]] const SpotChunk& chunk(int32_t team, int32_t k) const
    {
        return m_chunks[static_cast<size_t>(m_first_chunk[static_cast<size_t>(team)] + k)];
    }
    // Calls visit(id) for the ids of the team's list in ascending order,
    // passing over each chunk whose box `takes(chunk)` says no to (asked
    // when the walk reaches the chunk).
    template <class Takes, class Visit>
    void visit_team(int32_t team, Takes&& takes, Visit&& visit) const
    {
        const std::vector<int32_t>& ids = team_ids(team);
        const size_t count = ids.size();
        constexpr auto size = static_cast<size_t>(kChunkSize);
        for (size_t first = 0; first < count; first += size) {
            if (!takes(chunk(team, static_cast<int32_t>(first / size))))
                continue;
            const size_t last = std::min(count, first + size);
            for (size_t i = first; i < last; ++i)
                visit(ids[i]);
        }
    }

private:
    // The agent's place, team, side and velocity into spot id, which is his.
    void fill_spot(size_t id, const Agent& agent);

    std::vector<AgentSpot> m_spots;
    std::vector<uint16_t> m_sides;                            // by id, as the spots
    std::vector<SpotChunk> m_chunks;                          // the teams' chunks, team after team
    std::array<int32_t, kRelationTeamCount> m_first_chunk{};  // a team's first chunk in m_chunks
    std::vector<int32_t> m_chunk_of;                          // by id: its chunk in m_chunks, or -1
    std::vector<core::Vec4> m_velocities;                     // by id, as the spots
    std::array<std::vector<int32_t>, kRelationTeamCount> m_team_ids;
    bool m_teams_complete = false;
    bool m_tracking = false;
};

}  // namespace zyn::mission
