#pragma once
// RangedControl: what the ranged weapon step and the aim keep between
// frames beside the AttackState (whose melee state the ranged step shares:
// 0 idle, 1 aiming, 2 throw released, 5 reloading, 6 throw
// follow-through): the wielded item's ready and release pair, the reload
// action, the once-per-press message mark, the running reload sound, the
// aim spread and sway, and a rider's twist limits. Agent::reset resets it.

#include <cstdint>

#include "mission/agent/combat/attack_state.h"
#include "mission/agent/combat/melee_control.h"
#include "script/items/item_slot.h"

namespace zyn::mission {

// The melee state's values while the weapon hand holds a ranged weapon.
constexpr int32_t kRangedIdle = kAttackIdle;
constexpr int32_t kRangedAiming = kAttackReadying;
constexpr int32_t kRangedThrowReleased = kAttackReleasing;
constexpr int32_t kRangedReloading = kAttackReloading;
constexpr int32_t kRangedThrowFollowThrough = kAttackThrowFollowThrough;

// What Agent::find_ammo answers: the ammunition to shoot, the rounds left
// and carried (-1 without a weapon, 0 for a ranged weapon without
// ammunition) and the ammunition's weapon slot (-1 none).
struct AmmoFound {
    script::ItemSlot item;
    int32_t left = -1;
    int32_t carried = -1;
    int32_t slot = -1;
};

// A rider's upper-body twist towards its aim; the twist itself is the
// agent's riding_values.horse_turn, which the pose reads.
struct RiderTwist {
    uint8_t catching_up = 0;  // the twist moves towards its target at a limited rate
    int32_t aim_class = 1;    // 0..15, from the upper-body action's priority word
    float lower = 0.0f;       // radians, moving towards the class's limits
    float upper = 0.0f;
};

struct RangedControl {
    ActionPair actions;          // the wielded item's ready and release for direction 0
    int32_t reload_action = -1;  // -1 none
    uint8_t message_shown = 0;   // a refusal was shown during this press
    float aim_spread = 0.0f;     // radians: the cone of a shot
    float aim_sway = 0.0f;
    RiderTwist twist;

    void reset() { *this = RangedControl{}; }
};

}  // namespace zyn::mission
