/*
 * Turns a blow or a missile's hit into one raw damage number, and decides whether a blocked blow
 * goes through the block. The damage calculation starts from a base (missile, fists or weapon),
 * scales it by the relative movement of both sides and, for uncouched melee, by the sweet spot,
 * then applies the attacker's factors, skills and penalties and clamps the result. The
 * crush-through check works on a Hit whose raw damage, damage type, weapon and attacker are
 * already filled in. Agents are mostly looked up by id and may come back null, and the battle
 * settings are read afresh on each call.
 */
#include "mission/hits/hit_damage.h"

#include <algorithm>
#include <cmath>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/hit_lines.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Floor for the divisor of the missile speed ratio, so that a reference speed of zero cannot
// divide by zero.
constexpr float kLeastMissileReference = 0.001f;  // metres per second

// The final clamp applies this to missiles, fists and couched lances too, not only to melee
// weapons.
constexpr float kMaxRawMeleeDamage = 500.0f;
// Makes an overswing use the weapon's thrust damage and the thrust ramps, and lose the overswing
// bonus.
constexpr uint64_t kCapabilityHitsLikeThrust = 1ull << 53;
constexpr uint64_t kItemFlagMayCrush = 1ull << 32;
constexpr uint64_t kItemFlagTwoHandedProperty = 0x200000;

// Sweet spot ramps of the plain and the adjusted rules.
constexpr SweetSpotRamp kPlainOverswing{0.3f, 0.45f, 1.0f, 0.9f};
constexpr SweetSpotRamp kPlainThrust{0.0f, 0.45f, 0.7f, 0.85f};
constexpr SweetSpotRamp kSwing{0.2f, 0.45f, 0.7f, 0.9f};
// Fed with the facing's dot product, not with swing progress. b1 lies below b0, so beyond 1.0 the
// last leg clamps to 1, and a dot product rounded slightly above 1 still scores in full.
constexpr SweetSpotRamp kPlainFacing{0.05f, 0.55f, 1.0f, 0.9f};
constexpr SweetSpotRamp kAdjustedOverswing{0.3f, 0.35f, 1.0f, 1.0f};
constexpr SweetSpotRamp kAdjustedThrust{0.15f, 0.4f, 0.6f, 0.75f};
// Evaluated on swing progress despite its name; the facing itself enters through the cap made of
// the three constants below.
constexpr SweetSpotRamp kAdjustedFacing{0.1f, 0.2f, 0.8f, 0.9f};
// The cap rises from 0 at this alignment to 1 at kFacingCapEnd. The span must stay equal to end
// minus start, or the cap jumps where the ramp meets 1.
constexpr float kFacingCapStart = 0.1f;
constexpr float kFacingCapSpan = 0.45f;
constexpr float kFacingCapEnd = 0.55f;
constexpr int32_t kCouchActions[] = {132, 133, 476};
constexpr float kCouchWeight = 0.1f;

// Damage.
constexpr float kFistStrengthFactor = 0.3f;
constexpr float kFistBase = 2.0f;
constexpr float kFistWithoutAttacker = 10.0f;
constexpr float kOverswingBonus = 1.1f;
// Lower than the reference on foot, so the same relative speed changes a blow more once either
// side rides: 3.1 along the strike shifts the base by 0.2 here and by about 0.16 on foot.
constexpr float kRidingReference = 15.5f;
constexpr float kFootReference = 19.5f;
constexpr float kThrustReference = 0.93f;
constexpr float kMaxSweetSpot = 1.2f;
constexpr float kMaxSpeedBase = 3.0f;
constexpr float kNoSweetSpot = 0.000001f;
constexpr float kCouchBase = 0.2f;
constexpr float kCouchScale = 0.2f;
constexpr float kCouchDamageBase = 5.0f;
constexpr float kCouchSpeedPower = 1.8f;
constexpr float kRainCrossbow = 0.75f;
constexpr float kRainBow = 0.9f;
// Proficiency 100 is neutral: 0.85 + 0.15 × 100 / 100 = 1. At 0 the factor is 0.85, at 200 it is
// 1.15.
constexpr float kProficiencyBase = 0.85f;
constexpr float kProficiencyShare = 0.15f;
constexpr float kMountedRangedBase = 0.8f;
constexpr float kMountedRangedStep = 0.019f;
constexpr float kStrengthShare = 0.2f;  // strength / 5
// Power draw counts only up to the bow's difficulty plus this: a bow of difficulty 3 uses at most
// 7 levels.
constexpr int32_t kBowDifficultyAllowance = 4;
constexpr int32_t kSkillHorseArchery = 23;
constexpr int32_t kSkillPowerDraw = 33;
constexpr int32_t kSkillPowerThrow = 34;
constexpr int32_t kSkillPowerStrike = 35;

