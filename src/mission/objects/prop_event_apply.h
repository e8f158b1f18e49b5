#pragma once
// A client repeating the server's scene prop events: moves, position
// animations and their stops that scripts started, hits on props (from the
// hit sweep or a script), and the player's own agent beginning to use a
// prop. Ids and numbers arrived over the network: an event naming an object
// this mission does not have, an agent it does not have, or a frame,
// duration or turn that is not a finite number changes nothing and leaves
// a line in the log.

#include "core/math/position.h"
#include "mission/network/mission_network.h"

namespace zyn::mission {

class Mission;

// Whether every number of the frame is finite (what arrives may not be).
[[nodiscard]] bool is_finite_frame(const core::Position& frame);

// Whether the kind is one of prop_hit, prop_animation, prop_animation_stop,
// prop_position, prop_used and prop_animation_from.
[[nodiscard]] bool is_prop_event(MissionEventKind kind);

// Client: repeats the prop event on the mission; false (logged, nothing
// changed) when it names something this mission does not have.
bool apply_prop_event(Mission& m, const MissionEvent& event);

}  // namespace zyn::mission
