// The AI's target choosers, the agent's place in its formation, and the
// wait for enemy reinforcements. Near enemies count most; enemies that
// many already fight count less, so attackers spread over the enemy line.

#include <algorithm>
#include <array>
#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_decisions.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_targets.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr float kMaxTargetValue = 100.0f;
constexpr float kNoValue = -100.0f;
constexpr float kNearestStart = 1e9f;
constexpr float kMountedReachShift = 20.0f;
constexpr float kFootReachShift = 0.5f;
constexpr float kRangedWielderFactor = 1.5f;
constexpr float kMountedEnemyFactor = 0.85f;
constexpr float kFleeingFactor = 0.05f;
constexpr float kCurrentTargetFactor = 1.35f;
constexpr float kRandomShare = 0.2f;
constexpr float kInRangeReach = 3.0f;
constexpr float kInRangeShift = 2.0f;
constexpr float kChargeReach = 40.0f;
// Widens the nearest listed enemy's distance, so that rounding never
// passes over that man himself.
constexpr float kBoundMargin = 1.001f;
// The template waits for its reinforcements before its agents give up.

float distance_to(const Agent& a, const Agent& b) { return (b.position - a.position).to_vec3().length(); }

bool wields_ranged_weapon(const Agent& agent)
{
    const script::ItemKind* kind = agent.get_wielded_item(0).find_kind();
    return kind != nullptr && kind->is_ranged_weapon();
}

bool is_enemy_human(const Agent& agent, const Agent& other)
{
    return &other != &agent && other.is_alive() && other.is_human() && agent.is_enemy_of(other);
}

// The nearest listed enemy who still is one bounds the search for the
// nearest enemy: a man farther away cannot be the nearest.
// A human whose own relations no override changes is the enemy of the
// humans of a team hostile to his: the team alone tells the relation.
bool relation_by_team(const Agent& agent) { return agent.is_human() && agent.relations_changed == 0; }

// is_enemy_human for an agent whose relation the team alone tells: the
// same answer without the relation owners and overrides.
bool is_enemy_human_by_team(const Agent& agent, const Mission& m, const Agent& other)
{
    return &other != &agent && other.is_alive() && other.is_human() &&
           m.get_team_relation(agent.team, other.team) == kRelationHostile;
}

bool is_enemy_human(const Agent& agent, const Mission& m, const Agent& other, bool by_team)
{
    return by_team ? is_enemy_human_by_team(agent, m, other) : is_enemy_human(agent, other);
}

float nearest_listed_enemy_bound(const Agent& agent, const Mission& m)
{
    const bool by_team = relation_by_team(agent);
    float bound = kNearestStart;
    for (int32_t i = 0; i < agent.ai.enemy_count; ++i) {
        const int32_t id = agent.ai.enemies[static_cast<size_t>(i)].agent;
        if (!m.is_live_agent(id) || !is_enemy_human(agent, m, m.get_agent(id), by_team))
            continue;
        bound = std::min(bound, (m.get_agent(id).position - agent.position).to_vec3().length_squared());
    }
    return bound * kBoundMargin;
}

struct Nearest {
    int32_t agent = -1;
    float squared = kNearestStart;
};

// A man farther than the bound is passed over before the relation lookup.
void offer_record(const Agent& agent, const Mission& m, int32_t id, float bound, Nearest& nearest)
{
    const Agent& other = m.get_agent(id);
    const float squared = (other.position - agent.position).to_vec3().length_squared();
    if (!(squared < nearest.squared) || squared > bound || !is_enemy_human(agent, other))
        return;
    nearest = {id, squared};
}

int32_t nearest_enemy_human_by_records(const Agent& agent, const Mission& m, float bound)
{
    Nearest nearest;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        offer_record(agent, m, id, bound, nearest);
    return nearest.agent;
}

// The nearest enemy is the least (distance, id) of the men who pass: the
// same whatever order they are offered in. Where the team alone tells the
// relation and the spots' team lists are complete, only the lists of the
// hostile teams are walked, team after team, the lower id winning a tie;
// a chunk of a list whose box lies farther than the nearest so far, or
// past the bound, holds no man who could take his place.
void offer_hostile_teams(const Agent& agent, const Mission& m, int32_t spotted, float bound, Nearest& nearest)
{
    const AgentSpots& spots = m.agent_spots;
    const auto may_hold_nearer = [&](const SpotChunk& chunk) {
        const float least = chunk.least_squared_distance(agent.position);
        return !(least > nearest.squared || least > bound);
    };
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        if (m.get_team_relation(agent.team, team) != kRelationHostile)
            continue;
        spots.visit_team(team, may_hold_nearer, [&](int32_t id) {
            if (id >= spotted)
                return;
            const AgentSpot& spot = spots.at(id);
            if (spot.alive_human == 0)
                return;
            const float squared = (spot.position - agent.position).to_vec3().length_squared();
            if (!(squared < nearest.squared || (squared == nearest.squared && id < nearest.agent)) || squared > bound)
                return;
            if (!m.is_live_agent(id) || !is_enemy_human_by_team(agent, m, m.get_agent(id)))
                return;
            nearest = {id, squared};
        });
    }
}

