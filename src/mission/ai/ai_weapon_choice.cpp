// The AI's weapon choice: missile weapons far from the target, polearms
// on horseback and against riders, melee weapons up close, under the
// division's weapon orders; then the best weapon of the class wielded.

#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_weapon_rules.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Scores three weapon classes (missile, polearm, melee) and wields the winner. choose_ai_weapon
// combines behaviour, division order and predicted distance into the three scores, with
// best_weapon_quality supplying the raw worth. wield_best_weapon then searches the slots again for
// the chosen class and fills the hands. It remembers the class in ai_target_value, so asking again
// for the same class normally costs nothing. A change of mode is not made directly but requested
// through a bit in ai.command_word.
constexpr float kNoTargetDistance = 20.0f;
constexpr float kMissileMinDistance = 3.0f;
constexpr float kMountedMissileMinDistance = 15.0f;
constexpr int32_t kHorseArcherySkill = 23;
constexpr int32_t kPoorHorseArchery = 1;
constexpr float kMissileDistanceScale = 3.0f;
constexpr float kMissileTrace = 0.0001f;
constexpr float kCloseRange = 5.0f;
constexpr float kPolearmCloseFactor = 0.2f;
constexpr float kMovingSpeed = 1.0f;
constexpr float kPolearmMovingFactor = 2.0f;
constexpr float kPolearmStandingFactor = 0.5f;
constexpr float kMeleeCloseValue = 5.01f;
constexpr float kMeleeCloseShift = 0.01f;
constexpr float kNothingWorth = 0.01f;
// The wait handed to the timer is 30 - 20 * r for a random r from 0 to 1, so it falls between 10
// and 30; r = 0.5 gives 20. The spread keeps agents from choosing in step.
constexpr float kSwitchWaitBase = 30.0f;
constexpr float kSwitchWaitSpread = 20.0f;
constexpr int32_t kMinShieldHitPoints = 2;
constexpr uint32_t kCommandToggleMode = 0x800;
constexpr uint32_t kDecisionDropAttack = 0x20000;

// A dead mount does not count here, whereas the plain has_mount tests on the agent itself do not
// ask whether the mount lives.
bool rides_live_mount(const Agent& agent) { return agent.has_mount() && agent.get_mount().is_alive(); }

core::Vec3 one_second_ahead(const Agent& agent)
{
    const std::array<float, 3>& v = agent.smoothed_velocity;
    return agent.position.to_vec3() + core::Vec3{v[0], v[1], v[2]};
}

// An unknown troop yields 0, which choose_ai_weapon treats as poor horse archery.
int32_t horse_archery(const Agent& agent)
{
    const script::Troop* troop = script::find_troop(agent.troop);
    return troop != nullptr ? troop->get_skill_level(kHorseArcherySkill) : 0;
}

}  // namespace

