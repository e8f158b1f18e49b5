#pragma once
// The steps of a blow that the melee machines and the missiles hand over
// to: the hit sweep, which follows the released weapon and tells what it
// struck, the mission's queue of hits, which keeps the strongest hit of a
// frame as the victim's pending hit (a kick's hit goes there), and the same
// sweep for a missile's stretch of flight. The blade's sweep and the kick's
// queue go through seams of the registry whose defaults are the mission's
// own steps, so that tests and the duel runner can watch or steer them; the
// missile's sweep is called directly.

#include <cstdint>

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::script {
struct ItemSlot;
}

namespace zyn::mission {

class Agent;
class Missile;
struct AttackState;
struct Hit;

// Hit sweep results.
enum SweepResult : int32_t {
    kSweepNothing = 0,
    kSweepAgentStruck = 1,
    kSweepFriendMissile = 2,
    kSweepSceneStruck = 3,
    kSweepMissileStuck = 4,
    kSweepBlocked = 5,
    kSweepTimedParry = 6,
    kSweepChamberBlock = 7,
    kSweepFriendInTheWay = 8,
    kSweepNeutralStruck = 9,
    kSweepTakenByProp = 11,  // a missile removed or stuck by the prop's own kind flags
};

// Follows the agent's weapon from the attack's previous weapon frame to
// its current one; fills `hit` when it struck an agent and may change the
// recoil factor (1.0 on entry). Outside a mission it strikes nothing.
using HitSweepStep = int32_t(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack,
                             float& recoil);
// Hands a hit of `attacker` to `victim`; outside a mission it goes nowhere.
using QueueHitStep = void(Agent& attacker, Agent& victim, const Hit& hit);

core::Seam<HitSweepStep>& hit_sweep_seam();  // hits/hit_sweep.cpp
core::Seam<QueueHitStep>& queue_hit_seam();  // hits/mission_hits.cpp

int32_t hit_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil);
void queue_hit(Agent& attacker, Agent& victim, const Hit& hit);
// Follows the missile over the stretch it flew this frame (its capsule,
// its own attack record) for its live shooter; fills `hit` when it struck
// an agent and may change the recoil factor (1.0 on entry). hits/missile_sweep.cpp.
int32_t missile_sweep(Agent& shooter, Missile& missile, Hit& hit, float& recoil);

}  // namespace zyn::mission
