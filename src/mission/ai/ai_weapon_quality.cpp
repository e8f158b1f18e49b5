// What a weapon is worth to the AI at a distance: damage times speed for
// melee and missile weapons, polearms against riders, long weapons from
// the saddle, a two-hander put aside far from the enemy while a shield is
// at hand. Which slots count for a class follows the division's orders.

#include <algorithm>

#include "config/campaign_settings.h"
#include "mission/agent/agent.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_weapon_rules.h"
#include "mission/mission.h"
#include "mission/teams/division.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

// Rates weapon slots in two stages: first whether a slot may serve a class at all, then how much
// it is worth. slot_use_for_class applies the division's orders and the class rules to the normal
// and alternate modes, and both has_usable_weapon and best_weapon_quality go through it.
// weapon_quality turns one slot and mode into a number that means something only in comparison
// with others. The missile range is worked out separately from speed, mount, weapon type and
// accuracy. Nothing here changes the agent.
constexpr int32_t kDamageAmountMask = 0xFF;
constexpr int32_t kDamageCut = 0;
constexpr int32_t kDamageBlunt = 2;
constexpr float kNotCutFactor = 1.3f;
constexpr float kLengthShift = 80.0f;
constexpr float kLengthFactor = 0.005f;
constexpr float kMountedLengthBase = 0.5f;
constexpr float kMountedLengthFactor = 0.75f;
constexpr float kTwoHanderReachOnFoot = 20.0f;
constexpr float kTwoHanderReach = 40.0f;
constexpr float kTwoHanderWithShield = 0.3f;
constexpr float kPolearmAgainstRider = 3.0f;
constexpr float kPolearmOnFoot = 0.5f;
constexpr float kCentimetresPerMetre = 100.0f;
constexpr float kBowRange = 0.9f;
constexpr float kThrownRange = 0.65f;
constexpr float kFirearmRange = 0.55f;
constexpr float kMountedRange = 0.9f;
constexpr float kAccuracyWithoutItem = 100.0f;
constexpr float kAccuracyWhenZero = 99.0f;
constexpr float kAccuracyScale = 10000.0f;

bool on_live_mount(const Agent& agent) { return agent.has_mount() && agent.get_mount().is_alive(); }

// A damage's amount (the modifier's included) as the AI counts it, by
// the kind's damage type: nothing when only blunt blows are allowed and it
// is not blunt; 1.3 times as much unless it cuts.
float counted_damage(const script::ItemSlot& item, const script::ItemKind& kind, bool thrust, bool blunt_only)
{
    const int32_t amount = item.get_damage(thrust);
    const int32_t type = kind.get_damage_type(thrust);
    // Amounts of 0 or 1 pass whatever their type, the same limit is_blunt_only_item uses.
    if (blunt_only && type != kDamageBlunt && amount > 1)
        return 0.0f;
    // 30 points of cutting damage count as 30, 30 points of blunt damage as 39.
    return static_cast<float>(amount) * (type != kDamageCut ? kNotCutFactor : 1.0f);
}

}  // namespace

// A damage field holds the amount in its low eight bits and the type in the two bits above. 0x21E
// is type 2 with amount 30 and passes; 0x01E is type 0 with the same amount and fails. Swing and
// thrust must both pass, and item modifiers play no part.
bool is_blunt_only_item(const script::ItemKind& kind)
{
    const auto fails = [](int32_t field) {
        return ((field >> 8) & 3) != kDamageBlunt && (field & kDamageAmountMask) > 1;
    };
    return !fails(kind.swing_damage) && !fails(kind.thrust_damage);
}

bool is_missile_weapon_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypeThrown ||
           type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

bool passes_weapon_orders(const Agent& agent, const script::ItemKind& kind)
{
    const Division& division = agent.get_division_record();
    if (division.weapon_order == kWeaponOrderBlunt && !is_blunt_only_item(kind))
        return false;
    // Holding fire removes missile weapons only while the advanced formation setting is off; with
    // it on, the fire order has no effect here.
    if (!config::settings::battle_ai.bUseAdvancedFormation && division.fire_order == kFireOrderHold &&
        is_missile_weapon_type(kind.get_type()))
        return false;
    return true;
}

