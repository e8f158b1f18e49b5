/*
 * Works out what an item costs between the player and a merchant. The kind's price is first scaled
 * by the amount left and the modifier; that worth is then returned raw, scaled by a script's
 * percentage, or widened by a margin from trade skill and faction relation. The price_multiplier
 * stored on each item kind is shared by all callers: the last two functions write it, and pricing
 * reads it only on the margin path and on request.
 */
#include "campaign/economy/trade_prices.h"

#include <algorithm>
#include <optional>

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kTradeSkill = 0;  // the party skill that lowers the margin
constexpr float kMarginPerSkillLevel = 0.06f;
constexpr float kBaseMargin = 1.25f;
constexpr float kSellingMargin = 1.9f;
constexpr float kFlatMargin = 0.25f;
constexpr float kFlatMarginPerSkillLevel = 0.01f;
constexpr int64_t kHookFactorPreset = 100;  // percent

// The trader's margin before the relation: lower with trade skill, higher
// when selling.
float trade_margin(const script::ItemKind& item, bool selling)
{
    Game* campaign = game();
    const Party* party = campaign ? campaign->get_main_party() : nullptr;
    const float skill = party ? static_cast<float>(party->get_skill_level(kTradeSkill)) : 0.0f;
    // Goods trade on a margin of their own, the same both ways.
    if (item.get_type() == script::kItemTypeGoods)
        return kFlatMargin - kFlatMarginPerSkillLevel * skill;
    // At skill 5 the margin is (1 - 0.3) * 1.25 = 0.875, and 1.6625 when selling. Goods at that
    // skill have 0.25 - 0.05 = 0.2.
    const float margin = (1.0f - kMarginPerSkillLevel * skill) * kBaseMargin;
    return selling ? margin * kSellingMargin : margin;
}

// The merchant's faction's relation to the player's, as the margin weighs it.
float relation_weight(int32_t merchant)
{
    Game* campaign = game();
    const script::Troop* troop = script::find_troop(merchant);
    const Faction* faction = campaign && troop ? campaign->find_faction(troop->faction) : nullptr;
    // A missing campaign, troop or faction counts as a neutral relation of 0.
    const float w = faction ? faction->relations[kPlayerFaction] : 0.0f;
    // Dislike weighs six times as much as favour: -0.5 gives -1.5, while 0.5 gives 0.25. The fixed
    // ends equal the slopes at -1 and 1, so there is no jump.
    if (w < -1.0f)
        return -3.0f;
    if (w > 1.0f)
        return 0.5f;
    return w < 0.0f ? 3.0f * w : 0.5f * w;
}

}  // namespace

int32_t get_item_trade_price(const script::ItemSlot& slot, int32_t merchant, bool selling, bool raw, bool use_factor)
{
    const script::ItemKind* item = slot.find_kind();
    if (!item)
        return 0;
    const float modifier_factor = slot.get_price_factor();
    // Items worth nothing are priced at 0 here; every later return is at least 1.
    if (round_to_i32(static_cast<double>(item->price) * modifier_factor) <= 0)
        return 0;
    const float margin = trade_margin(*item, selling);

    float worth = static_cast<float>(item->price);
    // A price of 100 with 12 of 30 used is scaled to 60.
    if (item->has_flag(script::kItemFlagShowsAmount)) {
        // An item with no maximum amount has nothing to scale by.
        const int32_t maximum = slot.get_max_ammo();
        if (maximum > 0)
            worth *= static_cast<float>(maximum - slot.get_used_amount()) / static_cast<float>(maximum);
    }
    if (slot.get_modifier() != 0)
        worth *= modifier_factor;
    // The raw worth leaves out margin, relation, script answer and price multiplier.
    if (raw)
        return std::max(saturate_to_i32(worth), 1);

    const int32_t hook = selling ? script::kHookGameGetItemSellPriceFactor : script::kHookGameGetItemBuyPriceFactor;
    // An answer from the script replaces the margin, the relation and the price multiplier
    // altogether: 120 percent of a worth of 250 is 300.
    if (const std::optional<int64_t> percent = script::ask_engine_hook_answer(hook, kHookFactorPreset,
                                                                              {slot.kind, saturate_to_i32(worth)}))
        return std::max(saturate_to_i32(static_cast<double>(*percent) * static_cast<double>(worth) / 100.0), 1);

    if (use_factor)
        worth *= item->price_multiplier;
    // With a neutral relation and skill 5, a worth of 200 costs 200 * 1.875 = 375 to buy and
    // brings 200 / 2.6625, about 75, when sold. A better relation narrows the spread both ways.
    const float spread = 1.0f + (1.0f - relation_weight(merchant)) * margin;
    return std::max(round_to_i32(selling ? worth / spread : worth * spread), 1);
}

// A multiplier of 1 leaves the price unchanged.
void reset_item_price_factors()
{
    for (int32_t i = 0; i < script::item_kind_count(); ++i)
        script::get_item_kind(i).price_multiplier = 1.0f;
}

// Overwrites the factor instead of multiplying it, so repeated calls do not build up; kinds of
// other types keep theirs.
void set_item_price_factor(float factor, int32_t item_type)
{
    for (int32_t i = 0; i < script::item_kind_count(); ++i) {
        script::ItemKind& item = script::get_item_kind(i);
        if (item.get_type() == item_type)
            item.price_multiplier = factor;
    }
}

}  // namespace zyn::campaign
