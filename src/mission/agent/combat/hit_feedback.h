#pragma once
// What a hit tells beyond its victim: the shooter of a missile that struck
// hears that it did (on a server: its own player at once, a remote player
// through the hit-confirmation event), a remote player learns how a hit
// pushed his agent, and a horse struck head-on by a
// lance or pike from a man on foot rears.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::mission {

class Agent;
class Mission;
struct Hit;

// The hit-confirmation sound, heard without a place.
void play_hit_confirmation_sound();

// Server: a missile hit dealing `d` tells its live shooter `attacker` (-1
// none) that it struck.
void confirm_hit_to_shooter(Mission& m, const Hit& hit, int32_t attacker, float d);

// Server: the push a hit gave `victim` goes to its network player too, whose
// side moves the agent it plays.
void tell_player_of_push(const Agent& victim, const core::Vec3& push);

// Whether the still standing `horse` rears at `hit` from `attacker` (null:
// gone): a long enough lance or pike thrust into a horse running at a man
// on foot in front of it.
[[nodiscard]] bool does_horse_rear_at(const Agent& horse, const Hit& hit, const Agent* attacker);
// The horse's neigh and its rearing.
void rear_horse(Agent& horse);

}  // namespace zyn::mission
