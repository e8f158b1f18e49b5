#pragma once
// Whether a weapon that touched a human is stopped before the body: a
// block or parry raised in time and in the right direction, or a
// counter-attack that meets the blow; and what a stopped blow does to the
// defender's shield.

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::script {
struct ItemSlot;
}

namespace zyn::mission {

class Missile;
struct AttackState;
struct Hit;

// 0 not blocked, 5 block or shield, 6 timed parry, 7 chamber block; may
// change the recoil factor. A missile is stopped only by a held shield in
// its way.
int32_t resolve_agent_hit(int32_t attacker, int32_t victim, const Missile* missile, const core::Vec4& a,
                          const core::Vec4& b, int32_t direction, float& recoil);

struct BlockedHit {
    int32_t result = 0;    // as resolve_agent_hit, 0 when the block broke
    bool crushed = false;  // the block was broken by the crush-through test
};

// The sweep's step for a weapon touching a human's coarse body: fills the
// hit's raw damage, damage type and weapon, breaks blocks, wears the shield
// that stopped the blow and runs the shield trigger (-80) and the block
// trigger (-103).
BlockedHit resolve_blocked_hit(int32_t attacker, int32_t victim, const script::ItemSlot& weapon, Hit& hit,
                               AttackState& attack, const core::Vec4& a, const core::Vec4& b, float& recoil);

// The same step for a missile touching a human's coarse body: fills the
// hit from the missile; a held shield in its way takes the blow (-80) and
// keeps the missile unless it passes (-107), and the block trigger runs.
BlockedHit resolve_blocked_missile(int32_t attacker, int32_t victim, Missile& missile, Hit& hit, AttackState& attack,
                                   const core::Vec4& a, const core::Vec4& b, float& recoil);

}  // namespace zyn::mission