// Crush-through.
constexpr float kPlainAttackScale = 0.02f;
constexpr float kAdjustedAttackBase = 40.0f;
constexpr float kAdjustedAttackScale = 0.4f;
constexpr float kStrongAttackPower = 1.25f;
constexpr float kStrongAttackBonus = 1.3f;
constexpr float kThrustCrush = 0.5f;
constexpr int32_t kCrushthroughTrigger = -111;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Judges by the upper channel's action and its blend weight, whereas compute_hit_damage asks
// is_couching_lance; the two tests are separate and need not agree at every moment.
bool is_couching(const Agent& agent)
{
    const ActionChannel& upper = agent.channels[kUpperChannel];
    for (const int32_t action : kCouchActions) {
        if (upper.action == action && agent.upper_blend_weight > kCouchWeight)
            return true;
    }
    return false;
}

// The horizontal facing of `from` against the direction to `to`.
float facing_alignment(const Agent& from, const Agent& to)
{
    // Height is left out, so a victim uphill or downhill scores the same as one on level ground.
    core::Vec3 d{to.position.x - from.position.x, to.position.y - from.position.y, 0.0f};
    (void)d.normalize();
    return from.facing.x * d.x + from.facing.y * d.y;
}

// The world direction in which the blow travels, derived from the blade frame's forward axis. Its
// dot product with the relative velocity tells how much the movement adds to or takes from the
// blow.
core::Vec3 strike_direction(const AttackState& attack)
{
    const core::Vec4& forward = attack.blade_frame().f;
    core::Vec3 t{forward.x, forward.y, forward.z};
    if (t.length_squared() <= 1e-20f)
        t = core::Vec3{0.0f, 1.0f, 0.0f};
    else
        (void)t.normalize();
    const core::Vec3 up{0.0f, 0.0f, 1.0f};
    // With forward (0, 1, 0), t × up is (1, 0, 0): direction 1 strikes towards −x, direction 2
    // towards +x, and direction 3 gives (0, 0, −1), straight down. Other directions strike along
    // the forward axis.
    switch (attack.direction) {
    case 1:
        return t.cross(up).normalized() * -1.0f;
    case 2:
        return t.cross(up).normalized();
    case 3:
        return t.cross(t.cross(up).normalized()).normalized();
    default:
        return t;
    }
}

Mission* live_mission() { return mission(); }

// The couched lance and speed bonus lines are the single player's.
bool shows_damage_lines() { return core::game_context().is_single_player() && config::settings::messages.bShowDamage; }

bool is_player_agent(int32_t id)
{
    // The id >= 0 test keeps an absent attacker, passed as -1, from matching a player_agent that
    // is also -1.
    const Mission* m = live_mission();
    return m && id >= 0 && id == m->player_agent;
}

// The speed bonus of a blow as the player reads it: the multiplier's gain
// in percent, halves rounded down.
int32_t speed_bonus_percent(float multiplier)
{
    // Taking off a half before rounding up settles the ties: 1.125 gives 12.5 and shows 12, while
    // 0.8 shows -20.
    return static_cast<int32_t>(std::ceil((multiplier - 1.0f) * 100.0f - 0.5f));
}

// Null when there is no mission or the id is not a live agent, so callers must test the result
// before using it.
const Agent* live_agent(int32_t id)
{
    Mission* m = live_mission();
    return m && m->is_live_agent(id) ? &m->get_agent(id) : nullptr;
}

}  // namespace

float sweet_spot_ramp(float progress, const SweetSpotRamp& ramp)
{
    if (progress < ramp.a0)
        return 0.0f;
    // Reached only with a0 <= progress < a1, so the divisor is positive.
    if (progress < ramp.a1)
        return clamp01((progress - ramp.a0) / (ramp.a1 - ramp.a0));
    // On a falling leg both differences are negative and their signs cancel: kSwing at 0.8 gives
    // (0.8 − 0.9) / (0.7 − 0.9) = 0.5. Past b1 the quotient turns negative and clamps to 0.
    if (progress > ramp.b0)
        return clamp01((progress - ramp.b1) / (ramp.b0 - ramp.b1));
    return 1.0f;
}

