// The ammunition of an agent's four weapon slots: which slot a ranged
// weapon shoots from, how many rounds are left and carried, and taking,
// refilling and setting rounds. The low byte of an ammunition slot's word
// counts the rounds used, so the rounds left are the maximum minus it.

#include <algorithm>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kHighKeptByHero = 0x4;  // high item flag: rounds spent by heroes stay spent
constexpr uint32_t kHeroTroop = 0x10;

bool is_ranged_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypeThrown ||
           type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

// The slots that hold rounds, unlike is_ranged_type, which lists what shoots; thrown weapons are
// in both.
bool is_ammunition_or_thrown(int32_t type)
{
    return type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown ||
           type == script::kItemTypeBullets;
}

// Whether the slot's item is ammunition for the weapon (a thrown weapon is its own).
bool matches(const script::ItemKind& weapon, int32_t weapon_kind, const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    if (!kind)
        return false;
    switch (weapon.get_type()) {
    case script::kItemTypeBow:
        return kind->get_type() == script::kItemTypeArrows;
    case script::kItemTypeCrossbow:
        return kind->get_type() == script::kItemTypeBolts;
    case script::kItemTypePistol:
    case script::kItemTypeMusket:
        return kind->get_type() == script::kItemTypeBullets;
    case script::kItemTypeThrown:
        // Thrown weapons match by exact kind, so a stack of another kind does not feed this one.
        return slot.kind == weapon_kind;
    default:
        return false;
    }
}

// Never negative, even if more rounds are marked used than the slot can hold.
int32_t rounds_left(const script::ItemSlot& slot) { return std::max(slot.get_max_ammo() - slot.get_used_amount(), 0); }

}  // namespace

// Picks the slot to shoot from and totals the rounds of all matching weapon slots. With arrows at
// 0 of 30 and then 12 of 30, it returns the second slot, 12 left and 60 carried. A weapon_slot of
// -1 means the wielded one.
AmmoFound Agent::find_ammo(int32_t weapon_slot) const
{
    AmmoFound found;
    const int32_t w = weapon_slot == -1 ? wielded[0] : weapon_slot;
    if (w < 0 || w >= kAgentItemSlotCount)
        return found;
    const script::ItemSlot& weapon = items[static_cast<size_t>(w)];
    const script::ItemKind* kind = weapon.find_kind();
    if (!kind)
        return found;
    bool matched = false;
    if (is_ranged_type(kind->get_type())) {
        found.left = 0;
        found.carried = 0;
        for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
            const script::ItemSlot& item = items[static_cast<size_t>(slot)];
            if (!matches(*kind, weapon.kind, item))
                continue;
            // A total of 0 means that every earlier match was empty, so a later slot replaces the
            // choice only if it has rounds. If all are empty, the first match stays.
            if (!matched || found.left == 0) {
                if (!matched || rounds_left(item) > 0) {
                    found.item = item;
                    found.slot = slot;
                }
            }
            matched = true;
            found.left += rounds_left(item);
            found.carried += item.get_max_ammo();
        }
    }
    // With nothing matching, the caller still gets an item, the kind's default ammunition, but no
    // slot is set and no rounds are counted.
    if (!matched) {
        found.item = script::ItemSlot{kind->find_default_ammo(), 0};
        found.item.init_amount();
    }
    return found;
}

int32_t Agent::get_ammo_left(int32_t weapon_slot) const { return find_ammo(weapon_slot).left; }

// Counts ammunition of every type, whether or not a weapon carried can shoot it.
int32_t Agent::count_ammo() const
{
    int32_t total = 0;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = item.find_kind();
        if (kind && is_ammunition_or_thrown(kind->get_type()))
            total += rounds_left(item);
    }
    return total;
}

