#include "mission/agent/agent_pending_steps.h"

#include "mission/agent/agent.h"

namespace zyn::mission {

void mark_agent_blood(Agent& agent, const core::Vec3& point, float strength, uint32_t colour)
{
    (void)agent, (void)point, (void)strength, (void)colour;
}

bool can_reach_used_prop(const Agent& agent)
{
    (void)agent;
    return true;
}

void end_prop_use(Agent& agent) { agent.used_prop = -1; }

int32_t joined_server_version() { return 0; }

}  // namespace zyn::mission
