#pragma once
// The id checks of what the game keeps above the script machine: parties,
// the running mission's agents, scene prop instances, missiles and command
// groups, the network's players and the running presentation's overlays.
// Each asks the owner itself; a check that fails reports its script error
// ("Invalid Agent ID: %d" ...) and answers false, and the operation is
// skipped. The checks of the module's records stay with the script machine
// (script/interpreter/script_errors.h).

#include <cstdint>

namespace zyn::operations {

[[nodiscard]] bool check_overlay_id(int32_t id);
[[nodiscard]] bool check_party_id(int32_t id);
[[nodiscard]] bool check_scene_prop_instance_id(int32_t id);
[[nodiscard]] bool check_agent_id(int32_t id);
// Multiplayer: 0 .. [Network] iNumPlayersLimit and the mission's command
// group record is active (Team::is_active); single player: 0..7.
[[nodiscard]] bool check_group_id(int32_t id);
// Multiplayer only: below [Network] iNumPlayersLimit and connected.
[[nodiscard]] bool check_player_id(int32_t id);
[[nodiscard]] bool check_missile_id(int32_t id);

// Whether the network session's player slot is connected (no message).
[[nodiscard]] bool is_player_connected(int32_t slot);

}  // namespace zyn::operations
