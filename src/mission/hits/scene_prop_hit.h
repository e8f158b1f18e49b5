#pragma once
// What a blade or a missile meets when the hit sweep's nearest contact is
// the scene and no agent was struck: the plain scene (a wall, the ground,
// a static object) bounces a blade and takes a missile; a scene prop of
// the mission also runs its kind's hit trigger (-42) and, when its kind is
// destructible, loses hit points (damped when hits come fast), may break
// (trigger -43) and tells the peers. The hit sweep calls this with its
// scene contact and returns what it answers.

#include <cstdint>

#include "core/math/vec4.h"
#include "mission/agent/combat/combat_hooks.h"
#include "script/items/item_slot.h"

namespace zyn::core {
struct Timer;
}
namespace zyn::resources {
class Body;
}

namespace zyn::mission {

class Missile;
struct AttackState;

// What becomes of a missile that struck the scene; the flight code, which
// owns the missile, carries it out.
enum class MissileLanding : int32_t {
    flying = 0,          // untouched (a blade, or nothing decided)
    ended = 1,           // vanishes at the prop: its state becomes ended and its entity follows
    stuck_in_prop = 2,   // stays in mission object `object`, at the contact point
    stuck_in_scene = 3,  // stays at the contact point
};

// A missile as this step sees it, and what the step decided for it.
struct PropHitMissile {
    const Missile* missile = nullptr;                 // for its damage
    core::Vec4 direction{0.0f, 1.0f, 0.0f, 0.0f};     // of flight, unit
    script::ItemSlot flying_item;                     // what flies (arrow, bolt, javelin...)
    MissileLanding landing = MissileLanding::flying;  // out
    int32_t object = -1;                              // out: the mission object it stays in
};

// A destructible prop's repeated-hit damping on its hit timer: a hit while
// the timer still runs (reads below 0) is weakened, x (1 + reading), at
// most down to 0.4 from -0.6 on; each hit then pushes the timer damage / 80
// seconds further out, at most 1.2 s ahead. The damage that lands.
float damp_repeated_prop_hit(core::Timer& hit_timer, float damage);

// The scene step of a sweep that struck body `body` (null: no body) at
// `point`. `attacker` may be -1; `missile` is null for a blade. Answers 3
// (bounce; a missile stays in the scene), 4 (a missile struck a mission
// object), 11 (the prop's kind took the missile) or, for a blade passing
// through a destructible prop, `result_word` with the attack's power gone.
int32_t hit_scene_prop(const core::Vec4& point, const resources::Body* body, int32_t attacker,
                       const script::ItemSlot& weapon, PropHitMissile* missile, AttackState& attack,
                       int32_t result_word);

}  // namespace zyn::mission
