#pragma once
// The words the AI's movement layer writes for its action layer: move
// flags, look flags, the behaviour numbers, and the shared place of the
// followed agent at the last planning.

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::mission {

// AgentAi::move_flags
constexpr int32_t kMoveToPosition = 0x1;
constexpr int32_t kMoveToAgent = 0x2;
constexpr int32_t kMoveRunning = 0x20;
constexpr int32_t kMoveApproaching = 0x80;
constexpr int32_t kMoveCharging = 0x200;

// AgentAi::look_flags
constexpr int32_t kLookAtPosition = 0x1;
constexpr int32_t kLookAtTarget = 0x2;
constexpr int32_t kLookAiming = 0x20;

// AgentAi::behaviour
enum AiBehaviour : int32_t {
    kBehaviourNone = 0,
    kBehaviourGoToPosition = 1,
    kBehaviourMount = 2,
    kBehaviourDismount = 3,
    kBehaviourMelee = 4,
    kBehaviourRanged = 5,
    kBehaviourRangedHorseback = 6,
    kBehaviourChargeHorseback = 7,
    kBehaviourManeuverHorseback = 8,
    kBehaviourFlock = 9,
    kBehaviourRace = 10,
    kBehaviourPatrol = 11,
    kBehaviourNoEnemies = 12,
    kBehaviourHold = 13,
    kBehaviourHorseRunAway = 14,
    kBehaviourRunAway = 15,
};

// AgentAi::weapon class in use (Agent::ai_target_value)
constexpr int32_t kAiWeaponMelee = 1;
constexpr int32_t kAiWeaponMissile = 2;
constexpr int32_t kAiWeaponPolearm = 3;

// How many steps from the division's target face its formation reaches.
constexpr int32_t kFormationRegionDepth = 7;
// How many steps from the target's face a ranged agent's place may lie.
constexpr int32_t kTargetRegionDepth = 2;

// The share of each mesh edge at which an agent's path crosses it:
// 0.2 .. 0.8 by its formation side, so that neighbours take different lines.
[[nodiscard]] float ai_edge_fraction(float formation_side);

// Where the followed agent stood when an agent last planned a path:
// one position shared by every agent.
core::Vec4& followed_agent_planned_position();

}  // namespace zyn::mission
