// What troops' inventories gain and lose by chance: merchants' stock drawn
// by abundance, the loot taken from a beaten troop, and random items thrown
// out to make room.

#include <algorithm>
#include <cmath>
#include <vector>

#include "campaign/game.h"
#include "core/random/random_draws.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr uint64_t kMerchandiseTest = script::kItemFlagMerchandise | script::kItemFlagNoMerchants;
constexpr float kPercent = 0.01f;
constexpr int32_t kMaxRemovalDraws = 200;
// The merchandise types that get a random modifier.
constexpr int32_t kMerchandiseHorseType = 1;
constexpr int32_t kMerchandiseShieldType = 7;
constexpr int32_t kMerchandiseModifiedGoodsType = 19;
// Loot: the slots of the beaten troop looked at (its equipment and its
// first inventory slots), the draws among them, and what a draw's chance is
// made of.
constexpr int32_t kLootSlots = 50;
constexpr int32_t kLootDraws = 10;
constexpr float kLootPriceExponent = 0.8f;
constexpr float kLootPriceBase = 20.0f;
constexpr float kLootModifierQuality = 0.1f;

// Slot number s of a troop: the equipment first, then the inventory.
const script::ItemSlot& numbered_slot(const script::Troop& troop, int32_t s)
{
    if (s < script::kEquipmentSlotCount)
        return troop.equipment[static_cast<size_t>(s)];
    return troop.inventory[static_cast<size_t>(s - script::kEquipmentSlotCount)];
}

// The next empty inventory slot at or after `from` within the capacity; the capacity when none.
int32_t next_empty_slot(const script::Troop& troop, int32_t from, int32_t capacity)
{
    while (from < capacity && !troop.inventory[static_cast<size_t>(from)].is_empty())
        ++from;
    return from;
}

}  // namespace

void Game::add_merchandise(int32_t troop_id, int32_t item_type, int32_t count, int32_t faction)
{
    script::Troop* troop = find_troop(troop_id);
    if (troop == nullptr || count <= 0)
        return;
    std::vector<int32_t> kinds;
    std::vector<float> cumulative;
    float total = 0.0f;
    for (int32_t k = 0; k < script::item_kind_count(); ++k) {
        const script::ItemKind& kind = *script::find_item_kind(k);
        if (kind.get_type() != item_type || (kind.flags & kMerchandiseTest) != script::kItemFlagMerchandise ||
            (faction >= 0 && !kind.has_faction(faction)))
            continue;
        total += static_cast<float>(kind.abundance) * kind.abundance_multiplier * kPercent;
        kinds.push_back(k);
        cumulative.push_back(total);
    }
    if (kinds.empty() || !(total > 0.0f))
        return;
    for (int32_t n = 0; n < count; ++n) {
        const float r = core::random_unit_float() * total;
        // A kind of weight 0 spans nothing, so it is never the one drawn.
        const auto drawn = std::upper_bound(cumulative.begin(), cumulative.end(), r);
        if (drawn == cumulative.end())
            continue;
        const int32_t free = troop->find_free_inventory_slot();
        if (free < 0)
            break;
        script::ItemSlot& slot = troop->inventory[static_cast<size_t>(free)];
        slot = script::ItemSlot(kinds[static_cast<size_t>(drawn - cumulative.begin())]);
        // Only horses, shields and goods of type 19 come in better or worse
        // make; ammunition comes full.
        const int32_t type = slot.find_kind()->get_type();
        if (type == kMerchandiseHorseType || type == kMerchandiseShieldType || type == kMerchandiseModifiedGoodsType)
            slot.choose_random_modifier(merchandise_quality);
        if (slot.has_ammo_count())
            slot.set_amount_byte(0);
    }
    troop->sort_inventory();
}

int32_t Game::loot_troop_items(int32_t receiver, int32_t source, int32_t probability)
{
    script::Troop* to = find_troop(receiver);
    const script::Troop* from = find_troop(source);
    if (to == nullptr || from == nullptr || probability <= 0)
        return 0;
    const int32_t capacity = to->get_inventory_capacity();
    int32_t free = next_empty_slot(*to, 0, capacity);
    int32_t taken = 0;
    // Each item goes into an empty slot; what the receiver holds stays, and
    // once no slot is empty the rest is left behind.
    auto take = [&](const script::ItemSlot& item, bool new_modifier) {
        script::ItemSlot& slot = to->inventory[static_cast<size_t>(free)];
        slot = item;
        if (new_modifier)
            slot.choose_random_modifier(kLootModifierQuality);
        ++taken;
        free = next_empty_slot(*to, free + 1, capacity);
    };
    for (int32_t s = 0; s < kLootSlots && free < capacity; ++s) {
        const script::ItemSlot& item = numbered_slot(*from, s);
        const script::ItemKind* kind = item.find_kind();
        if (kind != nullptr && kind->has_flag(script::kItemFlagAlwaysLooted))
            take(item, false);
    }
    for (int32_t d = 0; d < kLootDraws && free < capacity; ++d) {
        const script::ItemSlot& item = numbered_slot(*from, core::random_int(kLootSlots));
        const script::ItemKind* kind = item.find_kind();
        if (kind == nullptr || kind->has_flag(script::kItemFlagNoMerchants | script::kItemFlagAlwaysLooted))
            continue;
        const float price = static_cast<float>(kind->price);
        const float chance = std::min(1.0f, kLootPriceBase / (std::pow(price, kLootPriceExponent) + kLootPriceBase)) *
                             static_cast<float>(probability) * kPercent;
        if (chance > core::random_unit_float())
            take(item, true);
    }
    return taken;
}

void Game::remove_random_inventory_items(int32_t troop_id, int32_t wanted)
{
    script::Troop* troop = find_troop(troop_id);
    if (troop == nullptr)
        return;
    const int32_t capacity = troop->get_inventory_capacity();
    int32_t empty = 0;
    for (int32_t i = 0; i < capacity; ++i)
        empty += troop->inventory[static_cast<size_t>(i)].is_empty() ? 1 : 0;
    for (int32_t draw = 0; draw < kMaxRemovalDraws && empty < wanted && capacity > 0; ++draw) {
        const int32_t i = capacity >= 2 ? core::random_int(capacity) : 0;
        script::ItemSlot& slot = troop->inventory[static_cast<size_t>(i)];
        const script::ItemKind* kind = slot.find_kind();
        if (slot.is_empty() || (kind != nullptr && kind->has_flag(script::kItemFlagNoMerchants)))
            continue;
        slot = script::ItemSlot();
        ++empty;
    }
    troop->sort_inventory();
}

}  // namespace zyn::campaign
