// The automatic choice of a troop's equipment from its inventory. Regular
// troops pick by a seeded hash, so one seed always dresses a troop the same
// way; heroes take the most expensive item that fits each step. Weapon slots
// are filled in a fixed order of preference: a ranged weapon first, its
// ammunition, a shield where the weapons allow one, a polearm, a melee
// weapon, then spares.

#include "config/battle_settings.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::script {

namespace {

constexpr int32_t kAnyType = -1;
// This and the next mask are tested against an item's flags, unlike the guarantee bits below,
// which belong to the troop.
constexpr uint32_t kNeedFlag29 = 0x20000000u;
constexpr uint32_t kAvoidFlag31 = 0x80000000u;
constexpr int32_t kTroopEquipmentRandomSteps = 15817;

// Troop flag bits that guarantee an item for a slot when one qualifies.
constexpr uint64_t kGuaranteeFoot = 0x100000;
constexpr uint64_t kGuaranteeBody = 0x200000;
constexpr uint64_t kGuaranteeHead = 0x400000;
constexpr uint64_t kGuaranteeHands = 0x800000;
constexpr uint64_t kGuaranteeHorse = 0x1000000;
constexpr uint64_t kGuaranteeShield = 0x2000000;
constexpr uint64_t kGuaranteeRanged = 0x4000000;
constexpr uint64_t kGuaranteePolearm = 0x8000000;

// kAnyType is a wildcard in type1 alone. Callers that want fewer than three types repeat one of
// them.
bool matches_type(int32_t type, int32_t type1, int32_t type2, int32_t type3)
{
    return type1 == kAnyType || type == type1 || type == type2 || type == type3;
}

// What the weapon slots hold so far.
struct WeaponState {
    bool bow = false;
    bool crossbow = false;
    bool thrown = false;
    bool firearm = false;
    bool arrows = false;
    bool bolts = false;
    bool bullets = false;
    bool shield = false;
    bool polearm = false;
    bool melee = false;
    // Once set it stays set, so a later slot may take a shield even if the weapon that allowed it
    // sits in an earlier one.
    bool shield_allowed = false;
};

// Fills the four weapon slots of one troop. The state carries over from slot to slot, so one
// object must serve all four, in ascending order: what a slot receives depends on what the earlier
// ones hold.
class WeaponChooser {
public:
    WeaponChooser(Troop& troop, uint32_t seed, uint32_t forbidden)
        : m_troop(troop), m_seed(seed), m_forbidden(forbidden)
    {
    }

    // An example: a regular troop carries a bow, arrows, a one-handed sword that allows a shield,
    // and a shield. Slot 0 takes the bow and slot 1 the arrows. Slot 2 finds no polearm and takes
    // the sword, which opens the way for the shield. Slot 3 then tries the shield, whose guarantee
    // bit decides whether it is certain.
    void fill(int32_t slot)
    {
        m_slot = slot;
        if (slot == 0 && take_ranged_weapon())
            return take_hero_fallback();
        bool taken = take_ammunition_or_shield();
        if (!taken && !m_state.polearm)
            taken = take_polearm(guaranteed_by(kGuaranteePolearm));
        // The first melee weapon is guaranteed. If there is none, a polearm that the draw above
        // passed over is now taken for certain, so a troop that carries either gets one.
        if (!taken && !m_state.melee) {
            if (!take_melee(true) && !m_state.polearm)
                take_polearm(true);
        } else if (!taken) {
            take_spare();
        }
        take_hero_fallback();
    }

private:
    bool guaranteed_by(uint64_t flag) const { return (m_troop.flags & flag) != 0; }

    const ItemKind* equipped_kind() const { return m_troop.equipment[static_cast<size_t>(m_slot)].find_kind(); }

    bool take(int32_t type1, int32_t type2, int32_t type3, bool guaranteed)
    {
        // Passes 0 for the required flags, so the demand for flag 29 applies to armour but not to
        // weapons. The forbidden flags still count.
        return m_troop.take_into_slot(m_seed, m_slot, 0, m_forbidden, type1, type2, type3, guaranteed);
    }

    // A taken weapon without the no-shield bit leaves room for a shield.
    void allow_shield_unless_two_handed()
    {
        const ItemKind* item = equipped_kind();
        if (item != nullptr && !item->has_flag(kItemFlagTwoHandedOnly))
            m_state.shield_allowed = true;
    }

    bool take_ranged_weapon()
    {
        const bool guaranteed = guaranteed_by(kGuaranteeRanged);
        // Firearms come before the other ranged weapons; the second search runs only when this one
        // yields nothing.
        if (take(kItemTypePistol, kItemTypeMusket, kItemTypeMusket, guaranteed)) {
            m_state.firearm = true;
            return true;
        }
        if (!take(kItemTypeBow, kItemTypeCrossbow, kItemTypeThrown, guaranteed))
            return false;
        // The kind can't be null here: the item qualified through find_kind and was then copied
        // into this slot.
        switch (equipped_kind()->get_type()) {
        case kItemTypeBow:
            m_state.bow = true;
            break;
        case kItemTypeCrossbow:
            m_state.crossbow = true;
            break;
        default:
            m_state.thrown = true;
            m_state.shield_allowed = true;
            break;
        }
        return true;
    }

