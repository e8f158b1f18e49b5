// The ammunition settlement after a mission: what the troops used is
// restocked and the weapons unloaded; then the rounds the player troop's
// pistols and muskets still hold are paid for from its bullets. After the
// unloading none remain, so that payment changes nothing within the
// settlement; called on its own it pays what the weapons hold.
//
// The count byte of an item slot counts, for ammunition, the rounds used
// (0 is a full item) and, for a reloadable weapon, the rounds loaded.

#include <algorithm>
#include <span>

#include "campaign/game.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

bool is_firearm(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind != nullptr &&
           (kind->get_type() == script::kItemTypePistol || kind->get_type() == script::kItemTypeMusket);
}

bool is_bullets(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    return kind != nullptr && kind->get_type() == script::kItemTypeBullets;
}

std::span<script::ItemSlot> usable_inventory(script::Troop& troop)
{
    return std::span<script::ItemSlot>(troop.inventory).first(static_cast<size_t>(troop.get_inventory_capacity()));
}

// Uses up to `rounds` of the pouches' rounds, dropping every pouch that
// runs empty; the rounds used.
int32_t take_from_bullets(std::span<script::ItemSlot> slots, int32_t& rounds)
{
    int32_t moved = 0;
    for (script::ItemSlot& slot : slots) {
        if (rounds <= 0)
            break;
        if (!is_bullets(slot))
            continue;
        const int32_t max = slot.get_max_ammo();
        const int32_t used = slot.get_used_amount();
        const int32_t m = std::min(max - used, rounds);
        if (m <= 0)
            continue;
        rounds -= m;
        moved += m;
        const int32_t now_used = std::min(used + m, max);
        if (now_used >= max)
            slot = script::ItemSlot();
        else
            slot.set_amount_byte(now_used);
    }
    return moved;
}

// Unloads up to `rounds` from the weapons, each by at most what it holds.
void unload_firearms(std::span<script::ItemSlot> slots, int32_t& rounds)
{
    for (script::ItemSlot& slot : slots) {
        if (rounds <= 0)
            return;
        if (!is_firearm(slot))
            continue;
        const int32_t take = std::min(slot.get_used_amount(), rounds);
        if (take <= 0)
            continue;
        (void)slot.refill_amount(take);
        rounds -= take;
    }
}

}  // namespace

void Game::settle_ammunition_after_battle()
{
    for (int32_t i = 0; i < script::troop_count(); ++i) {
        script::Troop& troop = script::get_troop(i);
        troop.refill_items(i == player_troop);
        troop.reload_weapons();
    }
    charge_loaded_shots();
}

void Game::charge_loaded_shots()
{
    script::Troop* troop = script::find_troop(player_troop);
    if (!troop)
        return;
    const std::span<script::ItemSlot> equipment(troop->equipment);
    const std::span<script::ItemSlot> inventory = usable_inventory(*troop);
    int32_t loaded = 0;
    for (const std::span<script::ItemSlot> slots : {equipment, inventory}) {
        for (const script::ItemSlot& slot : slots)
            loaded += is_firearm(slot) ? slot.get_used_amount() : 0;
    }
    int32_t moved = take_from_bullets(inventory, loaded);
    moved += take_from_bullets(equipment, loaded);
    unload_firearms(equipment, moved);
    unload_firearms(inventory, moved);
}

}  // namespace zyn::campaign
