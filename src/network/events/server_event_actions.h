#pragma once
// What a client's mission does with the server events that name no
// mission event of their own: a push of the player's own agent and a
// particle burst. Every id and number arrived over the network, so each is
// checked against this mission and the module first; an event that names
// what is not here changes nothing and leaves a line in the log.

#include "network/events/event_values.h"

namespace zyn::mission {
class Mission;
}

namespace zyn::network {

// Whether the server event type is one of these.
[[nodiscard]] bool is_server_event_action(int32_t type);

// Applies the event's values (read whole, newer) to the mission; false
// (logged, the mission unchanged) when it names what is not here.
bool apply_server_event_action(mission::Mission& m, const EventValues& event);

}  // namespace zyn::network
