#pragma once
// The pieces of the hit sweep that its files share: the agents near a
// weapon, the blade's geometry over the two weapon frames, the scene
// pass's contact, and what a struck human, a struck horse and a struck
// scene make of a blade's or a missile's blow.

#include <array>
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
class Missile;
class Mission;
struct AttackState;
struct Hit;

constexpr float kSweepRadius = 0.1f;           // the blade's capsule
constexpr float kCoarseRadius = 1.0f;          // the first, coarse test of the blade against a body
constexpr float kNoSceneContact = 1000000.0f;  // squared distance when the scene pass found nothing
constexpr float kCandidateMargin = 5.0f;       // agents this far beyond the weapon's stretch are candidates
constexpr int32_t kMaxCandidates = 1024;
// The bones a human's coarse capsule runs between (the thighs' roots, whose
// middle is one end, and the head) and its radius before the agent's scale.
constexpr int32_t kCoarseLeftThighBone = 3;
constexpr int32_t kCoarseRightThighBone = 6;
constexpr int32_t kCoarseHeadBone = 9;
constexpr float kCoarseHumanRadius = 0.38f;

inline float distance_squared(const core::Vec4& a, const core::Vec4& b) { return (a - b).to_vec3().length_squared(); }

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

struct Candidate {
    float distance = 0.0f;  // squared, from the weapon's first end
    int32_t id = -1;
    bool horse = false;
};

// The live agents within r of `a` that the weapon of `attacker` (null for
// none) may strike, nearest first and a horse before a human at the same
// distance; at most kMaxCandidates. The count.
int32_t gather_candidates(const Mission& m, const Agent* attacker, const core::Vec4& a, float r,
                          std::array<Candidate, kMaxCandidates>& out);

struct SceneContact {
    bool found = false;
    core::Vec4 point;
    resources::Body* body = nullptr;
};

// The scene pass along the segment a to b: the first scene body it meets
// (a loose one is pushed), and the squared distance of the contact from a,
// kNoSceneContact when it met none.
float sweep_scene_segment(const Mission& m, const core::Vec4& a, const core::Vec4& b, const AttackState& attack,
                          SceneContact& contact);

struct BoneTouch {
    core::Vec4 point;
    int32_t bone = 0;
    bool crushed = false;  // the blade broke through the victim's block
};

// A human's bone was struck: the friendly and neutral rules, then the hit
// filled and queued. The sweep's result (1, 8 or 9).
int32_t strike_human(Agent& x, Agent& v, const script::ItemSlot& weapon, const BladeSweep& blade,
                     const BoneTouch& touch, Hit& hit, AttackState& attack);
// What every accepted blow on a human marks, once the friendly and neutral
// rules let it land: the attack's struck-agent mark, the player's warning
// on striking a friend, and the power a crushed block takes from the blow.
void mark_struck_human(const Agent& x, const Agent& v, bool friends, bool crushed, AttackState& attack);
// The damage type of a missile's blow: of its ammunition when the battle
// settings say so, else of its launcher; 0 without a kind.
int32_t missile_damage_type(const Missile& missile);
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
