#pragma once
// The combat model's formulas: the raw damage of a blow before armour, how
// well an attack lands at its point in the swing (the sweet spot), and
// whether a blocked blow breaks through the block.

#include <cstdint>

namespace zyn::script {
struct ItemKind;
struct ItemSlot;
}  // namespace zyn::script

namespace zyn::mission {

class Agent;
class Missile;
struct AttackState;
struct Hit;

// Item properties that the damage and the block rules both read.
constexpr uint64_t kItemFlagBreaksBlocks = 1ull << 61;
constexpr uint64_t kItemFlagNotAShield = 0x4000;

// A ramp over an attack's progress: 0 below a0, rising to 1 at a1, 1 until
// b0, falling to 0 at b1; every value within [0, 1].
struct SweetSpotRamp {
    float a0 = 0.0f;
    float a1 = 0.0f;
    float b0 = 0.0f;
    float b1 = 0.0f;
};
float sweet_spot_ramp(float progress, const SweetSpotRamp& ramp);

// The sweet-spot factor of an attacker's attack (1 for none or a couched
// lance). `victim` may be -1; `hits_like_thrust` is the weapon's bit 53.
float get_sweet_spot_factor(int32_t attacker, int32_t victim, bool hits_like_thrust);

// The multiplier of the speed bonus: the sweet spot, less the strike
// direction's share of the relative velocity over the reference speed,
// raised to [Battle] fMeleeDamageSpeedPower.
float melee_speed_multiplier(float sweet_spot, float strike_dot_relative, float reference_speed);
// The reference speed of that bonus.
float melee_reference_speed(bool anyone_rides, int32_t speed_rating, bool thrust);

// The crush-through ratio of a blocked blow: attack strength over the
// defending item's resistance; negative when the weapon can never break a
// block. `defender` may be null (no blocking item).
float crushthrough_ratio(float raw_damage, int32_t damage_type, const script::ItemKind* weapon,
                         const AttackState& attack, const script::ItemKind* defender);
// Whether the blocked blow breaks through, after the template's crush-through
// trigger (code -111) had its say.
bool check_crushthrough(int32_t victim, const Hit& hit, const AttackState& attack);

// The raw damage (within [0, 500]) of a melee blow with `weapon` (an empty
// slot: fists) and whether the weapon's thrust damage applies. `attacker`
// and `victim` may be -1 or free slots.
void compute_hit_damage(const script::ItemSlot& weapon, const Missile* missile, float& raw_damage, uint8_t& uses_thrust,
                        int32_t attacker, int32_t victim, const AttackState& attack, bool show_messages);

}  // namespace zyn::mission
