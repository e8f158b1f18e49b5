#pragma once
// The pieces of the hit sweep that its two files share: the blade's
// geometry over the two weapon frames, the scene pass's contact, and what
// a struck human, a struck horse and a struck scene make of the blow.

#include <cstdint>

#include "core/math/vec4.h"

namespace zyn::resources {
class Body;
}  // namespace zyn::resources
namespace zyn::script {
struct ItemSlot;
}  // namespace zyn::script

namespace zyn::mission {

class Agent;
struct AttackState;
struct Hit;

constexpr float kSweepRadius = 0.1f;   // the blade's capsule
constexpr float kCoarseRadius = 1.0f;  // the first, coarse test of the blade against a body

// The unit vector of v; (0, 1, 0) for a vector too short to have one.
inline core::Vec4 direction_of(const core::Vec4& v)
{
    const core::Vec3 d = v.to_vec3().normalized();
    return core::Vec4{d.x, d.y, d.z, 0.0f};
}

// The blade over one mission frame: its reach R and the start S of its
// swept part along the weapon, root (base) and tip points at the previous
// (0) and current (1) frame, the tip's travel, and the bone-test steps.
struct BladeSweep {
    BladeSweep(const Agent& attacker, const script::ItemSlot& weapon, const AttackState& attack);

    // The stretch of `length` from the blade's root at fraction t of the
    // way from the current frame back to the previous one (backwards) or
    // from the previous frame on (forwards), along the blade's direction there.
    void stretch(bool backwards, float t, float length, core::Vec4& a, core::Vec4& b) const;

    float reach = 0.0f;
    float start = 0.0f;
    core::Vec4 base0;
    core::Vec4 tip0;
    core::Vec4 base1;
    core::Vec4 tip1;
    core::Vec4 forward1;  // the current frame's blade axis
    float tip_motion = 0.0f;
    int32_t bone_steps = 1;
};

struct SceneContact {
    bool found = false;
    core::Vec4 point;
    resources::Body* body = nullptr;
};

struct BoneTouch {
    core::Vec4 point;
    int32_t bone = 0;
    bool crushed = false;  // the blade broke through the victim's block
};

// A human's bone was struck: the friendly and neutral rules, then the hit
// filled and queued. The sweep's result (1, 8 or 9).
int32_t strike_human(Agent& x, Agent& v, const script::ItemSlot& weapon, const BladeSweep& blade,
                     const BoneTouch& touch, Hit& hit, AttackState& attack);
// A horse near the blade: 1 when it was struck and stops the blade, 0 when
// it was not struck or the blade cut through it.
int32_t strike_horse(Agent& x, Agent& h, const script::ItemSlot& weapon, const BladeSweep& blade, Hit& hit,
                     AttackState& attack);
// The scene stopped the blade before any agent: what the struck body makes of it.
int32_t strike_scene(Agent& x, const script::ItemSlot& weapon, const SceneContact& contact, Hit& hit,
                     AttackState& attack, int32_t result);
// A loose body that the blade struck is pushed along the blade's motion.
void push_struck_body(const resources::Body& body, const core::Vec4& point, const AttackState& attack);

}  // namespace zyn::mission
