#pragma once
// Who a spectator may watch in a multiplayer battle: the server's rules and
// the local player's team, as the network keeps them.

#include <cstdint>

namespace zyn::windows {

struct SpectatorRules {
    bool rules_on = false;      // an extension operation set the five flags
    bool follow_only = false;   // no free camera
    bool own_team = false;      // only the player's own team may be watched
    bool follow_view = false;   // the dead player's camera turns with the watched agent's look
    bool players_only = false;  // only agents a network player controls
    int32_t camera_type = 0;    // the server's spectator camera type, 0..3
    int32_t local_team = -1;    // the local player's peer team
};

// Whether the free spectator camera may be chosen.
[[nodiscard]] constexpr bool free_spectator_camera_allowed(const SpectatorRules& rules)
{
    return rules.rules_on ? !rules.follow_only : rules.camera_type == 0;
}

}  // namespace zyn::windows
