#include "mission/agent/combat/combat_hooks.h"

namespace zyn::mission {

namespace {

int32_t sweep_nothing(Agent&, const script::ItemSlot&, Hit&, AttackState&, float&) { return kSweepNothing; }
void queue_nowhere(Agent&, Agent&, const Hit&) {}

HitSweepFunction g_hit_sweep = sweep_nothing;
QueueHitFunction g_queue_hit = queue_nowhere;

}  // namespace

int32_t hit_sweep(Agent& agent, const script::ItemSlot& weapon, Hit& hit, AttackState& attack, float& recoil)
{
    return g_hit_sweep(agent, weapon, hit, attack, recoil);
}

void queue_hit(Agent& attacker, Agent& victim, const Hit& hit) { g_queue_hit(attacker, victim, hit); }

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

}  // namespace zyn::mission
