#pragma once
// The hit sweep: what a released weapon touches between its frame of the
// previous mission frame and its frame now. It builds a capsule along the
// blade and tests it, in order, against the scene's bodies, against the
// agents near the blade (nearest first, a coarse body capsule before the
// bones of the skeleton), and hands what it found on: a block or shield to
// the blocked-hit step, a struck agent as a Hit to the mission's queue, a
// scene contact to the scene's own result. The result is a SweepResult.

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::resources {
class Body;
class CapsuleBody;
}  // namespace zyn::resources
namespace zyn::script {
struct ItemSlot;
}  // namespace zyn::script

namespace zyn::mission {

class Agent;
class Missile;
struct AttackState;
struct Hit;

// The sweep of `attacker`'s weapon (its wielded slot; an empty slot for
// fists) over the attack's two weapon frames. `hit` is the caller's reset
// Hit, filled when an agent was struck; `recoil` is 1.0 unless a block
// changed it. A missile is swept by the sweep its flight calls
// (missile_sweep): a call here with a missile strikes nothing.
int32_t hit_sweep(int32_t attacker, const script::ItemSlot& weapon, const Missile* missile, Hit& hit,
                  AttackState& attack, float& recoil);

// The coarse capsule of an agent that a weapon must touch before its bones
// are tested: for a human with a posed skeleton from between the thighs'
// roots to the head, else an upright stand-in; for a horse a fixed capsule
// along the world's y axis.
void get_coarse_capsule(Agent& agent, resources::CapsuleBody& capsule);

}  // namespace zyn::mission
