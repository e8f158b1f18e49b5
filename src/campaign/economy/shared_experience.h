#pragma once
// Battle experience shared within a party, and the player's own: every
// member stack takes its share with a draw of its own, a hero counting as
// three troops (the player as ten).

#include <cstdint>

namespace zyn::campaign {

// The party's members (up to its first prisoner stack) share `amount`;
// the main party is told how much was shared. Nothing for a party that is
// not live.
void share_party_experience(int32_t party, float amount);
// The player's troop gains the amount raised by up to a half, drawn.
void add_player_experience_random(int32_t amount);
// The player's troop gains the amount, and every other hero of the main
// party the amount divided by the party's non-regular count.
void add_player_and_hero_experience(int32_t amount);

}  // namespace zyn::campaign
