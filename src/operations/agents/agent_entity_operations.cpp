// An agent's entity shown or hidden, as a scene prop's entity is.

#include "mission/agent/agent.h"
#include "operations/agents/agent_operands.h"
#include "operations/operation_families.h"
#include "scene/entities/entity.h"

namespace zyn::operations {

namespace {

void set_agent_entity_visible(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call, 0);
    if (agent != nullptr && agent->entity != nullptr)
        agent->entity->visible = call.ints[1] != 0;
}

constexpr OperationEntry kAgentEntityOperationsTable[] = {
    {script::kOpSetAgentEntityFlag, set_agent_entity_visible},
};
static_assert(entries_match(kAgentEntityOperationsTable, kAgentEntityOpcodes));

}  // namespace

std::span<const OperationEntry> agent_entity_operations() { return kAgentEntityOperationsTable; }

}  // namespace zyn::operations
