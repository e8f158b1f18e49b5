// Stand-ins for what the movement layer calls and other parts of the AI
// build; each behaves as a game without it would.

#include "mission/agent/agent.h"
#include "mission/mission.h"

namespace zyn::mission {

// Behaviour selection's enemy list: stays as it is (empty after a reset).
void Agent::collect_nearby_enemies() {}

// The combat decisions' line of fire: never in sight.
int32_t Agent::check_line_of_fire(int32_t target)
{
    (void)target;
    return 0;
}

// The mission keeps no per-team count of agents still to spawn: none pending.
bool Mission::are_enemy_spawns_pending(int32_t team) const
{
    (void)team;
    return false;
}

}  // namespace zyn::mission