// Both modes start as false, so an empty slot, a kind barred by orders or an unknown class gives a
// slot that cannot be used.
SlotUse slot_use_for_class(const Agent& agent, int32_t slot, int32_t weapon_class)
{
    SlotUse use;
    const script::ItemSlot& item = agent.items[static_cast<size_t>(slot)];
    const script::ItemKind* kind = item.find_kind();
    if (kind == nullptr || !passes_weapon_orders(agent, *kind))
        return use;
    const int32_t type = kind->get_type();
    const bool melee_usable = (kind->flags & kItemFlagMeleeUsable) != 0;
    switch (weapon_class) {
    case kAiWeaponMelee:
        // Relies on the item type values from one-handed to polearm being consecutive, so a new
        // type placed between them would count as melee.
        use.normal = type >= script::kItemTypeOneHanded && type <= script::kItemTypePolearm && melee_usable;
        // The flags are read from the held kind, not from the alternate one. A thrown weapon also
        // needs ammunition left, as there is nothing to hold once it is spent.
        use.alternate = (kind->flags & script::kItemFlagNextIsAlternate) != 0 && melee_usable &&
                        (type != script::kItemTypeThrown || agent.get_ammo_left(slot) > 0);
        break;
    case kAiWeaponMissile:
        // An empty missile weapon is no candidate. A crossbow with the not-mounted capability is
        // refused as soon as the agent has a mount.
        use.normal = is_missile_weapon_type(type) && agent.get_ammo_left(slot) > 0 &&
                     !(type == script::kItemTypeCrossbow && (kind->capabilities & kCapabilityNotMounted) != 0 &&
                       agent.has_mount());
        break;
    case kAiWeaponPolearm:
        // A polearm that is melee-usable also qualifies for the melee class, so one weapon can
        // feed both scores in choose_ai_weapon.
        use.normal = type == script::kItemTypePolearm;
        break;
    default:
        break;
    }
    return use;
}

// Shares its slot test with best_weapon_quality, so true here means that method will find a
// candidate for the same class.
bool Agent::has_usable_weapon(int32_t weapon_class) const
{
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const SlotUse use = slot_use_for_class(*this, slot, weapon_class);
        if (use.normal || use.alternate)
            return true;
    }
    return false;
}

float Agent::weapon_quality(float distance, int32_t slot, bool target_mounted, bool blunt_only, bool alternate) const
{
    const script::ItemSlot& held = items[static_cast<size_t>(slot)];
    // The alternate mode is the kind directly after the held one in the item table, read with the
    // held item's own word.
    const script::ItemSlot item(alternate ? held.kind + 1 : held.kind, held.word);
    const script::ItemKind* kind = item.find_kind();
    if (kind == nullptr)
        return 1.0f;
    // The better of swing and thrust counts. Under a blunt order a barred blow gives 0, which
    // makes the whole product 0.
    const float o = std::max(counted_damage(item, *kind, false, blunt_only),
                             counted_damage(item, *kind, true, blunt_only));
    const int32_t type = kind->get_type();
    const auto speed = static_cast<float>(item.get_speed_rating());
    // Missiles leave before the length, mount and shield factors. Speed 90 with 40 non-cutting
    // damage gives 90 * 52 = 4680.
    if (is_missile_weapon_type(type))
        return speed * o;
    if (type < script::kItemTypeOneHanded || type > script::kItemTypePolearm)
        return 1.0f;
    float q = speed * o;
    const auto length = static_cast<float>(kind->weapon_length);
    // Length 120 is neutral: (120 + 80) * 0.005 = 1, while length 100 gives 0.9.
    if (config::settings::battle_ai.bConsiderWeaponLengthForWeaponQuality)
        q = (length + kLengthShift) * kLengthFactor * q;
    const bool mounted = on_live_mount(*this);
    // Applied once, whichever side rides. Length 100 gives (1 + 0.5) * 0.75 = 1.125, length 50
    // only 0.75.
    if (target_mounted || mounted)
        q *= (length / kCentimetresPerMetre + kMountedLengthBase) * kMountedLengthFactor;
    // With both on foot the cut to 0.3 starts beyond 20; if either rides, beyond 40. At distance
    // 30 it therefore applies only between agents on foot.
    const float far = (!mounted && !target_mounted) ? kTwoHanderReachOnFoot : kTwoHanderReach;
    if ((kind->flags & script::kItemFlagTwoHandedOnly) != 0 && distance > far && has_intact_shield())
        q *= kTwoHanderWithShield;
    // Against a rider the worth triples. Against a target on foot it halves, unless the agent has
    // a mount, in which case it is unchanged.
    if (type == script::kItemTypePolearm) {
        if (target_mounted)
            q *= kPolearmAgainstRider;
        else if (!has_mount())
            q *= kPolearmOnFoot;
    }
    return q;
}

