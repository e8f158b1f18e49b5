#pragma once
// The weapon bone's frame that a human's weapon step reads every frame.

namespace zyn::mission {

class Agent;

// Asks for the bone records the weapon step's take of the frame reads (the
// pose it copies, or composes when it cannot), when the agent wields a
// melee weapon or none (the steps that take it). Called at the start of
// the agent's step: its skeleton's records are cold by then, and they
// arrive during the thinking and moving before the weapon step instead of
// one chain of misses inside it. Nothing is changed.
void ask_for_weapon_frame(const Agent& agent);

}  // namespace zyn::mission
