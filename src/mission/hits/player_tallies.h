#pragma once
// PlayerTallies: the game's count of the agents the player's agent brought
// down, killed or knocked out, and of those the friends among them. They
// belong to the game, not to one mission: every mission's hits add to them,
// and only a new game starts them again.

#include <cstdint>

namespace zyn::mission {

class Mission;

struct PlayerTallies {
    int32_t kills = 0;
    int32_t friendly_kills = 0;
    int32_t knock_outs = 0;
    int32_t friendly_knock_outs = 0;
};

[[nodiscard]] PlayerTallies& player_tallies();

// The victim fell to the attacker: counted when the attacker is the
// mission's player agent, as a friend when the player's agent counts the
// victim a friend.
void count_player_casualty(const Mission& m, int32_t attacker, int32_t victim, bool knocked_out);

}  // namespace zyn::mission
