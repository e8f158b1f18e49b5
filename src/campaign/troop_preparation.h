#pragma once
// What a new campaign prepares on every troop before the first battle: the
// division its soldiers fall into when a battle starts.

#include <cstdint>

namespace zyn::campaign {

// Troops drawn up by the division of their kind.
inline constexpr int32_t kInfantryDivision = 0;
inline constexpr int32_t kArcherDivision = 1;
inline constexpr int32_t kCavalryDivision = 2;

// The default division of a troop with these flags: the cavalry's for a
// mounted troop sure of a horse, the archers' for one sure of a ranged
// weapon, else the infantry's.
[[nodiscard]] int32_t troop_default_division(uint64_t flags);

// Sets every troop's default division from its flags.
void assign_troop_default_divisions();

}  // namespace zyn::campaign