// Brings the rounds of one kind to n in total, changing the slots in order. With 10 and 5 left of
// 30 each and n = 50, the first slot fills to 30 and the second goes to 20. If n exceeds what the
// slots hold, they all end full.
void Agent::set_ammo_amount(int32_t item_kind, int32_t n)
{
    int32_t left = 0;
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        if (items[static_cast<size_t>(slot)].kind == item_kind)
            left += rounds_left(items[static_cast<size_t>(slot)]);
    }
    for (int32_t slot = 0; slot < kWeaponSlotCount && left != n; ++slot) {
        script::ItemSlot& item = items[static_cast<size_t>(slot)];
        if (item.kind != item_kind || !item.find_kind())
            continue;
        const int32_t before = rounds_left(item);
        const int32_t used = std::clamp(item.get_used_amount() - (n - left), 0, item.get_max_ammo());
        item.set_amount_byte(used);
        // The change is measured again, because the clamp may have let this slot take only part of
        // the difference; the next slot gets the rest.
        left += rounds_left(item) - before;
    }
}

void Agent::refill_ammo()
{
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        script::ItemSlot& item = items[static_cast<size_t>(slot)];
        const script::ItemKind* kind = item.kind > 0 ? item.find_kind() : nullptr;
        if (kind && is_ammunition_or_thrown(kind->get_type()) && (item_flags_high(kind) & kHighKeptByHero) == 0)
            item.set_amount_byte(0);
    }
}

// Takes up to n rounds for the wielded ranged weapon and returns how many were found, which may be
// fewer.
int32_t Agent::consume_ammo(int32_t n)
{
    const int32_t w = wielded[0];
    if (w < 0 || w >= kWeaponSlotCount)
        return 0;
    // A copy, because the loop may empty the wielded slot itself while the weapon's kind is still
    // needed for matching.
    const script::ItemSlot weapon = items[static_cast<size_t>(w)];
    const script::ItemKind* kind = weapon.find_kind();
    if (!kind || !is_ranged_type(kind->get_type()))
        return 0;
    Mission& m = *mission();
    // Only for a hero of the player's own party in single player, and only when the weapon's kind
    // carries the flag, are spent rounds also written to the lasting equipment.
    const bool hero_keeps = core::game_context().is_single_player() && party >= 0 && party == m.campaign.main_party &&
                            troop >= 0 && (get_troop().flags & kHeroTroop) != 0 &&
                            (item_flags_high(kind) & kHighKeptByHero) != 0;
    int32_t taken = 0;
    for (int32_t slot = 0; slot < kWeaponSlotCount && taken < n; ++slot) {
        script::ItemSlot& item = items[static_cast<size_t>(slot)];
        if (!matches(*kind, weapon.kind, item))
            continue;
        // One round at a time, so that the lasting record gets the same number of steps as the
        // slot.
        while (taken < n && rounds_left(item) > 0) {
            if (hero_keeps) {
                script::ItemSlot spent = items[static_cast<size_t>(w)];
                (void)spent.add_amount(1);
                if (troop == m.campaign.player_troop) {
                    // The player's record is matched by the item as it was before this round, so
                    // this must run before the slot is changed; an item with nothing left is
                    // replaced by an empty one.
                    m.update_player_item(items[static_cast<size_t>(w)],
                                         rounds_left(spent) > 0 ? spent : script::ItemSlot{});
                } else if (w < script::kEquipmentSlotCount) {
                    script::ItemSlot& own = get_troop().equipment[static_cast<size_t>(w)];
                    // The troop's slot may hold another item than the agent's by now; that one
                    // must not lose a round.
                    if (own.kind == weapon.kind) {
                        (void)own.add_amount(1);
                        if (rounds_left(own) <= 0)
                            own = script::ItemSlot{};
                    }
                }
            }
            (void)item.add_amount(1);
            ++taken;
            // A used-up item disappears and the hand is emptied, after which the outer loop may go
            // on with other slots.
            if (hero_keeps && rounds_left(item) <= 0) {
                item = script::ItemSlot{};
                set_wielded_slot(0, -1);
                refresh_wielded_items();
            }
        }
    }
    equipment_weight = get_equipment_weight();
    // A second stack of the same kind keeps the weapon in hand, since find_ammo totals all
    // matching slots. A hand already emptied in the loop is skipped.
    if (kind->get_type() == script::kItemTypeThrown && wielded[0] >= 0 && find_ammo(-1).left <= 0) {
        set_wielded_slot(0, -1);
        refresh_wielded_items();
        if (ranged.actions.release >= 0)
            (void)set_action(kUpperChannel, ranged.actions.release);
    }
    return taken;
}

}  // namespace zyn::mission