float get_sweet_spot_factor(int32_t attacker, int32_t victim, bool hits_like_thrust)
{
    const Agent* x = live_agent(attacker);
    if (!x || is_couching(*x))
        return 1.0f;
    const float p = x->channels[kUpperChannel].progress;
    const int32_t direction = x->attack.direction;
    const Agent* v = live_agent(victim);
    // An overswing with a thrust-like weapon moves from the first flag to the second, so at most
    // one of them is set; side swings set neither.
    const bool overswing = direction == kDirectionOverswing && !hits_like_thrust;
    const bool thrust = direction == kDirectionThrust || (direction == kDirectionOverswing && hits_like_thrust);
    if (!config::settings::battle.bAdjustedSweetSpot) {
        if (overswing)
            return sweet_spot_ramp(p, kPlainOverswing);
        if (thrust)
            return sweet_spot_ramp(p, kPlainThrust);
        // On foot with a live victim, the plain rules score a side swing by facing alone and
        // ignore its progress: an alignment of 0.3 gives (0.3 − 0.05) / 0.5 = 0.5.
        if (!x->has_mount() && v)
            return sweet_spot_ramp(facing_alignment(*x, *v), kPlainFacing);
        return sweet_spot_ramp(p, kSwing);
    }
    if (overswing)
        return sweet_spot_ramp(p, kAdjustedOverswing);
    if (thrust)
        return sweet_spot_ramp(p, kAdjustedThrust);
    if (!x->has_mount() && v) {
        const float e = facing_alignment(*x, *v);
        // The adjusted rules need both good timing and good facing, as the smaller value wins. An
        // alignment of 0.325 caps the factor at 0.5, even for a swing at progress 0.5 whose ramp
        // gives 1.
        const float cap = e < kFacingCapEnd ? clamp01((e - kFacingCapStart) / kFacingCapSpan) : 1.0f;
        return std::min(cap, sweet_spot_ramp(p, kAdjustedFacing));
    }
    return sweet_spot_ramp(p, kSwing);
}

// A larger reference weakens the effect of movement. On foot, a thrust with speed rating 90 gives
// 19.5 × 0.9 × 0.93, about 16.3, when the item speed setting is on, and about 18.1 when it is off.
float melee_reference_speed(bool anyone_rides, int32_t speed_rating, bool thrust)
{
    float reference = anyone_rides ? kRidingReference : kFootReference;
    if (config::settings::battle.bItemSpeedAffectSpeedBonusForDamage)
        reference *= static_cast<float>(speed_rating) * 0.01f;
    if (thrust)
        reference *= kThrustReference;
    return reference;
}

float melee_speed_multiplier(float sweet_spot, float strike_dot_relative, float reference_speed)
{
    // The relative velocity is the victim's minus the attacker's, so closing in makes the dot
    // product negative and raises the result. Sweet spot 1 and −3.9 against 19.5 give 1.2, or 1.44
    // with power 2. The lower bound of 0 also keeps pow from getting a negative base with a
    // fractional exponent.
    const float q = std::clamp(std::clamp(sweet_spot, 0.0f, kMaxSweetSpot) - strike_dot_relative / reference_speed,
                               0.0f, kMaxSpeedBase);
    return std::pow(q, std::clamp(config::settings::battle.fMeleeDamageSpeedPower, 1.0f, 2.0f));
}

