#pragma once
// The movement layer's behaviours, one handler each, and what they share
// within one update (ai_movement.cpp runs them).

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::mission {

class Agent;
class Mission;

// One movement update's local state.
struct MovementStep {
    bool choose_target = false;  // choose the combat target again in the epilogue
    bool fight = false;          // the agent means to fight: weapons may be chosen again
    bool ended = false;          // the behaviour ended the update: no epilogue
    int32_t attacker = -1;       // the last attacker while it is alive
};

// Behaviour selection runs in the next frame.
void force_behaviour_selection(Agent& agent);
// The troop's level (1 without a troop).
[[nodiscard]] int32_t troop_level_or_one(const Agent& agent);
// An alive agent under a live id.
[[nodiscard]] bool is_alive_agent(const Mission& m, int32_t id);
[[nodiscard]] float agent_distance(const Agent& a, const Agent& b);
// The agent's hand-0 item is a bow, crossbow, thrown weapon or firearm.
[[nodiscard]] bool holds_ranged_weapon(const Agent& agent);
// A point `metres` ahead along the agent's facing.
[[nodiscard]] core::Vec4 point_ahead(const Agent& agent, float metres);

void move_melee(Agent& agent, MovementStep& step);
void move_ranged(Agent& agent, MovementStep& step);
void move_ranged_horseback(Agent& agent, MovementStep& step);
void move_charge_horseback(Agent& agent, MovementStep& step);
void move_maneuver_horseback(Agent& agent, MovementStep& step);
void move_horse_hold(Agent& agent, MovementStep& step);
void move_horse_run_away(Agent& agent, MovementStep& step);

}  // namespace zyn::mission
