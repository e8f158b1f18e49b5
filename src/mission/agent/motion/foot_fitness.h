#pragma once
// The troop's fitness a human's foot speed reads: its pathfinding level and
// agility. The action state reads them once an agent and frame, for the
// speed the feet may reach and for how fast the agent gets there.

#include "core/math/vec3.h"

namespace zyn::mission {

class Agent;

struct FootFitness {
    float pathfinding = 0.0f;  // skill level, [0, 15]; 0 for an agent without a troop
    float agility = 0.0f;      // attribute points; 0 for an agent without a troop
};

[[nodiscard]] FootFitness read_foot_fitness(const Agent& agent);

// Agent::get_foot_velocity with the fitness already read.
[[nodiscard]] core::Vec3 foot_velocity(const Agent& agent, const FootFitness& fitness);

}  // namespace zyn::mission
