#pragma once
// TeamRelations: who fights whom. The mission keeps eight records, one per
// team 0..7; record a's relation b answers every friend-or-foe question of
// the battle about teams a and b: 1 friendly, -1 hostile, 0 neutral. Team 7
// is the neutral team. Scripts also keep slot values on a team.

#include <array>
#include <cstddef>
#include <cstdint>

#include "script/records/slot_array.h"

namespace zyn::mission {

constexpr int32_t kRelationTeamCount = 8;
constexpr int32_t kNeutralTeam = 7;

constexpr int32_t kRelationFriendly = 1;
constexpr int32_t kRelationNeutral = 0;
constexpr int32_t kRelationHostile = -1;

// Whether a team number names one of the eight relation teams.
[[nodiscard]] constexpr bool is_relation_team(int32_t team)
{
    return static_cast<uint32_t>(team) < static_cast<uint32_t>(kRelationTeamCount);
}

struct TeamRelations {
    int32_t team = 0;                                     // 0..7
    std::array<int32_t, kRelationTeamCount> relations{};  // towards team 0..7
    script::SlotArray slots;                              // script slots of the team

    // The start of a mission: team 7 neutral to all; any other team
    // friendly to itself, hostile to teams 0..6 and neutral to team 7;
    // no slots.
    void reset(int32_t team_number);
    // Every team hostile to every team, itself and team 7 included; team 7's
    // row stays neutral.
    void make_hostile_to_all();
};

}  // namespace zyn::mission
