#pragma once
// What an applied hit earns and counts: experience for bringing an enemy
// down, weapon proficiency for a hero who dealt the damage (with how hard
// the shot was), and the casualty of a victim that fell: the kill and
// knock-out counts, the player's tallies and the casualty line.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::mission {

class Agent;
class Mission;
struct Hit;

// How hard a shot was from the victim's and the shooter's movement and
// their distance: `relative_velocity` the victim's less the shooter's,
// `offset` the victim's position less the shooter's; within [1, 12].
[[nodiscard]] float shot_difficulty(const core::Vec3& relative_velocity, const core::Vec3& offset);

// The experience of the fallen `victim` for the attacking person `person`
// (-1 none): a soldier's counts for its stack at the battle's end
// (Agent::hit_total), a hero's for its troop in the campaign
// (MissionCampaign::hero_xp). Nothing unless `d` was dealt to an enemy.
void give_fall_experience(Mission& m, const Agent& victim, int32_t person, float d);

// A hero's proficiency with the weapon of `hit` for the damage `d` it
// dealt to the enemy `victim`, with its lines for the player.
void give_proficiency(Mission& m, const Agent& victim, Agent& attacker, const Hit& hit, float d);

// The victim fell to `attacker` (-1 none), `person` the troop-holding agent
// behind it: counts, the player's tallies and the casualty line.
void count_fall(Mission& m, const Agent& victim, int32_t attacker, int32_t person);

}  // namespace zyn::mission
