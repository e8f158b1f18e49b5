#pragma once
// The events a server sends its clients about an agent's frame, and the
// replicated values it keeps up to date, through the mission's network
// (mission_network.h). Callers check the network mode; each function sends.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::mission {

class Agent;

// The agent started falling, with the fall action when `with_action`; to
// every peer but the agent's own player.
void send_agent_fall(const Agent& agent, bool with_action);
// The agent's network cell stepped by one along an axis (0..2).
void send_agent_cell_step(const Agent& agent, int32_t axis, bool negative);
// The agent's place within its network cell.
void set_agent_cell_offset(const Agent& agent, const core::Vec3& offset);
// The agent's entity fades out and it becomes a corpse.
void send_agent_fade(const Agent& agent);
// Rider and horse part (or meet): the rider's mount event with its cells,
// then the horse's rider event.
void send_mount_change(const Agent& rider, int32_t horse_of_rider, const Agent& horse, int32_t rider_of_horse);
// The agent died, to `killer` (-1 none) with kill icon `icon`, starting
// `death_action` (-1 none); to every peer with the agent's network cells.
void send_agent_death(const Agent& agent, int32_t killer, int32_t icon, int32_t death_action);

}  // namespace zyn::mission
