#pragma once
// The mission's events other than its three creations (mission_event_values.h)
// as server events: which event type each kind travels as, its values in
// the type's field order, and the way back on the client.
//
// The builder clamps every value into what its field can carry before the
// field writer quantises it, so a value out of range never spills into the
// next field: an id past its width travels as the largest it can name, a
// point outside a field's box as the box's nearest edge, a missing or
// non-finite direction as straight up. Checking what arrives against the
// client's mission is mission::apply_mission_event's job.

#include <cstdint>

#include "mission/network/mission_network.h"
#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "wire/events/network_event.h"

namespace zyn::network {

// Whether the server event type carries one of these mission events.
[[nodiscard]] bool is_mission_event_type(int32_t type);

// The server event of a mission event; false (the event unchanged) for a
// kind that does not travel from a server this way (the creations, a
// client's requests, the agent factors), for an object
// sound while objects make no sound, or a payload that does not fit.
[[nodiscard]] bool build_mission_event(const mission::MissionEvent& source, const EventContext& context,
                                       wire::NetworkEvent& event);

// The mission event back from the values of its server event; false for
// another type. Ids and numbers are as they arrived, unchecked.
[[nodiscard]] bool mission_event_from_values(const EventValues& values, mission::MissionEvent& event);

}  // namespace zyn::network
