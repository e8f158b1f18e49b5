#include "mission/ai/ai_crowd.h"

#include <algorithm>
#include <bit>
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

// Four lanes' rows as four lanes' columns: a, b, c, d become lane 0, 1,
// 2, 3 of each.
[[gnu::always_inline]] inline void transpose(Lanes& a, Lanes& b, Lanes& c, Lanes& d)
{
    const Lanes ab_low = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Lanes cd_low = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Lanes ab_high = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Lanes cd_high = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab_low, cd_low, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab_low, cd_low, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab_high, cd_high, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab_high, cd_high, 2, 3, 6, 7);
}

using LaneMask = int32_t __attribute__((vector_size(16)));

// Bit n set where lane n of a comparison holds.
[[gnu::always_inline]] inline uint32_t lanes_set(LaneMask holds)
{
#if defined(__SSE__)
    return static_cast<uint32_t>(__builtin_ia32_movmskps(reinterpret_cast<Lanes>(holds)));
#else
    uint32_t bits = 0;
    for (int32_t lane = 0; lane < 4; ++lane)
        bits |= (holds[lane] != 0 ? 1u : 0u) << lane;
    return bits;
#endif
}

// Four men's distances and, for each, his weight and pull side by side
// ({w, x, y, z}, `men[lane]`), each lane the operations of add_to_crowd in
// its order (normalising divides by the length above 1e-10, else gives
// (0, 1, 0); square roots and quotients are rounded alike one at a time or
// four at a time), so the same bits.
[[gnu::always_inline]] inline Lanes weigh_four(const AgentSpot* spots, const core::Vec4& from, Lanes (&men)[4])
{
    Lanes xs;
    Lanes ys;
    Lanes zs;
    Lanes ws;
    std::memcpy(&xs, &spots[0].position, sizeof xs);
    std::memcpy(&ys, &spots[1].position, sizeof ys);
    std::memcpy(&zs, &spots[2].position, sizeof zs);
    std::memcpy(&ws, &spots[3].position, sizeof ws);
    transpose(xs, ys, zs, ws);
    const Lanes dx = xs - from.x;
    const Lanes dy = ys - from.y;
    const Lanes dz = zs - from.z;
    const Lanes k = square_root(dx * dx + dy * dy + dz * dz);
    const auto apart = k > core::kNormalizeThreshold;
    const Lanes ux = apart ? dx / k : Lanes{};
    const Lanes uy = apart ? dy / k : Lanes{} + 1.0f;
    const Lanes uz = apart ? dz / k : Lanes{};
    const Lanes t = kCrowdShift / (k + kCrowdShift);
    men[0] = t * t;
    men[1] = ux * men[0];
    men[2] = uy * men[0];
    men[3] = uz * men[0];
    transpose(men[0], men[1], men[2], men[3]);
    return k;
}

// Four spots' sides (side_of), sixteen bits each, lane n at bit 16 n.
using FourSides = uint64_t;
constexpr FourSides kLaneSide = 0xffffu;
constexpr uint32_t kSideBits = 16;
constexpr FourSides kEveryLane = 0x0001000100010001u;

// Adds the man in `lane` to the sums of his side, if any: `enemies` holds
// the sides of the four that are hostile, `sides` all of them.
[[gnu::always_inline]] inline void add_to_side(Lanes& enemy_sums, Lanes& friend_sums, const Lanes& man, FourSides sides,
                                               FourSides enemies, uint32_t lane)
{
    const FourSides mine = kLaneSide << (kSideBits * lane);
    if ((enemies & mine) != 0)
        enemy_sums += man;
    else if ((sides & mine) != 0)
        friend_sums += man;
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
    FourSides hostile_side = 0;  // the sides hostile to the agent's team
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        if (m.get_team_relation(agent.team, team) == kRelationHostile)
            hostile_side |= FourSides{1} << team;
    }
    const FourSides hostile_sides = hostile_side * kEveryLane;
    const AgentSpots& spots = m.agent_spots;
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    const int32_t self = agent.id();
    // Four spots at a time, weighed together; each man's weight and pull
    // added to the running sums in id order. The enemy sums and the friend
    // sums run side by side as {weight, x, y, z}: each lane sums as its
    // own float, in the same order, so the same bits.
    Lanes enemy_sums{};
    Lanes friend_sums{};
    int32_t close_enemies = 0;
    int32_t last_close_enemy = -1;
    int32_t id = 0;
    for (; id + 4 <= spotted; id += 4) {
        FourSides sides;
        std::memcpy(&sides, spots.sides() + id, sizeof sides);
        const auto self_lane = static_cast<uint32_t>(self - id);
        if (self_lane < 4)
            sides &= ~(kLaneSide << (kSideBits * self_lane));
        if (sides == 0)
            continue;
        const FourSides enemies = sides & hostile_sides;
        Lanes men[4];
        const AgentSpot* four = &spots.at(id);
        const Lanes k = weigh_four(four, agent.position, men);
        add_to_side(enemy_sums, friend_sums, men[0], sides, enemies, 0);
        add_to_side(enemy_sums, friend_sums, men[1], sides, enemies, 1);
        add_to_side(enemy_sums, friend_sums, men[2], sides, enemies, 2);
        add_to_side(enemy_sums, friend_sums, men[3], sides, enemies, 3);
        // Enemies nearer than the reach, counted; the last in id order kept.
        uint32_t close = enemies == 0 ? 0 : lanes_set(k < kCloseEnemyReach);
        for (; close != 0; close &= close - 1) {
            const auto lane = static_cast<uint32_t>(std::countr_zero(close));
            if ((enemies & (kLaneSide << (kSideBits * lane))) != 0) {
                ++close_enemies;
                last_close_enemy = id + static_cast<int32_t>(lane);
            }
        }
    }
    Crowd crowd;
    crowd.enemy_weight = enemy_sums[0];
    crowd.enemy_vector = core::Vec3{enemy_sums[1], enemy_sums[2], enemy_sums[3]};
    crowd.friend_weight = friend_sums[0];
    crowd.friend_vector = core::Vec3{friend_sums[1], friend_sums[2], friend_sums[3]};
    crowd.close_enemies = close_enemies;
    crowd.last_close_enemy = last_close_enemy;
    for (; id < spotted; ++id) {
        const AgentSpot& spot = spots.at(id);
        if (spot.alive_human != 0 && id != self)
            add_to_crowd(crowd, id, spot.position - agent.position, (side_of(spot) & hostile_side) != 0);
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
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        add_record_to_crowd(crowd, agent, m.get_agent(id), m);
    return crowd;
}

}  // namespace zyn::mission
