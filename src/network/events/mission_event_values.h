#pragma once
// The mission's three creation events (agent spawn, missile, mission object)
// between their payloads and EventValues. The packet reader reads every
// event twice (a check pass, then an apply pass), so a payload is read into
// values first and applied only from them; the values keep the states'
// fields in their wire order.

#include <cstdint>

#include "mission/network/mission_network_state.h"
#include "network/events/event_values.h"
#include "wire/events/event_bit_widths.h"
#include "wire/events/network_event.h"

namespace zyn::wire {
class BitStream;
}

namespace zyn::network {

// Whether the server event type is one of the three.
[[nodiscard]] bool is_mission_creation_event(int32_t type);

// Reads the payload of one of the three into values (their type set);
// false for another type.
[[nodiscard]] bool read_mission_creation_payload(int32_t type, wire::BitStream& stream,
                                                 const wire::EventBitWidths& widths, EventValues& values);

// The states back from the values of their event.
[[nodiscard]] mission::AgentSpawnState agent_spawn_from_values(const EventValues& values);
[[nodiscard]] mission::MissileFlightState missile_from_values(const EventValues& values);
[[nodiscard]] mission::MissionObjectState mission_object_from_values(const EventValues& values);

// The events themselves; false (the event unchanged) when the payload does not fit.
[[nodiscard]] bool build_agent_spawn_event(const mission::AgentSpawnState& state, const wire::EventBitWidths& widths,
                                           wire::NetworkEvent& event);
[[nodiscard]] bool build_missile_event(const mission::MissileFlightState& state, const wire::EventBitWidths& widths,
                                       wire::NetworkEvent& event);
[[nodiscard]] bool build_mission_object_event(const mission::MissionObjectState& state,
                                              const wire::EventBitWidths& widths, wire::NetworkEvent& event);

}  // namespace zyn::network
