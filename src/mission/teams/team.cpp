/*
 * Sets up a command group's divisions, tells whether the group takes part, and finds the division
 * that leads a formation. reset must come first, since it stores the index is_active tests and
 * creates the divisions the lookups need.
 */
#include "mission/network/network_players.h"
#include "mission/teams/team.h"

#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/teams/team_relations.h"

namespace zyn::mission {

void Team::reset(int32_t command_group)
{
    index = command_group;
    divisions.clear();
    divisions.reserve(kTeamDivisionCount);
    for (int32_t i = 0; i < kTeamDivisionCount; ++i)
        (void)add_division();
}

int32_t Team::add_division()
{
    Division& division = divisions.emplace_back();
    for (core::Timer& timer : division.volley_timers)
        timer.init(core::kMissionClock);
    division.reset();
    return static_cast<int32_t>(divisions.size()) - 1;
}

bool Team::is_active(int32_t team_count) const
{
    if (core::game_context().is_single_player())
        return index < kRelationTeamCount;
    // The last team needs no connected peer: of 12 teams, index 11 is active regardless.
    return index == team_count - 1 || network_players().is_peer_connected(index);
}

const core::Vec4& Team::get_division_target(int32_t i) const
{
    // The unsigned cast turns -1 into a huge number, so one comparison sends negative and too
    // large indices to division 0.
    const bool in_range = static_cast<uint32_t>(i) < static_cast<uint32_t>(kTeamDivisionCount);
    return get_division(in_range ? i : 0).target_position;
}

int32_t Team::resolve_division(int32_t i) const
{
    // Links name earlier divisions, so a walk ends within the division
    // count; the bound keeps a damaged link from looping.
    const int32_t count = static_cast<int32_t>(divisions.size());
    for (int32_t step = 0; step < count; ++step) {
        const int32_t next = get_division(i).link;
        if (next < 0 || next >= count)
            break;
        i = next;
    }
    // An unlinked division returns itself.
    return i;
}

}  // namespace zyn::mission