// The same walk over the agents' spots, in the same id order with the same
// distances (each spot holds its agent's position as it is): a spot that is
// no alive human, too far, or of a team that is not hostile is passed over
// without the agent's record; what is left is checked on the record. The
// team alone tells the relation of a human whose own relations no
// override changes.
int32_t nearest_enemy_human_by_spots(const Agent& agent, const Mission& m, float bound)
{
    const AgentSpots& spots = m.agent_spots;
    const bool by_team = relation_by_team(agent);
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    Nearest nearest;
    const bool by_team_lists = by_team && spots.teams_complete();
    if (by_team_lists)
        offer_hostile_teams(agent, m, spotted, bound, nearest);
    for (int32_t id = 0; id < spotted && !by_team_lists; ++id) {
        const AgentSpot& spot = spots.at(id);
        if (spot.alive_human == 0)
            continue;
        const float squared = (spot.position - agent.position).to_vec3().length_squared();
        if (!(squared < nearest.squared) || squared > bound)
            continue;
        if (by_team && m.get_team_relation(agent.team, spot.team) != kRelationHostile)
            continue;
        if (!m.is_live_agent(id) || !is_enemy_human(agent, m, m.get_agent(id), by_team))
            continue;
        nearest = {id, squared};
    }
    // Agents past the spots have none: their records are read.
    for (int32_t id = spotted; id < end; ++id) {
        if (m.is_live_agent(id))
            offer_record(agent, m, id, bound, nearest);
    }
    return nearest.agent;
}

}  // namespace

// The nearest alive enemy human of the whole mission (the lowest id among
// equals), or -1.
int32_t nearest_enemy_human(const Agent& agent, const Mission& m)
{
    const float bound = nearest_listed_enemy_bound(agent, m);
    return m.agent_spots.tracking() ? nearest_enemy_human_by_spots(agent, m, bound)
                                    : nearest_enemy_human_by_records(agent, m, bound);
}

namespace {

float spacing_factor(int32_t formation_value)
{
    if (formation_value >= 1 && formation_value <= 3)
        return 0.7f;
    if (formation_value == 5)
        return 1.65f;
    if (formation_value == 6)
        return 2.5f;
    return 1.0f;
}

constexpr float kMountedSpacingFactor = 1.6f;
constexpr float kExtraOffsetShare = 0.1f;

}  // namespace

int32_t Agent::choose_melee_target() const
{
    const Mission& m = *mission();
    const bool mounted = has_mount();
    int32_t best = -1;
    float best_value = kNoValue;
    for (int32_t i = 0; i < ai.enemy_count; ++i) {
        const int32_t id = ai.enemies[static_cast<size_t>(i)].agent;
        if (!m.is_live_agent(id) || !m.get_agent(id).is_alive())
            continue;
        const Agent& enemy = m.get_agent(id);
        const float d = distance_to(*this, enemy);
        float v = std::min(kMaxTargetValue, kMaxTargetValue / (d + (mounted ? kMountedReachShift : kFootReachShift)));
        if (wields_ranged_weapon(enemy))
            v *= kRangedWielderFactor;
        if (enemy.mount != -1)
            v *= kMountedEnemyFactor;
        const auto n = static_cast<float>(enemy.attacker_count);
        float t = 0.0f;
        if (enemy.is_ai() && enemy.ai.behaviour == kBehaviourRunAway) {
            t = v / ((n + 1.0f) * (n + 1.0f) + 4.0f);
            const bool enemy_rides = enemy.has_mount() && enemy.get_mount().is_alive();
            if (!(mounted && enemy_rides))
                t *= kFleeingFactor;
        } else {
            t = v / (n + 4.0f);
        }
        t *= 1.0f + kRandomShare * core::random_unit_float();
        if (t > best_value) {
            best_value = t;
            best = id;
        }
    }
    return best != -1 ? best : nearest_enemy_human(*this, m);
}

int32_t Agent::choose_ranged_target()
{
    FireBlockers blockers;
    return choose_ranged_target_from(*this, blockers);
}

