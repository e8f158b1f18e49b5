#pragma once
// What a new campaign prepares on every troop before the first battle: its
// level-up points, a hero's equipment, a random face for the troops that
// want one, and the division its soldiers fall into when a battle starts.

#include <cstdint>

namespace zyn::script {
struct Troop;
}

namespace zyn::campaign {

// Troops drawn up by the division of their kind.
inline constexpr int32_t kInfantryDivision = 0;
inline constexpr int32_t kArcherDivision = 1;
inline constexpr int32_t kCavalryDivision = 2;

// The equipment choice's seed that forces no item of the inventory.
inline constexpr uint32_t kNoForcedItem = 0xFFFFFFFFu;

// A troop with this flag gets a face of its own between its two face keys
// at every new campaign.
inline constexpr uint64_t kTroopFlagRandomFace = 0x8000;

// The default division of a troop with these flags: the cavalry's for a
// mounted troop sure of a horse, the archers' for one sure of a ranged
// weapon, else the infantry's.
[[nodiscard]] int32_t troop_default_division(uint64_t flags);

// Sets every troop's default division from its flags.
void assign_troop_default_divisions();

// One troop at the start of a new campaign, drawing from the C runtime
// sequence (which the caller has seeded): a troop other than the player's
// spends the points its level grants, a hero chooses its equipment from its
// inventory, a troop with kTroopFlagRandomFace takes a random face between
// its face keys for its skin, and the default division follows its flags.
void prepare_troop_for_new_game(script::Troop& troop, bool is_player_troop);

}  // namespace zyn::campaign
