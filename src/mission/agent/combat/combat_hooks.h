#pragma once
// The two steps of a blow that the melee machines hand over to: the hit
// sweep, which follows the released weapon and tells what it struck, and
// the mission's queue of hits, which keeps the strongest hit of a frame as
// the victim's pending hit; and the same sweep for a missile's stretch of
// flight. All are plain function pointers that the code building them
// installs; until then the sweeps strike nothing and a queued hit goes
// nowhere. Tests install spies and restore the previous pointer.

#include <cstdint>

namespace zyn::script { struct ItemSlot; }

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
// recoil factor (1.0 on entry).
using HitSweepFunction = int32_t (*)(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack,
                                     float& recoil);
// Follows the missile over the stretch it flew this frame (its capsule,
// its own attack record) for its live shooter; fills `hit` when it struck
// an agent and may change the recoil factor (1.0 on entry).
using MissileSweepFunction = int32_t (*)(Agent& shooter, Missile& missile, Hit& hit, float& recoil);
// Hands a hit of `attacker` to `victim`.
using QueueHitFunction = void (*)(Agent& attacker, Agent& victim, const Hit& hit);

int32_t hit_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil);
void queue_hit(Agent& attacker, Agent& victim, const Hit& hit);
int32_t missile_sweep(Agent& shooter, Missile& missile, Hit& hit, float& recoil);

// Install a function (null restores the default); the previous one is returned.
HitSweepFunction set_hit_sweep_function(HitSweepFunction function);
QueueHitFunction set_queue_hit_function(QueueHitFunction function);
MissileSweepFunction set_missile_sweep_function(MissileSweepFunction function);

}  // namespace zyn::mission
