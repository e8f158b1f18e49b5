// Stand-ins for mission services that the script operations on teams and
// props call, until the mission's own service file takes their place.

#include <iterator>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "mission/teams/team.h"

namespace zyn::mission {

namespace {

// The orders that set each movement order (Mission::apply_order).
constexpr int32_t kOrderForMovement[] = {
    2,   // kMoveCharge: charge
    0,   // kMoveHoldPosition: hold this position
    1,   // kMoveFollowCommander: follow me
    11,  // kMoveStandGround: stand ground
    14,  // kMoveRetreat: retreat
};
constexpr int32_t kLastRidingOrder = 2;
constexpr int32_t kLastWeaponOrder = 3;

Division& clamped_division(Mission& m, int32_t command_group, int32_t division)
{
    const int32_t d = division < 0 ? 0 : division >= kTeamDivisionCount ? kTeamDivisionCount - 1 : division;
    return m.get_team(command_group).get_division(d);
}

}  // namespace

// Stand-in: counts the teams whose alive count (agent_counts) is above 0.
int32_t Mission::count_teams_with_alive_agents() const
{
    int32_t teams_alive = 0;
    for (const auto& by_status : agent_counts)
        teams_alive += by_status[static_cast<size_t>(kAgentAlive)] > 0 ? 1 : 0;
    return teams_alive;
}

// Stand-in: arms the end timer `seconds` of mission time ahead.
void Mission::schedule_end(int32_t seconds)
{
    end_armed = true;
    end_timer.reset_delayed(static_cast<float>(seconds));
}

// Stand-in: the order whose movement the division follows.
int32_t Mission::get_division_movement_order(int32_t command_group, int32_t division)
{
    const int32_t movement = clamped_division(*this, command_group, division).movement_order;
    const int32_t count = static_cast<int32_t>(std::size(kOrderForMovement));
    return movement >= 0 && movement < count ? kOrderForMovement[movement] : -1;
}

// Stand-in: the division's riding order when an order gives it.
int32_t Mission::get_division_riding_order(int32_t command_group, int32_t division)
{
    const int32_t order = clamped_division(*this, command_group, division).riding_order;
    return order >= 0 && order <= kLastRidingOrder ? order : -1;
}

// Stand-in: the division's weapon order when an order gives it.
int32_t Mission::get_division_weapon_order(int32_t command_group, int32_t division)
{
    const int32_t order = clamped_division(*this, command_group, division).weapon_order;
    return order >= 0 && order <= kLastWeaponOrder ? order : -1;
}

}  // namespace zyn::mission