// Needs a current mission. Scores start at 0, and a class ruled out by order or behaviour stays
// there or gets only a trace.
void Agent::choose_ai_weapon()
{
    const Mission& m = *mission();
    // The behaviour's family and the division's weapon order.
    const int32_t b = ai.behaviour;
    // A behaviour in neither family lets missiles and melee compete. An order overrides the
    // family: no missiles scores only the hand weapons, missiles first scores only the missiles.
    const bool melee_family = b == kBehaviourMelee || b == kBehaviourChargeHorseback ||
                              b == kBehaviourManeuverHorseback;
    const bool ranged_family = b == kBehaviourRanged || b == kBehaviourRangedHorseback;
    const int32_t w = get_division_record().weapon_order;
    const bool blunt_only = w == kWeaponOrderBlunt;
    // The distance to the target a second ahead.
    float g = kNoTargetDistance;
    bool target_mounted = false;
    if (m.is_live_agent(ai.combat_target) && m.get_agent(ai.combat_target).is_alive()) {
        const Agent& target = m.get_agent(ai.combat_target);
        // Two agents 10 apart, closing at 3 and 2 per second, are judged at distance 5. Without a
        // living target the default of 20 stays.
        g = (one_second_ahead(target) - one_second_ahead(*this)).length();
        target_mounted = rides_live_mount(target);
    }
    bool wielded_flag = false;
    // The missile's worth.
    float h = 0.0f;
    if (w != kWeaponOrderNoMissiles && (!melee_family || w == kWeaponOrderMissilesFirst)) {
        const float min_distance = has_mount() && horse_archery(*this) <= kPoorHorseArchery ? kMountedMissileMinDistance
                                                                                            : kMissileMinDistance;
        // Worth rises with distance: at 6 the quality counts twice, at 30 ten times. The trace
        // otherwise given lies below kNothingWorth, so it cannot block the melee fallback.
        if (g > min_distance && has_usable_weapon(kAiWeaponMissile))
            h = best_weapon_quality(g, kAiWeaponMissile, target_mounted, blunt_only, wielded_flag) * g /
                kMissileDistanceScale;
        else
            h = kMissileTrace;
    }
    // The polearm's and the other weapons' worth.
    float p = 0.0f;
    float l = 0.0f;
    if (w == kWeaponOrderNoMissiles || (!ranged_family && w != kWeaponOrderMissilesFirst)) {
        // Below 5 the polearm fades while the melee weapon gains: at 4 the factors are 0.8 and
        // 5.01 / 4.01, about 1.25. Both are 1 at exactly 5, so there is no jump, and the small
        // shift avoids dividing by zero at distance 0.
        p = best_weapon_quality(g, kAiWeaponPolearm, target_mounted, blunt_only, wielded_flag) *
            (g < kCloseRange ? kPolearmCloseFactor * g : 1.0f);
        if (has_mount()) {
            const std::array<float, 3>& v = smoothed_velocity;
            const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            p *= speed > kMovingSpeed ? kPolearmMovingFactor : kPolearmStandingFactor;
        }
        l = best_weapon_quality(g, kAiWeaponMelee, target_mounted, blunt_only, wielded_flag) *
            (g < kCloseRange ? kMeleeCloseValue / (g + kMeleeCloseShift) : 1.0f);
    }
    // Nothing worth anything: the other weapons.
    if (p + h + l < kNothingWorth)
        l = 1.0f;
    // The best kind is wielded.
    const std::array<int32_t, kHandCount> before = wielded;
    // A polearm must beat both others outright. If it ties with the missile above melee, the
    // missile wins; if it ties with melee above the missile, melee wins.
    if (p > l && h < p)
        wield_best_weapon(g, kAiWeaponPolearm, target_mounted, false);
    else if (h > l)
        wield_best_weapon(g, kAiWeaponMissile, target_mounted, false);
    else if (l > 0.0f)
        wield_best_weapon(g, kAiWeaponMelee, target_mounted, false);
    // A new weapon is kept a while before the next choice.
    if (wielded != before)
        ai.weapon_switch_timer.reset_delayed(kSwitchWaitBase - kSwitchWaitSpread * core::random_unit_float());
}

// Returns early when this class was the last one asked for and the main hand is full, unless
// forced. An empty hand therefore always leads to a new search.
void Agent::wield_best_weapon(float distance, int32_t weapon_class, bool target_mounted, bool force)
{
    // Already wielding the wanted class.
    if (weapon_class == ai_target_value && wielded[0] != -1 && !force)
        return;
    // The best slot.
    const bool blunt_only = get_division_record().weapon_order == kWeaponOrderBlunt;
    const bool mounted = has_mount();
    int32_t best_slot = -1;
    bool best_alternate = false;
    // Starts below zero so that a usable weapon of quality 0 is still taken. The strict comparison
    // keeps the earlier slot, and the normal mode, on a tie.
    float best = -1.0f;
    int32_t shield = -1;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = item.find_kind();
        if (kind == nullptr)
            continue;
        // Later slots overwrite earlier ones, so the last shield with at least 2 hit points is
        // used. It is noted before the mounted test, which therefore cannot exclude it.
        if (kind->is_shield() && item.get_current_hit_points() >= kMinShieldHitPoints)
            shield = slot;
        if (mounted && (kind->flags & kItemFlagNotMounted) != 0)
            continue;
        const SlotUse use = slot_use_for_class(*this, slot, weapon_class);
        for (const bool mode : {false, true}) {
            if (!(mode ? use.alternate : use.normal))
                continue;
            const float q = weapon_quality(distance, slot, target_mounted, blunt_only, mode);
            if (q > best) {
                best = q;
                best_slot = slot;
                best_alternate = mode;
            }
        }
    }
    // The best slot is wielded.
    if (best_slot != -1) {
        if (wielded[0] != best_slot) {
            reset_weapon_mesh_state();
            set_wielded_slot(0, best_slot);
        }
        // The bit asks for a switch only if the slot's current mode differs from the wanted one.
        // Otherwise it is cleared, since a leftover request would flip a correct mode.
        if ((alternate_mode[static_cast<size_t>(best_slot)] != 0) != best_alternate)
            ai.command_word |= kCommandToggleMode;
        else
            ai.command_word &= ~kCommandToggleMode;
    } else if (weapon_class == kAiWeaponMelee && wielded[0] != -1) {
        // Finding no melee slot empties the main hand; for the other classes the current weapon
        // stays.
        set_wielded_slot(0, -1);
    }
    if (shield != -1 && wielded[1] != shield && wielded[0] != shield)
        set_wielded_slot(1, shield);
    // The attack drops.
    ai.decision_word |= kDecisionDropAttack;
    // Recorded even when no slot was found, so a repeated request returns early as long as
    // something is in the main hand.
    ai_target_value = weapon_class;
    ai.combat_state = 0;
    refresh_wielded_items();
}

}  // namespace zyn::mission
