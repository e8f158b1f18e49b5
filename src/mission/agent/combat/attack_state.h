#pragma once
// AttackState: one melee attack of an agent from its release to its end,
// inside the agent record, with the phases of the attack and the defence
// that the rest of the agent code tests. The hit sweep, the damage formula
// and the block check read it; the melee state machine owns it.

#include <cstdint>

#include "core/math/position.h"

namespace zyn::mission {

// AttackState::attack_phase
enum AttackPhase : int32_t {
    kAttackIdle = 0,
    kAttackReadying = 1,
    kAttackReleasing = 2,
    kAttackFollowThrough = 3,
    kAttackRecoiling = 4,
    kAttackReloading = 5,           // ranged weapons
    kAttackThrowFollowThrough = 6,  // ranged weapons: a thrown weapon has left the hand
};

// Written into a weapon frame's origin x to mark the frame as missing.
constexpr float kMissingBladeFrame = -2.0e7f;

struct AttackState {
    int32_t attack_phase = kAttackIdle;  // the melee (or ranged) state
    int32_t defend_phase = 0;            // 0 when not defending
    int32_t direction = 0;               // 0 thrust, 1 swing right, 2 swing left, 3 overswing
    uint8_t hit_agent = 0;               // the sweep struck an agent
    uint8_t hit_horse = 0;               // the sweep struck a horse; horses are ignored from then on
    uint8_t struck_prop = 0;             // the sweep struck a mission object; it stops there
    float power = 1.0f;                  // 1.0 at release, up to 1.3 while held ready
    float hold_time = 0.0f;              // seconds held at full readiness
    uint8_t crushed_through = 0;
    uint8_t plain_block = 0;
    core::Position previous_blade_frame;  // the weapon bone's frame a frame ago
    core::Position blade_frame;           // and now

    // The damage factor of the hold time (with [Battle] bAdjustedAttackHoldFactor
    // a long hold weakens the blow again).
    [[nodiscard]] float get_hold_factor() const;

    // Idle, no attack in progress, both weapon frames missing.
    void reset()
    {
        *this = AttackState{};
        previous_blade_frame.origin.x = kMissingBladeFrame;
        blade_frame.origin.x = kMissingBladeFrame;
    }
};

// The melee attack that the hit sweep is following: its type (-1 none), two
// counters and a factor.
struct AttackSweep {
    int32_t type = -1;
    int32_t counters[2] = {0, 0};
    float factor = 1.0f;
};

}  // namespace zyn::mission
