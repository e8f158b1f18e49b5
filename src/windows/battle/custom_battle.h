#pragma once
// A custom battle: the Sample's custom battle (its pitched battle, which the
// player may leave) on its battlefield, each side
// an army of its swordsmen, archers and riders, with the player's agent
// leading the first side (the captain, at the head of the player's party).
// It starts the mission, resets the battle window and opens it; when the
// battle is over the window it was started from opens again. The debug
// console's "custom_battle [men per side]" and its key start one.

#include <array>
#include <cstdint>
#include <vector>

#include "mission/mission_campaign.h"

namespace zyn::windows {

constexpr int32_t kCustomBattleDefaultMen = 8;
constexpr int32_t kCustomBattleMinMen = 1;
constexpr int32_t kCustomBattleMaxMen = 200;

// The troops of an army, swordsmen, archers and riders; -1 where the
// module lacks one.
using CustomBattleTroops = std::array<int32_t, 3>;

// An army of `men` (0 or more): each troop its share of the men, rounded
// down, and the rest to the first troop the module has, so that even the
// smallest army has its men; troops without men are left out.
[[nodiscard]] std::vector<mission::PartyStack> split_custom_battle_army(int32_t men, const CustomBattleTroops& troops);

// False, with the reason in the log, when the module lacks the template,
// the site or the troops.
bool start_custom_battle(int32_t men_per_side, int32_t return_window);

}  // namespace zyn::windows
