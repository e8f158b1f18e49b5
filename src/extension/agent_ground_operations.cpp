// The extension set's operation on the ground ahead of an agent.

#include "core/math/position.h"
#include "extension/extension_families.h"
#include "mission/agent/agent.h"
#include "operations/agents/agent_operands.h"
#include "operations/operand_values.h"

namespace zyn::extension {

namespace {

// The register checked first: a bad register leaves the agent unchecked.
void store_look_ahead_point(script::OperationCall& call)
{
    core::Position* out = operations::get_position_register(call, 0);
    const mission::Agent* agent = out != nullptr ? operations::get_agent_operand(call, 1) : nullptr;
    if (agent == nullptr)
        return;
    out->set_identity();
    out->origin = agent->get_look_ahead_ground_point();
}

constexpr operations::OperationEntry kAgentGroundOperations[] = {
    {script::kOpStoreLookAheadPoint, store_look_ahead_point},
};
static_assert(operations::entries_match(kAgentGroundOperations, kAgentGroundOpcodes));

}  // namespace

std::span<const operations::OperationEntry> agent_ground_operations() { return kAgentGroundOperations; }

}  // namespace zyn::extension
