/*
 * Prices troops by asking a script hook first and using a built-in rule when the hook gives no
 * answer. The total wage and the join cost are built on the troop wage, so a hook that changes a
 * wage also shifts those two, unless they have hook answers of their own. Hook answers and
 * computed sums are narrowed through saturate_to_i32.
 */
#include "campaign/economy/troop_costs.h"

#include <optional>

#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int64_t kCostHookPreset = 0;
constexpr int32_t kWageLevelDivisor = 20;
constexpr int32_t kBaseWage = 25;
constexpr int32_t kJoinCostWages = 5;
constexpr int32_t kJoinCostExtra = 2;

std::optional<int64_t> ask_cost_hook(int32_t hook, int32_t troop)
{
    const Game* campaign = game();
    const int32_t main_party = campaign ? campaign->main_party : 0;
    return script::ask_engine_hook_answer(hook, kCostHookPreset, {troop, main_party});
}

}  // namespace

int32_t get_troop_wage(int32_t troop)
{
    // What counts is that an answer exists, not its value: a hook answering 0 sets a wage of 0.
    // Asking before the hero check lets a module pay heroes.
    if (const std::optional<int64_t> wage = ask_cost_hook(script::kHookGameGetTroopWage, troop))
        return saturate_to_i32(static_cast<double>(*wage));
    const script::Troop* record = script::find_troop(troop);
    if (!record || record->is_hero())
        return 0;
    const int64_t level = record->level;
    // The division is on integers and drops the fraction: level 7 gives 49 / 20 = 2, so 27; level
    // 10 gives 5 + 25 = 30.
    return saturate_to_i32(static_cast<double>(level * level / kWageLevelDivisor + kBaseWage));
}

int32_t get_total_wage()
{
    if (const std::optional<int64_t> total = script::ask_engine_hook_answer(script::kHookGameGetTotalWage,
                                                                            kCostHookPreset, {}))
        return saturate_to_i32(static_cast<double>(*total));
    Game* campaign = game();
    const Party* party = campaign ? campaign->get_main_party() : nullptr;
    if (!party)
        return 0;
    int64_t total = 0;
    const int32_t members = party->count_member_stacks();
    for (int32_t i = 1; i < members; ++i) {
        const PartyStack& stack = party->get_stack(i);
        const int64_t wage = get_troop_wage(stack.troop);
        const script::Troop* record = script::find_troop(stack.troop);
        // A hero's wage counts once whatever the stack's count; it is 0 unless the hook set one.
        total += record && record->is_hero() ? wage : stack.count * wage;
    }
    return saturate_to_i32(static_cast<double>(total));
}

int32_t get_troop_join_cost(int32_t troop)
{
    if (troop < 0)
        return 0;
    if (const std::optional<int64_t> cost = ask_cost_hook(script::kHookGameGetJoinCost, troop))
        return saturate_to_i32(static_cast<double>(*cost));
    // With no hook answers, level 10 costs 30 * 5 + 2 = 152. The product is taken in double, so it
    // cannot overflow int32_t before it is narrowed.
    return saturate_to_i32(static_cast<double>(get_troop_wage(troop)) * kJoinCostWages + kJoinCostExtra);
}

int32_t get_prisoner_price(int32_t troop)
{
    if (const std::optional<int64_t> price = ask_cost_hook(script::kHookGameGetPrisonerPrice, troop))
        return saturate_to_i32(static_cast<double>(*price));
    const Game* campaign = game();
    return campaign ? campaign->default_prisoner_price : kDefaultPrisonerPrice;
}

}  // namespace zyn::campaign
