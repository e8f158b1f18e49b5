#include "mission/mission.h"

namespace zyn::mission {

namespace {

// Whose side an agent is on: a human its own; a horse its living rider's,
// or nobody's (team -1) without one.
struct RelationOwner {
    int32_t team = -1;
    const Agent* owner = nullptr;
};

RelationOwner relation_owner(const Mission& mission, const Agent& agent)
{
    if (agent.kind != kAgentHorse)
        return {agent.team, &agent};
    if (mission.is_live_agent(agent.rider)) {
        const Agent& rider = mission.get_agent(agent.rider);
        if (rider.is_alive())
            return {rider.team, &rider};
    }
    return {-1, &agent};
}

}  // namespace

int32_t Mission::get_agent_relation(int32_t agent_a, int32_t agent_b) const
{
    return get_relation(get_agent(agent_a), get_agent(agent_b));
}

int32_t Mission::get_relation(const Agent& agent_a, const Agent& agent_b) const
{
    const RelationOwner a = relation_owner(*this, agent_a);
    const RelationOwner b = relation_owner(*this, agent_b);
    const Agent& owner = *a.owner;
    // The owner's own overrides decide first, for its horse too.
    if (owner.relations_changed != 0) {
        const std::vector<int32_t>& listed = owner.relation_override_agents;
        for (size_t i = 0; i < listed.size(); ++i) {
            if (listed[i] == b.owner->id())
                return owner.relation_override_values[i];
        }
    }
    return get_team_relation(a.team, b.team);
}

}  // namespace zyn::mission
