#pragma once
// The crowd a melee soldier feels around him: every other alive human,
// weighted by nearness, summed apart for enemies and for the rest. It
// drives his urge to fall back and where he falls back to.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::mission {

class Agent;
class Mission;

struct Crowd {
    float enemy_weight = 0.0f;
    float friend_weight = 0.0f;
    core::Vec3 enemy_vector;
    core::Vec3 friend_vector;
    int32_t close_enemies = 0;      // enemies nearer than 5 m
    int32_t last_close_enemy = -1;  // the highest id among them
};

// Every other alive human, weighted (2 / (K + 2))^2 by his distance K and
// summed in id order; hostile ones into the enemy sums, all others into
// the friend sums.
[[nodiscard]] Crowd weigh_crowd(const Agent& agent, const Mission& m);

}  // namespace zyn::mission