float crushthrough_ratio(float raw_damage, int32_t damage_type, const script::ItemKind* weapon,
                         const AttackState& attack, const script::ItemKind* defender)
{
    const float k = damage_type == 0 ? 2.0f : 3.0f;
    // A null weapon, meaning fists, passes this test and gets an ordinary ratio; only an actual
    // item lacking both flags is ruled out.
    if (weapon && !weapon->has_flag(kItemFlagMayCrush) && !weapon->has_flag(kItemFlagBreaksBlocks))
        return -1.0f;
    float a = 0.0f;
    float e = 1.0f;
    if (!config::settings::battle.bAdjustedCrushthrough) {
        // Example: raw damage 50 of type 0 gives 2, a polearm doubles it to 4, and weight 2 makes
        // it 4.8. Against a shield of weight 5, whose resistance is 6, the ratio is 0.8.
        a = raw_damage * kPlainAttackScale * k;
        if (weapon) {
            const int32_t type = weapon->get_type();
            if (type == script::kItemTypeTwoHanded || type == script::kItemTypePolearm)
                a *= 2.0f;
            a *= (weapon->weight + 4.0f) / 5.0f;
        }
        if (attack.power > kStrongAttackPower)
            a *= kStrongAttackBonus;
        if (attack.direction == kDirectionThrust)
            a *= kThrustCrush;
        // Without a blocking item the resistance stays at 1, far below the 5 or more of an item
        // with non-negative weight.
        if (defender) {
            e = defender->weight * 0.2f + 5.0f;
            const int32_t type = defender->get_type();
            if (type == script::kItemTypeTwoHanded || type == script::kItemTypePolearm)
                e *= 1.2f;
        }
    } else {
        // The added base gives even a blow of no raw damage some strength: 0.4 × k. Raw damage 40
        // doubles that.
        a = (raw_damage + kAdjustedAttackBase) / kAdjustedAttackBase * kAdjustedAttackScale * k;
        if (weapon) {
            if (weapon->has_flag(kItemFlagTwoHandedProperty))
                a *= 1.5f;
            a *= (weapon->weight + 10.0f) / 10.0f;
        }
        // The power above 1 punishes a short hold more than in proportion: a hold factor of 0.5
        // leaves about 0.35.
        a *= std::pow(attack.get_hold_factor(), 1.5f);
        if (defender) {
            if (defender->is_shield()) {
                e = defender->weight * 0.4f + 1.0f;
            } else {
                e = defender->weight * 0.5f + 3.0f;
                if (defender->has_flag(kItemFlagTwoHandedProperty))
                    e *= 1.2f;
            }
        }
    }
    return a / e;
}

bool check_crushthrough(int32_t victim, const Hit& hit, const AttackState& attack)
{
    Mission* m = live_mission();
    if (!m)
        return false;
    // The victim is fetched without a live test, so the caller must pass a valid agent id.
    const Agent& v = m->get_agent(victim);
    script::ItemSlot blocking = v.get_wielded_item(1);
    const script::ItemKind* shield = blocking.find_kind();
    // Hand 1 blocks only with a real shield; otherwise the item in hand 0 is taken as the blocker,
    // and if that is empty too the ratio is worked out with no defender.
    if (!shield || shield->has_flag(kItemFlagNotAShield))
        blocking = v.get_wielded_item(0);
    const script::ItemKind* weapon = hit.weapon.find_kind();
    const float ratio = crushthrough_ratio(hit.raw_damage, hit.damage_type, weapon, attack, blocking.find_kind());
    // Leaves before the trigger runs, so the template cannot force a crush-through for a weapon
    // that is ruled out.
    if (ratio < 0.0f)
        return false;
    const bool crushes = ratio > config::settings::battle.fCrushthroughThreshold;
    core::ScriptRegisters& registers = core::script_registers();
    registers.set_trigger_param(0, victim);
    registers.set_trigger_param(1, hit.attacker);
    // The cast drops the fraction: the trigger sees 47 for a raw damage of 47.9.
    registers.set_trigger_param(2, static_cast<int64_t>(hit.raw_damage));
    registers.set_trigger_param(3, weapon ? hit.weapon.kind : -1);
    registers.set_trigger_param(4, weapon ? hit.weapon.get_modifier() : -1);
    // The computed verdict must be in the register before the triggers run, since its value
    // afterwards decides; writing it later would erase their answer.
    registers.trigger_result = crushes ? 1 : 0;
    m->run_template_triggers(kCrushthroughTrigger);
    return registers.trigger_result > 0;
}

