#pragma once
// What the campaign reads of a troop's levels: its skill levels as the
// module adjusts them, whether a hero is too wounded to lead or fight, and
// the experience a regular troop needs for its upgrade.

#include <cstdint>

namespace zyn::campaign {

// Experience of an upgrade when the troop is unknown.
constexpr int32_t kDefaultUpgradeXp = 1000;

// A known troop with the hero flag.
[[nodiscard]] bool is_hero_troop(int32_t troop);
// The troop's level of the skill, capped by the skill's maximum; with the
// modifier, the module's game_get_skill_modifier_for_troop hook adds to it
// first. 0 for an unknown troop or skill.
[[nodiscard]] int32_t get_troop_skill_level(int32_t troop, int32_t skill, bool with_modifier);
// Hit points below [Campaign] fPlayerWoundedThreshold for the player's
// troop, fHeroWoundedThreshold for any other.
[[nodiscard]] bool is_troop_wounded(int32_t troop, int32_t player_troop);
// The module's game_get_upgrade_xp hook when it has one, else from the
// troop's level by the experience table.
[[nodiscard]] int32_t get_upgrade_xp(int32_t troop);

}  // namespace zyn::campaign