float Agent::best_weapon_quality(float distance, int32_t weapon_class, bool target_mounted, bool blunt_only,
                                 bool& already_wielded) const
{
    already_wielded = false;
    float best = 0.0f;
    int32_t best_slot = -1;
    bool best_alternate = false;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const SlotUse use = slot_use_for_class(*this, slot, weapon_class);
        for (const bool mode : {false, true}) {
            if (!(mode ? use.alternate : use.normal))
                continue;
            const float q = weapon_quality(distance, slot, target_mounted, blunt_only, mode);
            // The first candidate is taken even at quality 0, so already_wielded can still be
            // worked out. A return of 0 may thus mean no candidate or a worthless one.
            if (best_slot == -1 || q > best) {
                best = q;
                best_slot = slot;
                best_alternate = mode;
            }
        }
    }
    // Slot and mode must both match: the right weapon held in the other mode does not count as
    // wielded.
    if (best_slot != -1)
        already_wielded = wielded[0] == best_slot &&
                          (alternate_mode[static_cast<size_t>(best_slot)] != 0) == best_alternate;
    return best;
}

// A slot of -1 means the weapon in the main hand. The base is twice the missile speed: speed 50, a
// bow with accuracy 80 and no mount give 100 * 0.9 * 0.64 = 57.6.
float Agent::get_missile_range(int32_t slot) const
{
    float range = 2.0f * get_missile_speed();
    if (on_live_mount(*this))
        range *= kMountedRange;
    const int32_t w = slot == -1 ? wielded[0] : slot;
    // An empty hand or an index out of range gives a null item, which ends below with the accuracy
    // factor at 1 and no type factor.
    const script::ItemSlot* item = w >= 0 && w < kAgentItemSlotCount ? &items[static_cast<size_t>(w)] : nullptr;
    const script::ItemKind* kind = item != nullptr ? item->find_kind() : nullptr;
    if (kind == nullptr)
        return range * std::min(1.0f, kAccuracyWithoutItem * kAccuracyWithoutItem / kAccuracyScale);
    switch (kind->get_type()) {
    case script::kItemTypeBow:
        range *= kBowRange;
        break;
    case script::kItemTypeThrown:
        range *= kThrownRange;
        break;
    case script::kItemTypePistol:
    case script::kItemTypeMusket:
        range *= kFirearmRange;
        break;
    default:
        break;
    }
    // Zero is read as 99, giving a factor of 0.9801 instead of no range at all. Accuracy above 100
    // is capped at 1 and adds no range.
    float accuracy = static_cast<float>(item->get_accuracy());
    if (accuracy == 0.0f)
        accuracy = kAccuracyWhenZero;
    return range * std::min(1.0f, accuracy * accuracy / kAccuracyScale);
}

}  // namespace zyn::mission
