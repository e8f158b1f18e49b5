// The searches of the agents around an agent: the target in front for an
// automatic attack, the enemy attacking it (for automatic blocking) and a
// free horse to mount. The agent grid wraps every 384 m, so each search
// keeps only agents that really lie inside its square.

#include <algorithm>
#include <cmath>

#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr float kFistReach = 1.0f;
constexpr float kTargetBestStart = 0.07f;
constexpr float kAttackerSquare = 10.0f;
constexpr float kHorseSquare = 5.0f;
constexpr float kHorseBestMinimum = 0.5f;
constexpr float kTinyDistance = 1e-10f;

// Calls `visit` for each agent of the grid that lies inside the square of
// half-size `r` around the position (the grid's wrapped aliases excluded).
template <class Visit>
void for_agents_in_square(const core::Vec4& position, float r, Visit&& visit)
{
    const AgentGrid& grid = mission()->agent_grid;
    AgentGridQuery query;
    for (bool more = grid.begin_query(position, r, query); more; more = grid.next_in_query(query)) {
        Agent* other = query.agent();
        if (!other)
            continue;
        if (std::fabs(other->position.x - position.x) > r || std::fabs(other->position.y - position.y) > r)
            continue;
        visit(*other);
    }
}

// The distance between two positions and the horizontal part of the unit
// direction from the first to the second; (0, 1) when they coincide.
void horizontal_direction(const core::Vec4& from, const core::Vec4& to, float& distance, float& nx, float& ny)
{
    const core::Vec4 delta = to - from;
    distance = std::sqrt(delta.dot3(delta));
    nx = 0.0f;
    ny = 1.0f;
    if (distance > kTinyDistance) {
        nx = delta.x / distance;
        ny = delta.y / distance;
    }
}

}  // namespace

int32_t Agent::find_attack_target() const
{
    const script::ItemKind* kind = wielded_kind(*this, 0);
    float reach = kFistReach;
    if (kind) {
        if (!is_melee_type(kind->get_type()))
            return -1;
        reach = 2.0f * static_cast<float>(kind->weapon_length) / 100.0f;
    }
    const Mission& owner = *mission();
    float best = kTargetBestStart;
    int32_t result = -1;
    for_agents_in_square(position, reach, [&](const Agent& other) {
        if (&other == this || !other.is_alive() || !other.is_human() ||
            owner.get_relation(*this, other) == kRelationFriendly)
            return;
        float distance = 0.0f;
        float nx = 0.0f;
        float ny = 0.0f;
        horizontal_direction(position, other.position, distance, nx, ny);
        const float t = std::clamp(1.0f / (distance + 0.5f), 0.0f, 1.0f);
        const float f = std::clamp(look.direction.x * nx + look.direction.y * ny + 0.5f, 0.0f, 1.2f);
        if (f * t > best) {
            best = f * t;
            result = other.id();
        }
    });
    return result;
}

int32_t Agent::find_attacking_enemy() const
{
    const Mission& owner = *mission();
    float best = 0.0f;
    int32_t result = -1;
    for_agents_in_square(position, kAttackerSquare, [&](const Agent& other) {
        if (&other == this || !other.is_alive() || !other.is_human())
            return;
        const ActionPhase phase = decode_attack_action(other.channels[kUpperChannel].action);
        if (phase.phase != 0 && phase.phase != 1)
            return;
        if (owner.get_relation(*this, other) != kRelationHostile)
            return;
        core::Vec3 d{other.position.x - position.x, other.position.y - position.y, other.position.z - position.z};
        const float distance = d.normalize();
        const float t = std::clamp(1.0f / (distance + 0.5f), 0.0f, 1.0f);
        const float m = std::clamp(look.direction.dot3(d) + 0.8f, 0.0f, 1.0f);
        const float o = std::clamp(0.5f - other.look.direction.dot3(d), 0.0f, 1.0f);
        if (o * m * t > best) {
            best = o * m * t;
            result = other.id();
        }
    });
    return result;
}

int32_t Agent::find_horse_to_mount() const
{
    const int32_t riding = troop >= 0 ? get_troop().get_skill_level(script::kSkillRiding) : 0;
    float best = 0.0f;
    int32_t result = -1;
    for_agents_in_square(position, kHorseSquare, [&](const Agent& horse) {
        if (horse.kind != kAgentHorse || horse.has_rider() || !horse.is_alive() ||
            horse.death_state != kDeathAnimated || horse.horse_item.get_difficulty() > riding)
            return;
        float distance = 0.0f;
        float nx = 0.0f;
        float ny = 0.0f;
        horizontal_direction(position, horse.position, distance, nx, ny);
        const float m = look.direction.x * nx + look.direction.y * ny + 1.0f;
        const float score = m * m * (distance >= 1.0f ? 1.0f / distance : distance);
        if (score > best) {
            best = score;
            result = horse.id();
        }
    });
    return best > kHorseBestMinimum ? result : -1;
}

}  // namespace zyn::mission