    // Serves one need per call, in this order. A failed take stores false, so the same need is
    // tried again for the next slot.
    bool take_ammunition_or_shield()
    {
        if (m_state.bow && !m_state.arrows)
            return m_state.arrows = take(kItemTypeArrows, kItemTypeArrows, kItemTypeArrows, true);
        if (m_state.crossbow && !m_state.bolts)
            return m_state.bolts = take(kItemTypeBolts, kItemTypeBolts, kItemTypeBolts, true);
        if (m_state.firearm && !m_state.bullets)
            return m_state.bullets = take(kItemTypeBullets, kItemTypeBullets, kItemTypeBullets, true);
        if (m_state.shield_allowed && !m_state.shield)
            return m_state.shield = take(kItemTypeShield, kItemTypeShield, kItemTypeShield,
                                         guaranteed_by(kGuaranteeShield));
        return false;
    }

    bool take_polearm(bool guaranteed)
    {
        if (!take(kItemTypePolearm, kItemTypePolearm, kItemTypePolearm, guaranteed))
            return false;
        m_state.polearm = true;
        allow_shield_unless_two_handed();
        return true;
    }

    bool take_melee(bool guaranteed)
    {
        if (!take(kItemTypeOneHanded, kItemTypeTwoHanded, kItemTypeTwoHanded, guaranteed))
            return false;
        m_state.melee = true;
        allow_shield_unless_two_handed();
        return true;
    }

    // Reached once both a melee weapon is held and nothing else was due. No take here is
    // guaranteed, so the slot may stay empty. The last choice is a second pack of ammunition for
    // the ranged weapon in use.
    void take_spare()
    {
        if (take(kItemTypeThrown, kItemTypeThrown, kItemTypeThrown, false)) {
            m_state.shield_allowed = true;
            return;
        }
        if (take_melee(false))
            return;
        if (m_state.bow)
            take(kItemTypeArrows, kItemTypeArrows, kItemTypeArrows, false);
        else if (m_state.crossbow)
            take(kItemTypeBolts, kItemTypeBolts, kItemTypeBolts, false);
        else if (m_state.firearm)
            take(kItemTypeBullets, kItemTypeBullets, kItemTypeBullets, false);
    }

    // A hero never leaves a weapon slot empty while it carries something to fill it.
    void take_hero_fallback()
    {
        // Matters where the searches before it weren't guaranteed and left the slot empty.
        if (!m_troop.is_hero() || !m_troop.equipment[static_cast<size_t>(m_slot)].is_empty())
            return;
        if (take(kItemTypeThrown, kItemTypeThrown, kItemTypeThrown, true)) {
            m_state.shield_allowed = true;
            return;
        }
        if (!take(kItemTypeOneHanded, kItemTypeTwoHanded, kItemTypePolearm, true))
            return;
        // The type decides which flag to set, so that later slots don't look for a first weapon of
        // a kind already held.
        if (equipped_kind()->get_type() == kItemTypePolearm)
            m_state.polearm = true;
        else
            m_state.melee = true;
        allow_shield_unless_two_handed();
    }

    Troop& m_troop;
    uint32_t m_seed;
    uint32_t m_forbidden;
    int32_t m_slot = 0;
    WeaponState m_state;
};

}  // namespace

