// Which way each formation faces: towards the enemy, weighted by nearness,
// turning gradually from where it faced before; a formation with no enemy
// in the field keeps its facing. Divisions linked into another's formation
// take that one's facing.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"

namespace zyn::mission {

namespace {

constexpr float kNearestWeighted = 2.0f;  // units: nearer enemies weigh as much as at 2
constexpr float kFarthestWeighted = 400.0f;
constexpr float kTinyLength = 1e-10f;
constexpr float kNoEnemies = 1e-11f;
constexpr float kUnsetFacingSquared = 0.5f;  // a facing shorter than this was never set
constexpr float kSettleTime = 10.0f;         // mission seconds before an unset facing settles on +y
constexpr float kCrouchTurnFrom = 0.95f;
constexpr float kCrouchTurnAhead = 1.5f;
constexpr float kTurnBlendFrom = 0.3f;
constexpr float kTurnBlend = 0.2f;
constexpr int32_t kNetworkSideCount = 2;

const core::Vec4 kForward{0.0f, 1.0f, 0.0f, 0.0f};

core::Vec4 normalized_or_forward(const core::Vec4& v)
{
    const float length = std::sqrt(v.dot3(v));
    return length <= kTinyLength ? kForward : v * (1.0f / length);
}

// The column of the relation table that tells the record's enemies; -1 when
// the record turns to nobody (the network's last record, or a player
// without a side).
int32_t enemy_column(const Mission& m, const Team& team)
{
    if (core::game_context().is_single_player())
        return team.index;
    if (team.index == m.team_count() - 1)
        return -1;
    const int32_t side = network_players().player_team(team.index);
    return side >= 0 && side < kNetworkSideCount ? side : -1;
}

// The enemies' pull on a formation at `target`: unit directions weighted by
// 1 / distance (within 2..400), flattened.
core::Vec4 enemy_pull(const Mission& m, int32_t column, const core::Vec4& target)
{
    core::Vec4 sum;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        if (!agent.is_alive() || !agent.is_human() || !is_relation_team(agent.team) ||
            m.get_team_relation(agent.team, column) != -1)
            continue;
        const core::Vec4 apart = agent.position - target;
        const float distance = std::sqrt(apart.dot3(apart));
        core::Vec4 unit = distance < kTinyLength ? kForward : apart * (1.0f / distance);
        unit.w = 0.0f;
        sum += unit * (1.0f / std::clamp(distance, kNearestWeighted, kFarthestWeighted));
    }
    sum.z = 0.0f;
    return sum;
}

void turn_towards_enemies(const Mission& m, int32_t column, Division& division)
{
    const core::Vec4 pull = enemy_pull(m, column, division.target_position);
    const float strength = std::sqrt(pull.dot3(pull));
    const core::Vec4 towards = strength > kTinyLength ? pull * (1.0f / strength) : kForward;
    const bool unset = division.facing.dot3(division.facing) < kUnsetFacingSquared;
    if (strength <= kNoEnemies) {
        if (unset && core::get_clock_seconds(core::kMissionClock) > kSettleTime)
            division.facing = normalized_or_forward(division.facing);
        return;
    }
    if (unset) {
        division.facing = towards;
    } else {
        const float dot = towards.dot3(division.facing);
        if (config::settings::battle.bCanCrouch) {
            if (dot < kCrouchTurnFrom)
                division.facing = towards * kCrouchTurnAhead - division.facing * (kCrouchTurnAhead - 1.0f);
        } else {
            division.facing = dot > kTurnBlendFrom ? towards * kTurnBlend + division.facing * (1.0f - kTurnBlend)
                                                   : towards;
        }
    }
    division.facing = normalized_or_forward(division.facing);
}

}  // namespace

void Mission::face_divisions()
{
    const int32_t count = team_count();
    for (Team& team : teams) {
        if (!team.is_active(count))
            continue;
        const int32_t column = enemy_column(*this, team);
        if (column < 0)
            continue;
        const int32_t n = static_cast<int32_t>(team.divisions.size());
        for (int32_t i = 0; i < n; ++i) {
            Division& division = team.get_division(i);
            if (division.link >= 0 && division.link < n) {
                division.facing = team.get_division(division.link).facing;
                continue;
            }
            bool led = division.member_count > 0;
            for (int32_t j = 0; j < n && !led; ++j)
                led = team.get_division(j).link == i;
            if (led)
                turn_towards_enemies(*this, column, division);
        }
    }
}

}  // namespace zyn::mission
