#pragma once
// The target searches the AI's choosers share.

#include <cstdint>

namespace zyn::mission {

class Agent;
class Mission;

// The nearest alive enemy human of the whole mission (3-D distance, the
// lowest id among equals), or -1.
[[nodiscard]] int32_t nearest_enemy_human(const Agent& agent, const Mission& m);

}  // namespace zyn::mission
