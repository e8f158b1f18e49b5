#pragma once
// WeaponTrail: the streak a swung blade leaves while its release sweeps
// through the air, as the agent's weapon step leaves it each frame: shown
// or not, at the blade's last frame, in a colour that fades as the swing
// plays out ([Battle] iWeaponTrails: 0 none, 1 without the fade, other
// values with it).

#include <cstdint>

#include "core/math/position.h"

namespace zyn::mission {

constexpr uint32_t kTrailWhite = 0xFFFFFFFFu;  // ARGB

struct WeaponTrail {
    bool shown = false;
    core::Position frame;         // the blade's frame in the world: forward along the blade, origin at its root
    uint32_t argb = kTrailWhite;  // alpha 120..240 with the fade
};

}  // namespace zyn::mission
