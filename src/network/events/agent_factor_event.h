#pragma once
// The agent-factor event: a server tells its clients that a script changed
// one of the agent factors clients keep (0 ranged accuracy, 1 movement
// speed, 2 reload speed, 3 prop-use time). The writer clamps the value into
// its field; the client applies it only to a live agent and a known factor.

#include <cstdint>

#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "wire/events/network_event.h"

namespace zyn::mission {
class Agent;
class Mission;
}  // namespace zyn::mission

namespace zyn::network {

constexpr int32_t kSentAgentFactorCount = 4;
constexpr float kMaxSentAgentFactor = 10.0f;  // 1000 percent, the largest a script sets

// False (the event unchanged) for a factor outside 0..3.
[[nodiscard]] bool build_agent_factor_event(int32_t agent, int32_t factor, float value, const EventContext& context,
                                            wire::NetworkEvent& event);
// The agent's value of sent factor 0..3 (1 outside them).
[[nodiscard]] float sent_agent_factor(const mission::Agent& agent, int32_t factor);
// The event's values onto the mission; false when the agent or factor is unknown.
bool apply_agent_factor_event(mission::Mission& mission, const EventValues& values);

}  // namespace zyn::network
