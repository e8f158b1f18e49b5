#pragma once
// A script event that travelled between the players (client events 6 to 11
// on the server, server events 34 to 39 on a client) handed to the module's
// "game_receive_network_message" script: the player it came from (0 from
// the server), the event id and its values; a text event's text waits in
// string register 0.

#include <cstdint>

namespace zyn::network {

struct EventValues;

// Whether the event type of that direction is a script event or a script text event.
[[nodiscard]] bool is_client_script_event(int32_t type);
[[nodiscard]] bool is_server_script_event(int32_t type);

// Runs the module's script (nothing when the module has none). `event`
// holds the id and then the values; missing values are passed as 0.
void run_network_message_hook(int32_t player, const EventValues& event, bool with_text);

}  // namespace zyn::network
