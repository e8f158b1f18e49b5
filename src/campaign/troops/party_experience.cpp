// Experience spread over a party, and the upgrades it earns.

#include <algorithm>
#include <cmath>
#include <limits>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/troops/troop_levels.h"
#include "core/random/crt_random.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// Shares of the experience: the player's hero, any other hero; a regular
// stack counts its troops.
constexpr double kPlayerHeroShares = 10.0;
constexpr double kHeroShares = 3.0;
// Each stack's grant varies by 0.75 to 1.25 of its share.
constexpr double kGrantBase = 0.75;
constexpr double kGrantSpread = 0.5;

int32_t truncate_grant(double grant)
{
    if (std::isnan(grant))
        return 0;
    return static_cast<int32_t>(std::clamp(grant, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

int32_t find_member_stack(const Party& party, int32_t troop)
{
    for (int32_t j = 0, end = party.count_member_stacks(); j < end; ++j) {
        if (party.get_stack(j).troop == troop)
            return j;
    }
    return -1;
}

void tell_stack(const Party& party, int32_t i)
{
    if (!party.tells_clients())
        return;
    party_network_events().stack_size_changed(party.id, i, party.get_stack(i).count);
    party_network_events().stack_wounded_changed(party.id, i, party.get_stack(i).wounded);
}

// The troops that leave stack i with its upgrade are taken from its
// unwounded ones first: only those beyond them are wounded.
int32_t wounded_of_upgrade(const PartyStack& stack, int32_t upgraded)
{
    return std::max(upgraded + stack.wounded - stack.count, 0);
}

void keep_rest_of_stack(Party& party, int32_t i, int32_t upgraded)
{
    PartyStack& stack = party.get_stack(i);
    stack.count -= upgraded;
    stack.wounded = std::min(stack.count, stack.wounded);
    stack.upgradable = 0;
    tell_stack(party, i);
}

// The upgrade of stack i; false when the stack is gone from its place.
bool upgrade_stack(Party& party, int32_t i, int32_t choice)
{
    PartyStack& stack = party.get_stack(i);
    const int32_t upgraded = stack.upgradable;
    const script::Troop* record = script::find_troop(stack.troop);
    if (upgraded <= 0 || !record)
        return true;
    const int32_t target = choice == 1 && record->upgrade_troop_2 != 0 ? record->upgrade_troop_2
                                                                       : record->upgrade_troop;
    // Upgradable troops of a kind without an upgrade (a script's or an old
    // savegame's) stay as they are.
    if (target <= 0 || !script::find_troop(target))
        return true;

    const int32_t j = find_member_stack(party, target);
    if (j >= 0) {
        PartyStack& joined = party.get_stack(j);
        joined.count += upgraded;
        joined.wounded += wounded_of_upgrade(stack, upgraded);
        tell_stack(party, j);
        if (upgraded == stack.count) {
            PartyStack removed;
            party.remove_stack(removed, i, nullptr);
            return false;
        }
        keep_rest_of_stack(party, i, upgraded);
        return true;
    }
    if (upgraded == stack.count) {
        stack.troop = target;
        stack.experience = 0.0f;
        stack.upgradable = 0;
        return true;
    }
    // A party with no room for the new stack keeps the troops unchanged
    // rather than losing them.
    if (party.add_members(target, upgraded, 0, wounded_of_upgrade(stack, upgraded), false) < 0)
        return true;
    keep_rest_of_stack(party, i, upgraded);
    return true;
}

}  // namespace

void Game::give_party_xp(int32_t party_id, int32_t xp, int32_t upgrade_choice)
{
    if (!party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    const int32_t choice = upgrade_choice != 0 ? upgrade_choice - 1 : core::crt_rand() % 2;

    double shares = 0.0;
    for (int32_t i = 0, end = party.count_member_stacks(); i < end; ++i) {
        const PartyStack& stack = party.get_stack(i);
        if (is_hero_troop(stack.troop))
            shares += stack.troop == player_troop ? kPlayerHeroShares : kHeroShares;
        else
            shares += stack.count;
    }
    const double share = shares > 0.0 ? xp / shares : 0.0;

    for (int32_t i = 0, end = party.count_member_stacks(); i < end; ++i) {
        const PartyStack& stack = party.get_stack(i);
        const double spread = kGrantBase + kGrantSpread * draw_campaign_fraction_double();
        if (is_hero_troop(stack.troop))
            add_troop_xp(stack.troop, truncate_grant(share * (i == 0 ? kPlayerHeroShares : kHeroShares) * spread));
        else
            party.add_stack_xp(i, truncate_grant(stack.count * share * spread));
    }

    for (int32_t i = 0; i < party.count_member_stacks();) {
        if (is_hero_troop(party.get_stack(i).troop) || upgrade_stack(party, i, choice))
            ++i;
    }
}

}  // namespace zyn::campaign