int32_t choose_ranged_target_from(Agent& agent, FireBlockers& blockers)
{
    const Mission& m = *mission();
    const AgentAi& ai = agent.ai;
    struct Candidate {
        int32_t agent;
        float value;
    };
    // At most one candidate per listed enemy; kept in order of value, the
    // earlier listed first among equals, as each one comes (values are
    // never NaN: the distance's share is capped, the divisor at least 7).
    std::array<Candidate, kEnemyListSize> candidates;
    int32_t count = 0;
    for (int32_t i = 0; i < ai.enemy_count; ++i) {
        const int32_t id = ai.enemies[static_cast<size_t>(i)].agent;
        if (!m.is_live_agent(id) || !m.get_agent(id).is_alive())
            continue;
        const Agent& enemy = m.get_agent(id);
        const float d = distance_to(agent, enemy);
        float g = std::min(kMaxTargetValue, kMaxTargetValue / (d + kFootReachShift)) *
                  (1.0f + kRandomShare * core::random_unit_float()) / (static_cast<float>(enemy.attacker_count) + 7.0f);
        if (id == ai.combat_target)
            g *= kCurrentTargetFactor;
        int32_t at = count++;
        for (; at > 0 && candidates[static_cast<size_t>(at - 1)].value < g; --at)
            candidates[static_cast<size_t>(at)] = candidates[static_cast<size_t>(at - 1)];
        candidates[static_cast<size_t>(at)] = {id, g};
    }
    // The archer's own part of each test (his missile's speed, his arc) is
    // the same for every candidate: worked out once.
    const ShooterState shooter = shooter_state(agent);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = candidates[static_cast<size_t>(i)].agent;
        if (is_line_of_fire_clear_for(agent, shooter, id, blockers))
            return id;
    }
    return nearest_enemy_human(agent, m);
}

int32_t Agent::choose_best_listed_enemy() const
{
    const Mission& m = *mission();
    int32_t best = -1;
    float best_value = kNoValue;
    for (int32_t i = 0; i < ai.enemy_count; ++i) {
        const int32_t id = ai.enemies[static_cast<size_t>(i)].agent;
        if (!m.is_live_agent(id))
            continue;
        const Agent& enemy = m.get_agent(id);
        const float value = std::min(kMaxTargetValue, kMaxTargetValue / (distance_to(*this, enemy) + kFootReachShift)) /
                            (static_cast<float>(enemy.attacker_count) + 7.0f);
        if (value > best_value) {
            best_value = value;
            best = id;
        }
    }
    return best;
}

