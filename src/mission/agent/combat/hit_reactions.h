#pragma once
// The rules of what a hit does to its victim that do not depend on the
// agent record: the reaction it causes (a flinch, a heavy stagger, a
// knock-down, each with or without a push), the experience of a kill, and
// whether a fallen human dies or is knocked out. Random draws come from a
// source the caller gives, so that each rule can be checked with chosen
// draws.

#include <cstdint>
#include <functional>

namespace zyn::script {
struct ItemKind;
}

namespace zyn::mission {

using RandomDraw = std::function<float()>;

// Where the blow came from, seen by the victim.
enum HitSide : int32_t { kHitFromBehind = 0, kHitFromRight = 1, kHitFromLeft = 2, kHitFromFront = 3 };

// Reaction actions.
constexpr int32_t kActionKnockDown = 440;
constexpr int32_t kActionKnockDownUpper = 441;

int32_t flinch_action(int32_t side, int32_t bone, bool mounted);
int32_t heavy_reaction_action(int32_t side, int32_t bone);

enum class HitPush : int32_t {
    none = 0,
    heavy = 1,       // the hit's push x (2.1 + 0.2 rand)
    knock_down = 2,  // -0.6 x facing, and for a couched lance the push x (1.5 + 0.4 rand)
    light = 3,       // sideways and along the push, by the raw damage
};

struct HitReactionInputs {
    int32_t side = kHitFromFront;
    int32_t bone = 0;
    bool mounted = false;
    bool unstoppable = false;
    uint32_t flags = 0;
    float raw_damage = 0.0f;
    float damage = 0.0f;
    int32_t damage_type = 0;
    const script::ItemKind* weapon = nullptr;  // null: no weapon
    int32_t lower_action = -1;                 // the victim's lower-body action now
};

struct HitReaction {
    int32_t body = -1;  // on the lower body (upper while crouching)
    int32_t upper = -1;
    HitPush push = HitPush::none;
};

HitReaction choose_hit_reaction(const HitReactionInputs& in, const RandomDraw& draw);

// Whether a hit leaves its victim's action running: `threshold` is the
// interrupt threshold of the game kind, `strength` the victim troop's.
bool is_unstoppable_hit(float damage, float raw_damage, float strength, float threshold, const RandomDraw& draw);

// The experience of bringing down a troop of `level`, before the multipliers.
float kill_experience(int32_t level, bool knock_out_only_mission);

// Whether a fallen human dies (4) or is knocked out (3).
struct DeathOutcomeInputs {
    bool knock_out_only_mission = false;  // template flag 0x1
    bool has_troop = true;
    bool troop_always_dies = false;  // troop flag 0x80
    int32_t damage_type = 0;
    bool hero = false;
    float spare_chance = 0.0f;  // the player's friends: 0.25 + 0.04 x surgery
};
int32_t choose_death_outcome(const DeathOutcomeInputs& in, const RandomDraw& draw);

}  // namespace zyn::mission