void compute_hit_damage(const script::ItemSlot& weapon, const Missile* missile, float& raw_damage, uint8_t& uses_thrust,
                        int32_t attacker, int32_t victim, const AttackState& attack, bool show_messages)
{
    const Agent* x = live_agent(attacker);
    const Agent* v = live_agent(victim);
    const script::ItemKind* kind = weapon.find_kind();
    const core::Vec3 victim_velocity = v ? v->get_world_velocity() : core::Vec3{};
    const core::Vec3 attacker_velocity = x ? x->get_world_velocity() : core::Vec3{};
    const bool couching = !missile && x && x->is_couching_lance();
    // Settled before the weapon's damage is read below, because it chooses between thrust and
    // swing damage. Missiles always count as thrust.
    uses_thrust = missile || attack.direction == kDirectionThrust ? 1 : 0;
    bool f53 = false;
    float d = 0.0f;
    if (missile) {
        // The flight's speed against the victim's, over the speed it was
        // launched at, raised to a power.
        const core::Vec4 flight = missile->get_velocity();
        const core::Vec3 fv{flight.x, flight.y, flight.z};
        // A victim running from the missile lowers the speed of impact: 50 against a victim
        // fleeing at 5 gives 45, a ratio of 0.9 to a reference of 50 before the power is applied.
        const float s = (victim >= 0 ? victim_velocity - fv : fv).length();
        const float reference = config::settings::battle.bTakeAttackersSpeedForRangedSpeedBonus
                                    ? missile->speed
                                    : std::max(missile->reference_speed, kLeastMissileReference);
        d = std::pow(s / std::max(reference, kLeastMissileReference),
                     config::settings::battle.fMissileDamageSpeedPower) *
            missile->base_damage * attack.power;
    } else if (!kind) {
        // Strength 10 gives (10 × 0.3 + 2) = 5 times the attack's power. With no live attacker or
        // no troop the flat value is used, unscaled by power.
        d = x && x->troop >= 0
                ? (static_cast<float>(x->get_troop().attributes[script::kAttributeStrength]) * kFistStrengthFactor +
                   kFistBase) *
                      attack.power
                : kFistWithoutAttacker;
    } else {
        if ((kind->capabilities & kCapabilityHitsLikeThrust) != 0) {
            f53 = true;
            if (attack.direction == kDirectionOverswing)
                uses_thrust = 1;
        }
        const float base = static_cast<float>(weapon.get_damage(uses_thrust != 0));
        // An attack that was not held keeps half its damage and a full hold factor keeps all of
        // it. A couched lance skips both factors, as its damage comes from speed below.
        d = couching ? base : base * attack.power * (0.5f + 0.5f * attack.get_hold_factor());
    }
    const core::Vec3 relative = victim_velocity - attacker_velocity;
    const float s = relative.length();
    if (couching) {
        const core::Vec4& forward = attack.blade_frame().f;
        core::Vec3 lance{forward.x, forward.y, forward.z};
        (void)lance.normalize();
        // At almost no relative speed there is no direction to normalise, so a fixed one stands
        // in; the speed power below then brings the damage to practically 0.
        const core::Vec3 u = s > 1e-10f ? relative * (1.0f / s) : core::Vec3{0.0f, 1.0f, 0.0f};
        // Meeting head-on, the dot product is −1 and the first two factors give 1.2 × 0.2 = 0.24.
        // With base 25, speed 10 and a multiplier of 1 that is 0.24 × 30 × 63.1, about 454. Once
        // the dot product exceeds 0.2 the value turns negative.
        d = (kCouchBase - lance.dot(u)) * kCouchScale * config::settings::battle.fCouchedLanceDamageMultiplier *
            (d + kCouchDamageBase) * std::pow(s, kCouchSpeedPower);
        if (show_messages && shows_damage_lines()) {
            if (is_player_agent(attacker))
                show_couched_lance_line(true);
            else if (is_player_agent(victim))
                show_couched_lance_line(false);
        }
    } else if (!missile) {
        if (attack.direction == kDirectionOverswing && !f53)
            d *= kOverswingBonus;
        const float f = get_sweet_spot_factor(attacker, victim, f53);
        // Outside the sweet spot the speed bonus is skipped altogether; otherwise a fast approach
        // could still raise a mistimed blow above zero through the velocity term.
        if (f < kNoSweetSpot) {
            d = 0.0f;
        } else {
            const bool rides = (x && x->has_mount()) || (v && v->has_mount());
            // Fists count as rating 100, which leaves the reference speed unchanged.
            const int32_t rating = kind ? weapon.get_speed_rating() : 100;
            const float reference = melee_reference_speed(rides, rating, uses_thrust != 0);
            const float p = melee_speed_multiplier(f, strike_direction(attack).dot(relative), reference);
            d *= p;
            const int32_t bonus = speed_bonus_percent(p);
            if (show_messages && bonus != 0 && shows_damage_lines() && is_player_agent(attacker))
                show_speed_bonus_line(bonus);
        }
    }
    if (x) {
        d *= x->factors[missile ? kFactorRangedDamage : kFactorMeleeDamage];
        const bool skip_skills = couching && !config::settings::battle.bApplySkillForCouchingDamage;
        if (kind && x->troop >= 0 && !skip_skills) {
            const script::Troop& troop = x->get_troop();
            // True for any item in hand 1, shield or not; it affects both the proficiency chosen
            // and the penalties further down.
            const bool shield_hand = !x->get_wielded_item(1).is_empty();
            const int32_t index = kind->get_proficiency_index(shield_hand);
            const float proficiency = index >= 0 && index < script::kProficiencyCount
                                          ? std::trunc(troop.proficiencies[static_cast<size_t>(index)])
                                          : 0.0f;
            const int32_t type = kind->get_type();
            const Mission* m = live_mission();
            const bool rain = m && m->weather.precipitation == scene::Weather::kPrecipitationRain;
            const bool mounted = x->mount >= 0;
            const auto skill = [&](int32_t number) { return static_cast<float>(troop.get_skill_level(number)); };
            const config::settings::BattleSettings& battle = config::settings::battle;
            // Crossbows take only the rain factor: proficiency, skills and strength add nothing to
            // them.
            if (type == script::kItemTypeCrossbow) {
                if (rain)
                    d *= kRainCrossbow;
            } else {
                d *= kProficiencyBase + kProficiencyShare * proficiency / 100.0f;
                if (type == script::kItemTypeBow) {
                    const float draw = std::min(skill(kSkillPowerDraw),
                                                static_cast<float>(weapon.get_difficulty() + kBowDifficultyAllowance));
                    d *= 1.0f + draw * battle.fPowerDrawSkillDamageBonus;
                    if (mounted)
                        d *= kMountedRangedBase + kMountedRangedStep * skill(kSkillHorseArchery);
                    if (rain)
                        d *= kRainBow;
                } else if (type == script::kItemTypeThrown) {
                    d *= 1.0f + skill(kSkillPowerThrow) * battle.fPowerThrowSkillDamageBonus;
                    if (mounted)
                        d *= kMountedRangedBase + kMountedRangedStep * skill(kSkillHorseArchery);
                } else if (type == script::kItemTypeOneHanded || type == script::kItemTypeTwoHanded ||
                           type == script::kItemTypePolearm) {
                    d *= 1.0f + skill(kSkillPowerStrike) * battle.fPowerStrikeSkillDamageBonus;
                }
                // Added after the proficiency and skill factors, so those do not scale it, but the
                // two-handed and polearm penalties below do.
                d += static_cast<float>(troop.attributes[script::kAttributeStrength]) * kStrengthShare;
                if (type == script::kItemTypeTwoHanded || type == script::kItemTypePolearm) {
                    const bool polearm = type == script::kItemTypePolearm;
                    const bool two_handed_property = kind->has_flag(kItemFlagTwoHandedProperty);
                    // Riding takes precedence: a rider who also holds something in hand 1 gets
                    // only the mount penalties. Within a branch they multiply, so a polearm with
                    // the two-handed property takes all three.
                    if (x->has_mount()) {
                        d *= battle.fDamagePenaltyMultiplierForTwoHandedAndPolearmWithMount;
                        if (polearm)
                            d *= battle.fAdditionalDamagePenaltyMultiplierForPolearmWithMount;
                        if (two_handed_property)
                            d *= battle.fAdditionalDamagePenaltyMultiplierForTwoHandedPropertyWithMount;
                    } else if (shield_hand) {
                        d *= battle.fDamagePenaltyMultiplierForTwoHandedAndPolearmWithShield;
                        if (polearm)
                            d *= battle.fAdditionalDamagePenaltyMultiplierForPolearmWithShield;
                        if (two_handed_property)
                            d *= battle.fAdditionalDamagePenaltyMultiplierForTwoHandedPropertyWithShield;
                    }
                }
            }
        }
    }
    raw_damage = std::clamp(d, 0.0f, kMaxRawMeleeDamage);
}

}  // namespace zyn::mission
