#pragma once
// The visible side of hits: which agents near a hit get blood on their
// meshes and how strongly, and the particle bursts the mission starts,
// with a cheaper kind far from the camera. Mission::play_hit_effects and
// Mission::spawn_particle_burst (hit_effects.cpp) use these rules.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::mission {

class Agent;
struct Hit;

// Within this squared distance of the camera or the player's agent a hit leaves marks.
constexpr float kBloodViewReachSquared = 70.0f;
// A server tells the players within this squared distance of a hit.
constexpr float kHitEffectPeerReachSquared = 70.0f;
// Past this squared distance from the camera a burst takes the next, cheaper kind.
constexpr float kCheapBurstDistanceSquared = 625.0f;
// A particle kind flag: its next kind is the cheaper variant for far bursts.
constexpr uint32_t kParticleCheaperNextKind = 0x20000;

// The mark strength per point of damage: blunt 0.4, pierce 0.7, other 1.
[[nodiscard]] float hit_mark_factor(int32_t damage_type);
// The squared reach of a hit's blood around an agent: wider for a polearm
// bearer in the middle of an attack (wider still on horseback).
[[nodiscard]] float blood_reach_squared(const Agent& agent);
// Whether an agent stands close enough to a hit at `point` to be marked
// (measured from 1 below the point, near the agent's origin).
[[nodiscard]] bool is_within_blood_reach(const Agent& agent, const core::Vec3& point);

// The kind and count of a burst at a squared distance from the camera.
struct BurstChoice {
    int32_t kind = -1;
    int32_t count = 0;
};
[[nodiscard]] BurstChoice choose_burst(int32_t kind, uint32_t kind_flags, int32_t count, float camera_distance_squared);

// The sound of a hit on an agent: the slot others hear, the one the
// victim's own player hears, and the pitch spread.
struct HitSound {
    int32_t slot = -1;
    int32_t own_slot = -1;
    float spread = 0.0f;
};
// Fists a blunt thud; missiles their own (bullets with crossbows counted
// as firearms); blades and clubs by wood or metal, armour and damage.
[[nodiscard]] HitSound choose_hit_sound(const Hit& hit, float damage);
// The victim's side of a hit it takes `damage` from: the hit sound (unless
// scripted) and, when the hit draws blood, the mission's hit effects in
// the victim's blood colour. True when it drew blood.
bool show_hit_on_agent(Agent& victim, const Hit& hit, int32_t attacker, float damage);

}  // namespace zyn::mission
