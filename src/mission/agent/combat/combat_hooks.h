#pragma once
// The two steps of a blow that the melee machines hand over to: the hit
// sweep, which follows the released weapon and tells what it struck, and
// the mission's queue of hits, which keeps the strongest hit of a frame as
// the victim's pending hit. Both are plain function pointers that the code
// building them installs; until then the sweep strikes nothing and a
// queued hit goes nowhere. Tests install spies and restore the previous
// pointer.

#include <cstdint>

namespace zyn::script { struct ItemSlot; }

namespace zyn::mission {

class Agent;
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
};

// Follows the agent's weapon from the attack's previous weapon frame to
// its current one; fills `hit` when it struck an agent and may change the
// recoil factor (1.0 on entry).
using HitSweepFunction = int32_t (*)(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack,
                                     float& recoil);
// Hands a hit of `attacker` to `victim`.
using QueueHitFunction = void (*)(Agent& attacker, Agent& victim, const Hit& hit);

int32_t hit_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil);
void queue_hit(Agent& attacker, Agent& victim, const Hit& hit);

// Install a function (null restores the default); the previous one is returned.
HitSweepFunction set_hit_sweep_function(HitSweepFunction function);
QueueHitFunction set_queue_hit_function(QueueHitFunction function);

}  // namespace zyn::mission
