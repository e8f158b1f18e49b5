// Stand-ins for operations the orders call that are built elsewhere; each
// behaves as a game without it, and goes when the real one lands.

#include "mission/agent/agent.h"

namespace zyn::mission {

// The navigation face under the agent: the cached face, unsearched.
const scene::NavFace* Agent::update_nav_face() { return nav_face; }

// No weapon is at hand for the AI.
bool Agent::has_usable_weapon(int32_t weapon_class) const
{
    (void)weapon_class;
    return false;
}

}  // namespace zyn::mission