namespace {

struct InRange {
    int32_t agent = -1;
    float value = 0.0f;
};

// Weighs a man the chooser sees within reach: near ones, ones few attack,
// and for a rider those ahead count most.
constexpr float kFewestAttackersShift = 7.0f;

float distance_share(float distance) { return std::min(1.0f, kInRangeReach / (distance + kInRangeShift)); }

void offer_in_range(const Agent& agent, int32_t id, const Agent& other, float distance, InRange& best)
{
    float v = distance_share(distance);
    if (agent.has_mount() && distance < kChargeReach) {
        core::Vec3 towards = (other.position - agent.position).to_vec3();
        towards.normalize();
        const float dot = agent.frame.f.dot3(towards);
        if (dot > 0.0f)
            v *= dot * dot * (kChargeReach - distance) + 1.0f;
    }
    v /= static_cast<float>(other.attacker_count) + kFewestAttackersShift;
    if (v > best.value)
        best = {id, v};
}

void offer_if_seen(const Agent& agent, const Mission& m, int32_t id, float max_distance, uint32_t flags, InRange& best)
{
    const Agent& other = m.get_agent(id);
    float distance = 0.0f;
    if (agent.can_see(other, max_distance, flags, distance))
        offer_in_range(agent, id, other, distance, best);
}

// Whether can_see refuses a man of this relation under these flags.
bool relation_refused(int32_t relation, uint32_t flags)
{
    return ((flags & kSeeNotEnemies) != 0 && relation == kRelationHostile) ||
           ((flags & kSeeNotFriends) != 0 && relation == kRelationFriendly) ||
           ((flags & kSeeNotNeutrals) != 0 && relation == kRelationNeutral);
}

// While the spots' team lists are complete: the one team 0..7 whose men a
// chooser whose team alone tells the relation takes under these flags (a
// team whose list is empty has no alive man to take); -1 when he takes men
// of none, of more, or of the teams outside 0..7 (whose relations are
// those of team -1), which no list holds.
int32_t only_team_taken(const Agent& agent, const Mission& m, uint32_t flags)
{
    if (!relation_refused(m.get_team_relation(agent.team, -1), flags))
        return -1;
    int32_t only = -1;
    for (int32_t team = 0; team < kRelationTeamCount; ++team) {
        if (relation_refused(m.get_team_relation(agent.team, team), flags) || m.agent_spots.team_ids(team).empty())
            continue;
        if (only >= 0)
            return -1;
        only = team;
    }
    return only;
}

// The walk over the spots for a chooser of humans only, without the sight
// check (whose notes in the enemy list are its one side effect): a spot
// that is no alive human, of a team whose relation the flags refuse (the
// team alone tells it, as for the nearest enemy), or farther than the
// reach by the very distance can_see works out, is a man can_see refuses,
// so it is passed over without his record. The others are weighed on
// their records, in id order.
InRange choose_in_range_by_spots(const Agent& agent, const Mission& m, float max_distance, uint32_t flags)
{
    const AgentSpots& spots = m.agent_spots;
    const bool by_team = agent.is_human() && agent.relations_changed == 0;
    const bool mounted = agent.has_mount();
    const int32_t end = m.agent_pool.count_in_use();
    const int32_t spotted = std::min(end, spots.size());
    InRange best;
    // Off the charge, a man's worth is his distance's share over his
    // attackers + 7, and attackers are never fewer than none: the share
    // over 7 bounds it (rounding keeps the order of both divisions), so one
    // whose bound does not pass the best so far cannot win. The share never
    // grows with the distance, so a man farther than `distance` cannot win
    // either.
    const auto out_of_reach = [&](float distance) {
        return distance > max_distance || ((!mounted || distance >= kChargeReach) &&
                                           !(distance_share(distance) / kFewestAttackersShift > best.value));
    };
    const auto offer_spot = [&](int32_t id) {
        if (id >= spotted)
            return;
        const AgentSpot& spot = spots.at(id);
        if (spot.alive_human == 0)
            return;
        if (by_team && relation_refused(m.get_team_relation(agent.team, spot.team), flags))
            return;
        const core::Vec4 difference = spot.position - agent.position;
        if (out_of_reach(std::sqrt(difference.dot3(difference))))
            return;
        if (m.is_live_agent(id))
            offer_if_seen(agent, m, id, max_distance, flags, best);
    };
    // Where the team alone tells the relation, the flags take one team's
    // men only and the team lists are complete, that team's list holds
    // every spot the walk takes, in the same order; its chunks whose boxes
    // lie out of reach are passed over.
    const int32_t team = by_team && spots.teams_complete() ? only_team_taken(agent, m, flags) : -1;
    if (team >= 0) {
        spots.visit_team(
            team,
            [&](const SpotChunk& chunk) {
                return !out_of_reach(std::sqrt(chunk.least_squared_distance(agent.position)));
            },
            offer_spot);
    } else {
        for (int32_t id = 0; id < spotted; ++id)
            offer_spot(id);
    }
    for (int32_t id = spotted; id < end; ++id) {
        if (m.is_live_agent(id))
            offer_if_seen(agent, m, id, max_distance, flags, best);
    }
    return best;
}

}  // namespace

int32_t Agent::choose_target_in_range(float max_distance, uint32_t flags) const
{
    const Mission& m = *mission();
    if (m.agent_spots.tracking() && (flags & kSeeHumansOnly) != 0 && (flags & kSeeLineOfSight) == 0)
        return choose_in_range_by_spots(*this, m, max_distance, flags).agent;
    InRange best;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        offer_if_seen(*this, m, id, max_distance, flags, best);
    return best.agent;
}

void Agent::get_formation_position(core::Vec4& out) const
{
    const Division& division = get_formation_division();
    float a = spacing_factor(division.spacing);
    if (has_mount())
        a *= kMountedSpacingFactor;
    const core::Vec4& p = division.target_position;
    const float bx = division.facing.x;
    const float by = division.facing.y;
    const float s = ai.formation_offset[0];
    const float e = ai.formation_offset[1];
    out = p;
    out.x = p.x + a * (bx * e + by * s) + kExtraOffsetShare * a * ai.formation_offset[2];
    out.y = p.y + a * (by * e - bx * s) + kExtraOffsetShare * a * ai.formation_offset[3];
    out.z = mission()->get_ground_height(out.x, out.y);
}

void Agent::check_pending_enemies()
{
    if (!has_pending_enemy_reinforcements())
        return;
    ai.behaviour = kBehaviourNoEnemies;
    ai.look_flags = 0;
}

}  // namespace zyn::mission
