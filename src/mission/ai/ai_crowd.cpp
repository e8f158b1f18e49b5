#include "mission/ai/ai_crowd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "mission/agent/agent.h"
#include "mission/agent_spots.h"
#include "mission/mission.h"
#include "mission/teams/team_relations.h"

namespace zyn::mission {

namespace {

constexpr float kCrowdShift = 2.0f;
constexpr float kCloseEnemyReach = 5.0f;

// Adds a man at distance k whose weight is w and whose direction times w
// is `pull` to the sums.
void add_weighed(Crowd& crowd, int32_t id, float k, float w, const core::Vec3& pull, bool hostile)
{
    if (hostile) {
        crowd.enemy_weight += w;
        crowd.enemy_vector += pull;
        if (k < kCloseEnemyReach) {
            ++crowd.close_enemies;
            crowd.last_close_enemy = id;
        }
    } else {
        crowd.friend_weight += w;
        crowd.friend_vector += pull;
    }
}

// Adds the man `offset` away (his place less the agent's) to the sums.
void add_to_crowd(Crowd& crowd, int32_t id, const core::Vec4& offset, bool hostile)
{
    core::Vec3 direction = offset.to_vec3();
    const float k = direction.normalize();
    const float w = (kCrowdShift / (k + kCrowdShift)) * (kCrowdShift / (k + kCrowdShift));
    add_weighed(crowd, id, k, w, direction * w, hostile);
}

using Lanes = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline Lanes square_root(Lanes v)
{
#if defined(__SSE__)
    return __builtin_ia32_sqrtps(v);
#else
    return Lanes{std::sqrt(v[0]), std::sqrt(v[1]), std::sqrt(v[2]), std::sqrt(v[3])};
#endif
}

// Four men's distances, weights and pulls at once, each lane the
// operations of add_to_crowd in its order (normalising divides by the
// length above 1e-10, else gives (0, 1, 0); square roots and quotients are
// rounded alike one at a time or four at a time), so the same bits.
struct FourWeighed {
    alignas(16) float k[4];
    alignas(16) float w[4];
    alignas(16) float x[4];
    alignas(16) float y[4];
    alignas(16) float z[4];
};

[[gnu::always_inline]] inline void weigh_four(const AgentSpot* spots, const core::Vec4& from, FourWeighed& out)
{
    const Lanes dx = Lanes{spots[0].position.x, spots[1].position.x, spots[2].position.x, spots[3].position.x} - from.x;
    const Lanes dy = Lanes{spots[0].position.y, spots[1].position.y, spots[2].position.y, spots[3].position.y} - from.y;
    const Lanes dz = Lanes{spots[0].position.z, spots[1].position.z, spots[2].position.z, spots[3].position.z} - from.z;
    const Lanes k = square_root(dx * dx + dy * dy + dz * dz);
    const auto apart = k > core::kNormalizeThreshold;
    const Lanes ux = apart ? dx / k : Lanes{};
    const Lanes uy = apart ? dy / k : Lanes{} + 1.0f;
    const Lanes uz = apart ? dz / k : Lanes{};
    const Lanes t = kCrowdShift / (k + kCrowdShift);
    const Lanes w = t * t;
    const Lanes x = ux * w;
    const Lanes y = uy * w;
    const Lanes z = uz * w;
    std::memcpy(out.k, &k, sizeof k);
    std::memcpy(out.w, &w, sizeof w);
    std::memcpy(out.x, &x, sizeof x);
    std::memcpy(out.y, &y, sizeof y);
    std::memcpy(out.z, &z, sizeof z);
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
    const auto hostile_to = [&hostile](const AgentSpot& spot) {
        return is_relation_team(spot.team) && hostile[static_cast<size_t>(spot.team)];
    };
    Crowd crowd;
    // Four spots at a time, weighed together; added one by one in id order.
    int32_t id = 0;
    for (; id + 4 <= spotted; id += 4) {
        const AgentSpot* four = &spots.at(id);
        if ((four[0].alive_human | four[1].alive_human | four[2].alive_human | four[3].alive_human) == 0)
            continue;
        FourWeighed weighed;
        weigh_four(four, agent.position, weighed);
        for (int32_t lane = 0; lane < 4; ++lane) {
            if (four[lane].alive_human == 0 || id + lane == self)
                continue;
            add_weighed(crowd, id + lane, weighed.k[lane], weighed.w[lane],
                        core::Vec3{weighed.x[lane], weighed.y[lane], weighed.z[lane]}, hostile_to(four[lane]));
        }
    }
    for (; id < spotted; ++id) {
        const AgentSpot& spot = spots.at(id);
        if (spot.alive_human != 0 && id != self)
            add_to_crowd(crowd, id, spot.position - agent.position, hostile_to(spot));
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
