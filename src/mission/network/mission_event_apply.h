#pragma once
// A client repeating on its own mission what the server's mission did: the
// server's events other than the three creations (mission_network_state.h
// applies those). Every id and number in an event arrived over the network,
// so each is checked against this mission first; an event that names an
// agent, missile, object, division or action this mission does not have
// (or no longer has) changes nothing and leaves a line in the log.
//
// The server's side sends; the client's mission applies; a server applies
// a client's requests (release, use, pick up, drop, order point) for the
// agent that player controls only.

#include <cstdint>

#include "core/math/vec3.h"
#include "mission/network/mission_network.h"

namespace zyn::mission {

class Mission;

// How a death event's agent fell (MissionEvent::flags of agent_death).
constexpr uint32_t kDeathFormPlain = 0;
constexpr uint32_t kDeathFormWithAction = 2;
// A death event's cells when the server sent none: the agent keeps its own.
constexpr int32_t kDeathCellsAbsent = -10000;

// Client: repeats the event on the mission. False, logged and with the
// mission unchanged, when the event names something out of range or not
// live here, or is not one a client applies.
bool apply_mission_event(Mission& m, const MissionEvent& event);

// Server: player `player` asks to release its shot; only the live, alive
// agent that player controls is marked. False (logged) when it has none.
bool apply_release_request(Mission& m, int32_t player);

// Server: player `player`, whose peer names `agent` as its own, asks
// something of that agent. Each is taken only when the agent is live and
// belongs to that player; false (one line in the log naming the player)
// otherwise. Whether the agent may do it is then the mission's to decide.
// Start (or with `stop` end) using scene prop `object`.
bool apply_prop_use_request(Mission& m, int32_t player, int32_t agent, int32_t object, bool stop);
// Pick up the item lying as mission object `object`.
bool apply_pick_up_request(Mission& m, int32_t player, int32_t agent, int32_t object);
// Drop what a hand wields: -1 the weapon hand (or the shield hand when the
// weapon hand is empty), 0 or 1 that hand; another hand is refused.
bool apply_drop_request(Mission& m, int32_t player, int32_t agent, int32_t hand);
// Send the divisions the (alive) agent commands to the point on the ground.
bool apply_order_point_request(Mission& m, int32_t player, int32_t agent, const core::Vec3& point);

}  // namespace zyn::mission
