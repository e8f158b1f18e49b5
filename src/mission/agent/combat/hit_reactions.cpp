/*
 * Decides how a struck agent reacts and what a fatal blow leads to, using only the inputs and the
 * battle settings. choose_hit_reaction settles one reaction from side, bone, weapon and damage: a
 * flinch, a heavy stagger or a knock-down, with a matching push. Randomness comes from the
 * caller's draw function, and the number of draws varies with the path taken, so reordering
 * conditions changes the results of a seeded sequence.
 */
#include "mission/agent/combat/hit_reactions.h"

#include <algorithm>

#include "config/battle_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kHeadBone = 9;
constexpr int32_t kChestBone = 8;
constexpr int32_t kFootFlinch[4] = {407, 405, 404, 406};  // behind, right, left, front
constexpr int32_t kMountedFlinch[4] = {391, 389, 388, 390};
constexpr int32_t kHeavyBody[4] = {426, 424, 423, 425};
constexpr int32_t kHeavyHead[4] = {419, 417, 416, 418};
constexpr int32_t kHeavyUpper[4] = {426, 421, 420, 422};  // bone 8 and above 9
constexpr uint64_t kItemFlagNoKnockDown = 1ull << 38;     // clear: the weapon cannot knock down
constexpr float kPolearmStaggerChance = 0.5f;
constexpr float kPolearmStaggerDamage = 15.0f;
constexpr float kCouchKnockDownDamage = 10.0f;
constexpr float kKnockDownRamp = 0.5f;
constexpr float kKnockDownCap = 10.0f;
constexpr float kKnockDownBase = 20.0f;
constexpr float kAdjustedKnockDownBase = 40.0f;
constexpr float kAdjustedKnockDownCap = 15.0f;
constexpr float kWeightShare = 0.33f;
constexpr float kKnockDownScale = 0.015f;
constexpr float kLightPushDamage = 15.0f;
constexpr float kLightPushChance = 0.3f;
constexpr float kInterruptStrengthBase = 15.0f;
constexpr float kInterruptShare = 0.2f;
constexpr float kExperienceShare = 0.1f;

// Action ids lie in blocks of four, one per side, so a multiple of 4 changes the body part and
// keeps the side. From 407, on foot and struck from behind, the head gives 403, bones 0 and 7 give
// 411, and bones 1 to 6 give 415.
int32_t bone_offset(int32_t bone)
{
    if (bone == kHeadBone)
        return -4;
    if (bone == 0 || bone == 7)
        return 4;
    if (bone >= 1 && bone <= 6)
        return 8;
    return 0;
}

// Stagger chances of the ranged types, with and without the adjusted rule.
bool ranged_stagger(int32_t type, float ca, float ta, const HitReactionInputs& in, const RandomDraw& draw)
{
    // The adjusted rule tests damage after armour, the plain one raw damage. With the adjusted
    // rule a bow hit on bones 1 to 6 has chance 0.1 + 0.3 = 0.4 and needs damage above -5 + 20 =
    // 15. Pistols and muskets never stagger here and use no draw.
    const bool adjusted = config::settings::battle.bAdjustedStagger;
    if (type == script::kItemTypeThrown)
        return adjusted ? draw() < ca + 0.4f && in.damage > ta + 25.0f : draw() < 0.4f && in.raw_damage > 15.0f;
    if (type == script::kItemTypeBow || type == script::kItemTypeCrossbow)
        return adjusted ? draw() < ca + 0.3f && in.damage > ta + 20.0f : draw() < 0.3f && in.raw_damage > 25.0f;
    return false;
}

}  // namespace

int32_t flinch_action(int32_t side, int32_t bone, bool mounted)
{
    const int32_t* bases = mounted ? kMountedFlinch : kFootFlinch;
    return bases[std::clamp(side, 0, 3)] + bone_offset(bone);
}

int32_t heavy_reaction_action(int32_t side, int32_t bone)
{
    const size_t s = static_cast<size_t>(std::clamp(side, 0, 3));
    if (bone == kHeadBone)
        return kHeavyHead[s];
    if (bone == kChestBone || bone > kHeadBone)
        return kHeavyUpper[s];
    return kHeavyBody[s];
}

