/*
 * Turns a raw blow into the part armour absorbs and the part that gets through, and works out
 * body-part multipliers and shield loss. Nothing is stored between calls: the random draws come in
 * as arguments and the tuning is read from the battle settings. The result of soak_damage can be
 * negative, and clamp_armoured_damage is what brings a final value into range.
 */
#include "mission/agent/combat/hit_armour.h"

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr float kRawDrawBase = 0.9f;
constexpr float kRawDrawSpan = 0.1f;
constexpr float kSteadyDrawBase = 0.7f;  // bReduceDamageRandomness
constexpr float kSteadyDrawSpan = 0.05f;
constexpr float kDrawBase = 0.45f;
constexpr float kDrawSpan = 0.55f;
constexpr float kReduceRate = 0.014f;
constexpr float kNoReduce = 0.0001f;

constexpr int32_t kHumanHeadBone = 9;
constexpr int32_t kHorseHeadBone = 7;
constexpr int32_t kFirstLegBone = 1;
constexpr int32_t kLastLegBone = 6;
constexpr float kHeadFactor = 1.2f;
constexpr float kRangedHeadFactor = 1.75f;
constexpr float kLegFactor = 0.9f;

constexpr float kShieldSkillStep = 0.08f;
constexpr float kAdjustedShieldSkillBase = 0.1f;
constexpr float kAdjustedShieldSkillStep = 0.06f;

}  // namespace

// Soak comes off first, then reduce takes a share of what is left. With draws of 0.5, no reduced
// randomness, raw 100, soak 32 and reduce 20: the raw becomes 95, the soak 23.2, the reduce 14.5,
// which stops about 18% of the remaining 71.8. That absorbs 36.4, so 36 is soaked and 59 gets
// through.
ArmourOutcome soak_damage(float raw, int32_t damage_type, float armour, bool extra, const ArmourDraws& draws)
{
    const config::settings::BattleSettings& battle = config::settings::battle;
    float soak_factor = 0.0f;
    float reduce_factor = 0.0f;
    switch (damage_type) {
    case 0:
        soak_factor = battle.fCutSoakFactor;
        reduce_factor = battle.fCutReduceFactor;
        break;
    case 1:
        soak_factor = battle.fPierceSoakFactor;
        reduce_factor = battle.fPierceReduceFactor;
        break;
    case 2:
        soak_factor = battle.fBluntSoakFactor;
        reduce_factor = battle.fBluntReduceFactor;
        break;
    default:
        break;
    }
    float soak = armour * soak_factor;
    float reduce = armour * reduce_factor;
    if (extra) {
        soak *= battle.fExtraSoakFactor;
        reduce *= battle.fExtraReduceFactor;
    }
    const float base = battle.bReduceDamageRandomness ? kSteadyDrawBase : kDrawBase;
    const float span = battle.bReduceDamageRandomness ? kSteadyDrawSpan : kDrawSpan;
    const float raw_drawn = raw * (kRawDrawBase + kRawDrawSpan * draws.raw);
    const float soak_drawn = soak * (base + span * draws.soak);
    const float reduce_drawn = reduce * (base + span * draws.reduce);
    float absorbed = soak_drawn;
    if (reduce >= kNoReduce)
        absorbed += std::max(raw_drawn - soak_drawn, 0.0f) * (1.0f - 1.0f / std::exp(reduce_drawn * kReduceRate));
    ArmourOutcome outcome;
    outcome.soaked = static_cast<int32_t>(std::floor(absorbed + 0.5f));
    // The rounded amount is subtracted, so soaked and damage add up to the drawn raw damage. Soak
    // above the raw damage makes this negative.
    outcome.damage = raw_drawn - static_cast<float>(outcome.soaked);
    return outcome;
}

float body_part_damage_factor(bool human, int32_t bone, bool ranged)
{
    if (bone == (human ? kHumanHeadBone : kHorseHeadBone))
        return ranged ? kHeadFactor * kRangedHeadFactor : kHeadFactor;
    if (human && bone >= kFirstLegBone && bone <= kLastLegBone)
        return kLegFactor;
    return 1.0f;
}

float clamp_armoured_damage(float damage)
{
    // The negated comparison also sends NaN to 0.
    if (!(damage >= 0.0f) || damage > kMaxArmouredDamage)
        return 0.0f;
    return damage;
}

int32_t shield_damage_taken(int32_t damage, int32_t shield_armour, int32_t skill)
{
    // Damage 50 on armour 10 at skill 3 leaves 40: the adjusted rule gives 28.8, rounded to 29,
    // the plain one 30.4, cut to 30.
    const float d = static_cast<float>(std::max(damage - shield_armour, 0));
    const float k = static_cast<float>(skill);
    if (config::settings::battle.bAdjustedShieldSkillDamage)
        return static_cast<int32_t>(
            std::lround(d * (1.0f - (kAdjustedShieldSkillBase + kAdjustedShieldSkillStep * k))));
    return static_cast<int32_t>(d * (1.0f - kShieldSkillStep * k));
}

bool is_ranged_item_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypeThrown ||
           type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

}  // namespace zyn::mission
