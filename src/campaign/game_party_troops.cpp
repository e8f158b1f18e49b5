// Troops of one kind joining or leaving a party at a script's or a menu's
// request: the size limits hold, the main party's new members get their
// soldier ids, and what is taken comes from the troop's last stack.

#include <algorithm>
#include <array>
#include <vector>

#include "campaign/campaign_draws.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troops/troop_levels.h"
#include "core/random/crt_random.h"

namespace zyn::campaign {

namespace {

[[nodiscard]] uint32_t prisoner_flags(bool prisoners) { return prisoners ? kPrisonerStack : 0u; }

}  // namespace

int32_t Game::count_troop_in_party(int32_t party_id, int32_t troop, bool prisoners) const
{
    const Party* party = party_exists(party_id) ? get_party(party_id) : nullptr;
    if (!party)
        return 0;
    int32_t count = 0;
    for (int32_t i = 0; i < party->stack_count; ++i) {
        const PartyStack& stack = party->get_stack(i);
        if (stack.troop == troop && stack.is_prisoner() == prisoners)
            count += stack.count;
    }
    return count;
}

int32_t Game::add_troops_to_party(int32_t party_id, int32_t troop, int32_t count, bool prisoners)
{
    if (count <= 0 || !party_exists(party_id))
        return 0;
    Party& party = *get_party(party_id);
    const int32_t before = count_troop_in_party(party_id, troop, prisoners);
    if (party.add_members(troop, count, prisoner_flags(prisoners), 0, false) < 0)
        return 0;
    const int32_t added = count_troop_in_party(party_id, troop, prisoners) - before;
    // A new member stack may have moved up above the prisoners: look it up.
    const int32_t stack = party.find_stack_for_troop(troop, prisoner_flags(prisoners), false);
    if (party_id == main_party && stack >= 0 && stack < std::min(party.stack_count, kStackValueStacks) && added > 0) {
        const int32_t size = party.get_stack(stack).count;
        for (int32_t k = std::max(size - added, 0); k < std::min(size, kValuesPerStack); ++k)
            stack_values[static_cast<size_t>(stack * kValuesPerStack + k)] = core::crt_rand();
    }
    return added;
}

int32_t Game::remove_troops_from_last_stack(int32_t party_id, int32_t troop, int32_t count, bool prisoners,
                                            bool wounded_first)
{
    if (count <= 0 || !party_exists(party_id))
        return 0;
    Party& party = *get_party(party_id);
    int32_t last = party.stack_count - 1;
    while (last >= 0 && (party.get_stack(last).troop != troop || party.get_stack(last).is_prisoner() != prisoners))
        --last;
    if (last < 0)
        return 0;
    const int32_t taken = std::min(party.get_stack(last).count, count);
    if (taken > 0)
        (void)party.remove_members(last, taken, party_id == main_party ? &stack_values : nullptr, wounded_first);
    return std::max(taken, 0);
}

}  // namespace zyn::campaign
