/*
 * Carries one agent factor from a server to its clients. The builder packs agent, factor number
 * and value in a fixed order, and the apply reads them back by position and stores the value in
 * the live agent. The factor number on the wire is not the agent's own array index: the slot table
 * translates it for both reading and storing.
 */
#include "network/events/agent_factor_event.h"

#include <algorithm>
#include <array>

#include "core/log/log.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"

namespace zyn::network {

namespace {

// The event's factor numbers in the agent's factor array.
constexpr std::array<int32_t, kSentAgentFactorCount> kAgentFactorSlots = {mission::kFactorRangedAccuracy,
                                                                          mission::kFactorMovementSpeed,
                                                                          mission::kFactorReloadSpeed,
                                                                          mission::kFactorPropUseTime};

// Field order of the payload: agent, factor, value.
constexpr int32_t kAgentValue = 0;
// These positions must follow the order of the add calls in build_agent_factor_event.
constexpr int32_t kFactorValue = 1;
constexpr int32_t kNumberValue = 2;

}  // namespace

bool build_agent_factor_event(int32_t agent, int32_t factor, float value, const EventContext& context,
                              wire::NetworkEvent& event)
{
    if (factor < 0 || factor >= kSentAgentFactorCount)
        return false;
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::agent_factor);
    values.add_int(agent);
    values.add_int(factor);
    // The value is limited before packing: 12.5 goes out as 10 and -1 as 0.
    values.add_float(std::clamp(value, 0.0f, kMaxSentAgentFactor));
    return build_event_from_values(EventDirection::server_to_client, values, context, event);
}

float sent_agent_factor(const mission::Agent& agent, int32_t factor)
{
    if (factor < 0 || factor >= kSentAgentFactorCount)
        return 1.0f;
    return agent.factors[static_cast<size_t>(kAgentFactorSlots[static_cast<size_t>(factor)])];
}

bool apply_agent_factor_event(mission::Mission& mission, const EventValues& values)
{
    const int32_t agent = values.int_at(kAgentValue);
    const int32_t factor = values.int_at(kFactorValue);
    // Both numbers come from the message, so they are checked before one selects an agent and the
    // other indexes the slot table.
    if (!mission.is_live_agent(agent) || factor < 0 || factor >= kSentAgentFactorCount) {
        core::log_warning("Agent factor event for agent %d, factor %d dropped", agent, factor);
        return false;
    }
    mission.get_agent(agent).factors[static_cast<size_t>(kAgentFactorSlots[static_cast<size_t>(factor)])] =
        values.float_at(kNumberValue);
    return true;
}

}  // namespace zyn::network
