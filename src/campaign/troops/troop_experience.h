#pragma once
// The numbers of a troop's progress: the experience each level needs as the
// campaign settings scale it, and the points a level-up grants. The level-up
// itself, with its messages, is Game::add_troop_xp (troop_experience.cpp).

#include <cstdint>

namespace zyn::campaign {

// The most experience one grant gives; a negative grant gives none.
constexpr int32_t kMaxExperienceGrant = 29999;
// The highest level a troop reaches by experience: the table's last entry.
constexpr int32_t kMaxExperienceLevel = 63;

// The experience that reaching `level` takes: the level table's entry times
// [Campaign] fLevelBoundaryMultiplier, rounded as the campaign rounds. A level outside the table
// reads its nearest end, so the answer may lie beyond the 32-bit range.
[[nodiscard]] int64_t get_level_boundary(int32_t level);
// The points a level-up from `level` grants at `per_level` points a level:
// at least 1 rounds to the nearest whole number; a fraction grants 1 on
// every level divisible by the rounded 1 / per_level; none at 0 or below.
[[nodiscard]] int32_t get_level_up_points(float per_level, int32_t level);
// a + b, held to the 32-bit range.
[[nodiscard]] int32_t saturating_add(int32_t a, int32_t b);

}  // namespace zyn::campaign