// Returns an inventory index, or -1 for no item. A first pass counts the qualifying items, because
// the odds depend on that count; a second picks one. The random setting chooses between an even
// draw and a choice weighted by price.
int32_t Troop::choose_inventory_item(uint32_t seed, int32_t equipment_slot, uint32_t required, uint32_t forbidden,
                                     int32_t type1, int32_t type2, int32_t type3, bool guaranteed) const
{
    // An item must have all the required flags and none of the forbidden ones, in the low 32 bits.
    // can_equip adds the slot's type rule and, for heroes, the difficulty.
    auto qualifies = [&](const ItemSlot& slot) {
        const ItemKind* item = slot.find_kind();
        if (item == nullptr || !can_equip(slot, equipment_slot))
            return false;
        const uint32_t low_flags = static_cast<uint32_t>(item->flags);
        return (low_flags & required) == required && (low_flags & forbidden) == 0 &&
               matches_type(item->get_type(), type1, type2, type3);
    };
    int32_t count = 0;
    for (const ItemSlot& slot : inventory)
        count += qualifies(slot) ? 1 : 0;
    if (count == 0)
        return -1;

    // This branch ignores prices and draws for heroes as well as regular troops.
    if (config::settings::battle.bRandomTroopEquipping) {
        const uint32_t hashed = seed * 621292867u + 705059563u;
        // Without a guarantee there is one extra outcome, which means no item. With three
        // candidates and seed 0, 705059563 % 4 is 3, past the last candidate, so the result is -1;
        // with a guarantee, % 3 gives 1, the second candidate.
        const uint32_t pick = hashed % static_cast<uint32_t>(guaranteed ? count : count + 1);
        uint32_t seen = 0;
        for (int32_t i = 0; i < kInventorySlotCount; ++i) {
            // The && advances seen on qualifying items alone, so pick counts candidates and not
            // slots.
            if (qualifies(inventory[static_cast<size_t>(i)]) && seen++ == pick)
                return i;
        }
        return -1;
    }

    // The chance that a regular troop accepts one candidate. A single guaranteed item gives 1.7
    // and passes for certain; a single item without a guarantee gives 1.7 / 4 = 0.425.
    const double chance = 1.7 / static_cast<double>(guaranteed ? count : count + 3);
    int32_t best = -1;
    int32_t best_price = 0;
    int32_t cheapest = -1;
    int32_t cheapest_price = 0;
    for (int32_t i = 0; i < kInventorySlotCount; ++i) {
        const ItemSlot& slot = inventory[static_cast<size_t>(i)];
        if (!qualifies(slot))
            continue;
        const int32_t price = slot.find_kind()->price;
        // Depends on the seed and the item kind, not on the slot, so two items of one kind get the
        // same draw. Seed 0 and kind 1 give 10.
        const uint32_t hashed = seed * 157u + static_cast<uint32_t>(slot.kind) * 3u + 7u;
        // A later candidate must cost more than the best so far. Heroes skip the draw below and so
        // end with the most expensive item, the first one on a tie.
        bool accepted = best < 0 || price > best_price;
        if (!is_hero()) {
            // Unsigned arithmetic wraps by definition, which keeps the draw repeatable. A hash of
            // 10 gives 799000840, whose remainder 5085 is 0.32 of the steps: accepted at a chance
            // of 0.425, refused at 0.3.
            const uint32_t draw = hashed * 31313759u + 485863250u;
            accepted = accepted &&
                       chance > static_cast<double>(draw % kTroopEquipmentRandomSteps) / kTroopEquipmentRandomSteps;
        }
        if (accepted) {
            best = i;
            best_price = price;
        }
        // Kept for the case that the draws refuse every candidate. Without a guarantee it stays
        // -1, and so does the result.
        if (guaranteed && (cheapest < 0 || price < cheapest_price)) {
            cheapest = i;
            cheapest_price = price;
        }
    }
    return best >= 0 ? best : cheapest;
}

bool Troop::take_into_slot(uint32_t seed, int32_t equipment_slot, uint32_t required, uint32_t forbidden, int32_t type1,
                           int32_t type2, int32_t type3, bool guaranteed)
{
    if (equipment_slot < 0 || equipment_slot >= kEquipmentSlotCount)
        return false;
    const int32_t chosen = choose_inventory_item(seed, equipment_slot, required, forbidden, type1, type2, type3,
                                                 guaranteed);
    if (chosen < 0)
        return false;
    ItemSlot& target = equipment[static_cast<size_t>(equipment_slot)];
    ItemSlot& source = inventory[static_cast<size_t>(chosen)];
    // Copied first, because the source slot is overwritten below before the item reaches its
    // target.
    const ItemSlot item = source;
    // A full inventory takes the replaced item back in the chosen item's
    // place, so nothing equipped is lost.
    if (!target.is_empty() && !add_to_inventory(target))
        source = target;
    else
        source.kind = -1;
    target = item;
    return true;
}

// Rebuilds the whole equipment: armour and horse first, then the weapons. The two conditions
// affect heroes only.
void Troop::choose_equipment(uint32_t seed, bool need_flag_29, bool avoid_flag_31)
{
    if ((flags & kTroopFlagKeepsEquipment) != 0)
        return;
    // Must come first, since the searches below look through the inventory and not at what is
    // already worn.
    unequip_all();
    const uint32_t required = is_hero() && need_flag_29 ? kNeedFlag29 : 0;
    const uint32_t forbidden = is_hero() && avoid_flag_31 ? kAvoidFlag31 : 0;

    auto guaranteed = [this](uint64_t flag) { return (flags & flag) != 0; };
    // Any type will do for these five slots, because can_equip already ties each of them to a
    // single item type.
    take_into_slot(seed, kEquipmentHead, required, forbidden, kAnyType, kAnyType, kAnyType, guaranteed(kGuaranteeHead));
    take_into_slot(seed, kEquipmentBody, required, forbidden, kAnyType, kAnyType, kAnyType, guaranteed(kGuaranteeBody));
    take_into_slot(seed, kEquipmentFoot, required, forbidden, kAnyType, kAnyType, kAnyType, guaranteed(kGuaranteeFoot));
    take_into_slot(seed, kEquipmentHands, required, forbidden, kAnyType, kAnyType, kAnyType,
                   guaranteed(kGuaranteeHands));
    // The horse is exempt from the demand for flag 29 but not from the ban on flag 31.
    take_into_slot(seed, kEquipmentHorse, 0, forbidden, kAnyType, kAnyType, kAnyType, guaranteed(kGuaranteeHorse));

    WeaponChooser weapons(*this, seed, forbidden);
    for (int32_t slot = kEquipmentWeapon0; slot <= kEquipmentWeapon3; ++slot)
        weapons.fill(slot);
}

}  // namespace zyn::script
