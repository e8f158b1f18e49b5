/*
 * Reads and converts the operands that agent operations share, and passes a changed agent factor
 * from the server to its clients.
 */
#include "operations/agent_operands.h"

#include "core/context/game_context.h"
#include "core/math/numeric_helpers.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "script/interpreter/operation_call.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

mission::Agent* get_agent_operand(const script::OperationCall& call, int32_t operand)
{
    return get_agent_operand(call.ints[operand]);
}

bool is_factor_percent(const script::OperationCall& call, int32_t operand)
{
    // The end of is_within is exclusive, so the 1 added lets kMaxFactorPercent itself pass.
    return is_within(call.ints[operand], 0, kMaxFactorPercent + 1);
}

float percent_to_factor(int64_t percent) { return static_cast<float>(percent) / 100.0f; }

// Rounded rather than cut off, so a factor stored slightly below its percentage still reads back
// as the same whole number.
int64_t factor_to_percent(float factor) { return core::round_to_int64(factor * 100.0f); }

void broadcast_agent_factor(int32_t agent, int32_t factor, float value)
{
    if (!core::game_context().is_server())
        return;
    mission::MissionEvent event;
    event.kind = mission::MissionEventKind::agent_factor;
    event.agent = agent;
    // The event's value says which factor changed; its new value travels in strength.
    event.value = factor;
    event.strength = value;
    mission::mission_network().send_event(event);
}

}  // namespace zyn::operations
