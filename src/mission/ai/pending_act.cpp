// Stand-ins for what the action decision calls and the AI movement and
// sight shares build: each behaves as a game without it would.

#include "mission/agent/agent.h"

namespace zyn::mission {

// No path planning: no path is ever found.
bool Agent::plan_path() { return false; }

// No path planning: nothing to advance along.
void Agent::advance_path(bool /*on_prop*/) {}

// No missile range: no target is ever in range.
float Agent::get_missile_range(int32_t /*slot*/) const { return 0.0f; }

// No ranged target choice: none found.
int32_t Agent::choose_ranged_target() { return -1; }

// No sight checks: nothing is in sight.
bool Agent::has_line_of_sight(int32_t /*target*/, const resources::Body* /*body*/) { return false; }

// No formation places: the agent stands in its own place.
void Agent::get_formation_position(core::Vec4& place) const { place = position; }

}  // namespace zyn::mission
