#pragma once
// The arithmetic of armour and shields, apart from the agent so that the
// numbers can be checked with chosen random draws: how much of a raw
// damage an armour value stops, the multipliers of the struck body part,
// and what a shield loses to a blow it stopped.

#include <cstdint>

#include "mission/agent/combat/attack_state.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

// A damage above this after armour counts as none, not as this.
constexpr float kMaxArmouredDamage = 500.0f;

// The three draws of one armour step, each in [0, 1).
struct ArmourDraws {
    float raw = 0.0f;
    float soak = 0.0f;
    float reduce = 0.0f;
};

struct ArmourOutcome {
    int32_t soaked = 0;
    float damage = 0.0f;  // before the body-part multipliers
};

// Armour value `armour` against `raw` damage of `damage_type` (0 cut,
// 1 pierce, 2 blunt, anything else unarmoured); `extra` for weapons whose
// item flags ask for the extra soak and reduce factors.
ArmourOutcome soak_damage(float raw, int32_t damage_type, float armour, bool extra, const ArmourDraws& draws);

// The multiplier of the struck bone for a human or a horse (`human`), and
// whether the weapon shoots or is thrown.
float body_part_damage_factor(bool human, int32_t bone, bool ranged);

// The damage after the body-part multiplier; 0 when it falls below 0 or
// rises above 500.
float clamp_armoured_damage(float damage);

// What a shield of armour `shield_armour` loses to a blow of `damage` held
// by a defender with shield skill level `skill`; 0 or less loses nothing.
int32_t shield_damage_taken(int32_t damage, int32_t shield_armour, int32_t skill);

// Whether an item type shoots or is thrown (bows, crossbows, thrown
// weapons, pistols, muskets).
bool is_ranged_item_type(int32_t type);

// The strength of a blow met by a block: the attack's hold power and hold
// time, blunt damage, and the weapon's kind, weight and swing (a thrust
// has none, an overswing twice). 0 for a blow held too briefly.
float block_blow(const AttackState& attack, int32_t damage_type, const script::ItemSlot& weapon);

// How well the blocking item stands a blow: a shield by its size and
// weight, a weapon by its weight and quickness; 1 for bare hands.
float block_resistance(const script::ItemSlot& item);

}  // namespace zyn::mission