HitReaction choose_hit_reaction(const HitReactionInputs& in, const RandomDraw& draw)
{
    HitReaction reaction;
    const int32_t flinch = flinch_action(in.side, in.bone, in.mounted);
    // A mounted agent only flinches, with no push, no knock-down and no draw.
    if (in.mounted) {
        reaction.upper = flinch;
        return reaction;
    }
    const config::settings::BattleSettings& battle = config::settings::battle;
    // c0 is added to the adjusted knock-down roll and so makes it harder, s scales the damage in
    // that chance, and ca and ta shift the adjusted stagger chance and damage limit.
    float c0 = 0.05f;
    float ca = 0.0f;
    float ta = 0.0f;
    float s = 0.2f;
    if (in.bone >= 1 && in.bone <= 6) {
        c0 = 0.0f;
        ca = 0.1f;
        ta = -5.0f;
        s = 0.5f;
    } else if (in.bone == kHeadBone) {
        c0 = 0.0f;
        s = 0.5f;
    }
    const int32_t type = in.weapon ? in.weapon->get_type() : -1;
    const bool ranged = in.weapon && is_ranged_item_type(type);
    const bool knocks_down = in.weapon && in.weapon->has_flag(kItemFlagNoKnockDown);
    // Weapons and kicks taken here can stagger but never reach the knock-down roll below. An
    // unstoppable agent gets an empty reaction.
    if (ranged || (type == script::kItemTypePolearm && !knocks_down) || (in.flags & kHitFlagKick) != 0) {
        if (in.unstoppable)
            return reaction;
        bool heavy = (in.flags & kHitFlagKick) != 0;
        // The draw stands first, so it is used up even when the damage or the setting rules the
        // stagger out.
        if (!heavy && type == script::kItemTypePolearm)
            heavy = draw() < kPolearmStaggerChance && in.raw_damage > kPolearmStaggerDamage && battle.bPolearmStagger;
        if (!heavy)
            heavy = ranged_stagger(type, ca, ta, in, draw);
        if (heavy) {
            reaction.body = heavy_reaction_action(in.side, in.bone);
            reaction.push = HitPush::heavy;
        } else if (battle.bAdjustedStagger) {
            reaction.upper = flinch;
        } else {
            reaction.body = flinch;
        }
        return reaction;
    }
    bool knock_down = false;
    if ((in.flags & kHitFlagCouchedLance) != 0 && in.raw_damage > kCouchKnockDownDamage) {
        knock_down = true;
    } else if (in.damage_type == 2) {
        const float weight = in.weapon ? in.weapon->weight : 1.0f;
        float chance = 0.0f;
        float r = draw();
        if (battle.bAdjustedKnockdown) {
            const float m = in.weapon ? 5.0f : 2.5f;
            // Raw damage 60 to the head with a weapon of weight 4.5 gives 10 * 1.485 * 0.015,
            // about 0.22. The lower bound m leaves a small chance even below 40 damage.
            chance = std::clamp((in.raw_damage - kAdjustedKnockDownBase) * s, m, kAdjustedKnockDownCap) *
                     std::clamp(weight * kWeightShare, 1.0f, 2.0f) * kKnockDownScale;
            r += c0;
        } else {
            // Raw damage 30 and weight 4.5 give 5 * 1.485 * 0.015, about 0.11. Below 20 the chance
            // is negative, so no draw of 0 or more passes.
            chance = std::min((in.raw_damage - kKnockDownBase) * kKnockDownRamp, kKnockDownCap) *
                     std::min(weight * kWeightShare, 2.0f) * kKnockDownScale;
        }
        knock_down = r < chance;
    }
    if (knock_down) {
        // A refused knock-down falls through to the ordinary flinch. Bare hands pass the weapon
        // test, and an agent already playing the knock-down is not started on it again.
        const bool refused = (in.flags & kHitFlagCrushThrough) != 0 ||
                             (battle.bAdjustedKnockdown && (in.flags & kHitFlagPhysical) != 0) ||
                             (in.weapon && !knocks_down) || in.lower_action == kActionKnockDown;
        knock_down = !refused;
    }
    if (knock_down) {
        reaction.body = kActionKnockDown;
        reaction.upper = kActionKnockDownUpper;
        reaction.push = HitPush::knock_down;
        return reaction;
    }
    reaction.upper = flinch;
    if ((in.flags & kHitFlagCouchedLance) != 0 || (in.raw_damage > kLightPushDamage && draw() < kLightPushChance))
        reaction.push = HitPush::light;
    return reaction;
}

bool is_unstoppable_hit(float damage, float raw_damage, float strength, float threshold, const RandomDraw& draw)
{
    if (damage < threshold)
        return true;
    // With strength 10 the limit runs from 5 to 10 with the draw, and raw damage below it does not
    // interrupt.
    return damage < 1.0f && (strength + kInterruptStrengthBase) * (1.0f + draw()) * kInterruptShare > raw_damage;
}

float kill_experience(int32_t level, bool knock_out_only_mission)
{
    // The cast drops the fraction before the knock-out share applies: level 5 gives 22.5, cut to
    // 22, and then 2.2.
    float xp = static_cast<float>(
        static_cast<int32_t>(static_cast<float>((level + 10) * (level + 10)) * kExperienceShare));
    if (knock_out_only_mission)
        xp *= kExperienceShare;
    return xp;
}

// The order is the rule: a knock-out mission spares even troops that always die, and those die
// even from blunt damage or as heroes. Only the last case uses a draw.
int32_t choose_death_outcome(const DeathOutcomeInputs& in, const RandomDraw& draw)
{
    if (in.knock_out_only_mission)
        return kAgentWounded;
    if (!in.has_troop || in.troop_always_dies)
        return kAgentKilled;
    if (in.damage_type == 2 || in.hero)
        return kAgentWounded;
    return draw() < in.spare_chance ? kAgentWounded : kAgentKilled;
}

}  // namespace zyn::mission
