#pragma once
// Small rules the world-map movement files share: who counts as led by a
// player (the main party, or any party a player or script drives rather
// than its own AI), and the distances the map measures.

#include <cmath>

#include "campaign/game.h"
#include "campaign/parties/party.h"

namespace zyn::campaign {

// The main party of the running Game, or a party not driven by its own AI:
// such parties search farther, shortcut more and hear the disembark hook.
[[nodiscard]] inline bool is_player_led(const Party& party)
{
    const Game* running = game();
    return (running && running->main_party == party.id) || !party.is_ai_controlled();
}

[[nodiscard]] inline bool is_main_party(const Party& party)
{
    const Game* running = game();
    return running && running->main_party == party.id;
}

[[nodiscard]] inline float squared_distance_2d(const core::Vec3& a, const core::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

[[nodiscard]] inline float squared_distance_3d(const core::Vec3& a, const core::Vec3& b)
{
    const float dz = a.z - b.z;
    return squared_distance_2d(a, b) + dz * dz;
}

// The live party of that id in the running Game, or null.
[[nodiscard]] inline Party* find_live_party(int32_t id)
{
    Game* running = game();
    return running && running->party_exists(id) ? running->get_party(id) : nullptr;
}

}  // namespace zyn::campaign
