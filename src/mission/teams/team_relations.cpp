/*
 * Fills one team's row of relations, with the starting pattern or with hostility throughout; the
 * neutral team's own row stays neutral either way.
 */
#include "mission/teams/team_relations.h"

namespace zyn::mission {

void TeamRelations::reset(int32_t team_number)
{
    team = team_number;
    for (int32_t other = 0; other < kRelationTeamCount; ++other) {
        int32_t relation = kRelationHostile;
        // Tested before equality, so team 7 is neutral even towards itself.
        if (team_number == kNeutralTeam || other == kNeutralTeam)
            relation = kRelationNeutral;
        else if (other == team_number)
            relation = kRelationFriendly;
        relations[static_cast<size_t>(other)] = relation;
    }
    slots.clear();
}

void TeamRelations::make_hostile_to_all()
{
    relations.fill(team == kNeutralTeam ? kRelationNeutral : kRelationHostile);
}

}  // namespace zyn::mission
