/*
 * Routes weapon sweeps, hit queueing and missile sweeps through three function pointers shared by
 * the whole process and changed without any locking. Each pointer starts at a default that strikes
 * or queues nothing, so the forwarding calls work before a setter has run.
 */
#include "mission/agent/combat/combat_hooks.h"

namespace zyn::mission {

namespace {

int32_t sweep_nothing(Agent&, const script::ItemSlot&, Hit&, AttackState&, float&) { return kSweepNothing; }
void queue_nowhere(Agent&, Agent&, const Hit&) {}
int32_t sweep_no_missile(Agent&, Missile&, Hit&, float&) { return kSweepNothing; }

HitSweepFunction g_hit_sweep = sweep_nothing;
QueueHitFunction g_queue_hit = queue_nowhere;
MissileSweepFunction g_missile_sweep = sweep_no_missile;

}  // namespace

int32_t hit_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    return g_hit_sweep(agent, weapon, hit, attack, recoil);
}

void queue_hit(Agent& attacker, Agent& victim, const Hit& hit) { g_queue_hit(attacker, victim, hit); }

int32_t missile_sweep(Agent& shooter, Missile& missile, Hit& hit, float& recoil)
{
    return g_missile_sweep(shooter, missile, hit, recoil);
}

// Returns the function that was in force, so that a caller can put it back later. Null selects the
// do-nothing default, which keeps the pointer non-null and lets hit_sweep call it unchecked.
HitSweepFunction set_hit_sweep_function(HitSweepFunction function)
{
    const HitSweepFunction previous = g_hit_sweep;
    g_hit_sweep = function ? function : sweep_nothing;
    return previous;
}

QueueHitFunction set_queue_hit_function(QueueHitFunction function)
{
    const QueueHitFunction previous = g_queue_hit;
    g_queue_hit = function ? function : queue_nowhere;
    return previous;
}

MissileSweepFunction set_missile_sweep_function(MissileSweepFunction function)
{
    const MissileSweepFunction previous = g_missile_sweep;
    g_missile_sweep = function ? function : sweep_no_missile;
    return previous;
}

}  // namespace zyn::mission
