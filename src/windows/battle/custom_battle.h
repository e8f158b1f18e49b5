#pragma once
// A custom battle: the Sample's custom battle (its pitched battle, which the
// player may leave) on its battlefield, each side
// an army of its swordsmen, archers and riders, with the player's agent
// leading the first side (the captain, at the head of the player's party).
// It starts the mission, resets the battle window and opens it; when the
// battle is over the window it was started from opens again. The debug
// console's "custom_battle [men per side]" and its key start one.

#include <cstdint>

namespace zyn::windows {

constexpr int32_t kCustomBattleDefaultMen = 8;
constexpr int32_t kCustomBattleMinMen = 1;
constexpr int32_t kCustomBattleMaxMen = 200;

// False, with the reason in the log, when the module lacks the template,
// the site or the troops.
bool start_custom_battle(int32_t men_per_side, int32_t return_window);

}  // namespace zyn::windows
