// A stack's upgradable troops turned into their upgrade one by one, wounded
// troops healed by kind, and two stacks swapped: the stack operations the
// extension scripts ask for. The main party's soldier ids follow their
// troops; a campaign server tells its clients each change.

#include <algorithm>
#include <utility>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "core/random/crt_random.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

void tell_upgraded_stack(const Party& party, int32_t i)
{
    if (!party.tells_clients() || i < 0 || i >= party.stack_count)
        return;
    party_network_events().stack_size_changed(party.id, i, party.get_stack(i).count);
    party_network_events().stack_wounded_changed(party.id, i, party.get_stack(i).wounded);
}

bool has_member_stack_of(const Party& party, int32_t troop)
{
    for (int32_t j = 0, end = party.count_member_stacks(); j < end; ++j) {
        if (party.get_stack(j).troop == troop)
            return true;
    }
    return false;
}

// The values lie flat, kValuesPerStack to a stack. Nothing is checked here: callers must keep
// stack below kStackValueStacks and k below kValuesPerStack.
int32_t& stack_value(StackValues& values, int32_t stack, int32_t k)
{
    return values[static_cast<size_t>(stack * kValuesPerStack + k)];
}

}  // namespace

void Game::upgrade_stack_troops(int32_t party_id, int32_t i, int32_t count, int32_t path)
{
    if (!party_exists(party_id) || count <= 0)
        return;
    Party& party = *get_party(party_id);
    if (i < 0 || i >= party.stack_count)
        return;
    const script::Troop* record = find_troop(party.get_stack(i).troop);
    // A nonzero path takes the second upgrade with no fallback to the first, so a troop that lacks
    // one is left unchanged by the return below.
    const int32_t target = record ? (path != 0 ? record->upgrade_troop_2 : record->upgrade_troop) : 0;
    if (target <= 0 || find_troop(target) == nullptr)
        return;
    PartyStack& stack = party.get_stack(i);
    // Never more than the stack holds: an upgradable count set above it would empty the stack below zero.
    int32_t n = std::min({count, stack.upgradable, stack.count});
    if (n <= 0)
        return;
    // The whole stack changes kind in place, keeping its position, its wounded and its soldier
    // ids. This is done only if no member stack of the target exists, since otherwise the party
    // would hold two stacks of one kind.
    if (!has_member_stack_of(party, target) && !stack.is_prisoner() && n >= stack.count) {
        stack.troop = target;
        stack.experience = 0.0f;
        stack.upgradable = 0;
        return;
    }
    const bool main = party_id == main_party;
    StackValues* values = main ? &stack_values : nullptr;
    // Copied before the loop because removing or adding stacks can leave the stack reference
    // pointing at something else; for the same reason the loop fetches its stack anew each round.
    const uint32_t flags = stack.flags;
    while (n-- > 0) {
        // A party with no room for the upgrade keeps its troops as they are.
        if (party.find_stack_for_troop(target, flags & kPrisonerStack, true) < 0)
            break;
        PartyStack& from = party.get_stack(i);
        --from.upgradable;
        const int32_t wounded_before = from.wounded;
        const int32_t member = from.count - 1;  // the last member leaves
        // Read before the count drops or the stack is removed, while the leaving member's place
        // still holds his id. Other parties, and members beyond the table, take a fresh random
        // number instead.
        const int32_t seed = main && i < kStackValueStacks && member < kValuesPerStack
                                 ? stack_value(stack_values, i, member)
                                 : core::crt_rand();
        const bool emptied = from.count == 1;
        --from.count;
        from.wounded = std::min(from.wounded, from.count);
        from.upgradable = std::min(from.upgradable, from.count);
        // The healthy leave first: with 5 troops and 2 wounded the wounded stay at 2, but with 5
        // of 5 wounded the clamp lowers them to 4, so the one who left was wounded and must arrive
        // wounded.
        const bool was_wounded = (emptied && wounded_before > 0) || from.wounded < wounded_before;
        if (from.count == 0) {
            PartyStack removed;
            party.remove_stack(removed, i, values);
        } else {
            tell_upgraded_stack(party, i);
        }
        party.speed_dirty = true;
        // Added after the removal, so the returned index already fits the shifted stacks. He joins
        // as healthy, and his wound is added and told separately below.
        const int32_t to = party.add_members(target, 1, flags & kPrisonerStack, 0, false);
        if (to < 0)
            break;
        if (was_wounded) {
            ++party.get_stack(to).wounded;
            if (party.tells_clients())
                party_network_events().stack_wounded_changed(party_id, to, party.get_stack(to).wounded);
        }
        // The newcomer is the last of his stack, so his id goes to place size - 1; for a stack
        // that grew from 3 to 4 that is place 3.
        const int32_t size = party.get_stack(to).count;
        if (main && to < kStackValueStacks && size - 1 < kValuesPerStack)
            stack_value(stack_values, to, size - 1) = seed;
        // Once the stack is gone, i may name a different stack, and another round would take
        // troops of the wrong kind.
        if (emptied)
            break;
    }
}

void Game::heal_party_troops(int32_t party_id, int32_t troop, int32_t count)
{
    if (!party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    int32_t remaining = count;
    // Stacks of the troop are healed in order until the count is spent: with 3 and 4 wounded and a
    // count of 5, the first loses all 3 and the second 2, leaving 2 wounded. A count of zero or
    // less heals nobody.
    for (int32_t i = 0; i < party.stack_count && remaining > 0; ++i) {
        PartyStack& stack = party.get_stack(i);
        if (stack.troop != troop || stack.wounded <= 0)
            continue;
        const int32_t healed = std::min(stack.wounded, remaining);
        stack.wounded -= healed;
        remaining -= healed;
        if (party.tells_clients())
            party_network_events().stack_wounded_changed(party_id, i, stack.wounded);
    }
}

void Game::swap_party_stacks(int32_t party_id, int32_t a, int32_t b)
{
    if (!party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    if (a < 0 || b < 0 || a >= party.stack_count || b >= party.stack_count)
        return;
    std::swap(party.stacks[static_cast<size_t>(a)], party.stacks[static_cast<size_t>(b)]);
    // The ids must move with their stacks, or soldiers would take on those of the other stack.
    // Both indices have to lie within the table, since stacks beyond it have no ids to exchange.
    if (party_id == main_party && a < kStackValueStacks && b < kStackValueStacks) {
        for (int32_t k = 0; k < kValuesPerStack; ++k)
            std::swap(stack_value(stack_values, a, k), stack_value(stack_values, b, k));
    }
    party.speed_dirty = true;
    if (party.tells_clients())
        party_network_events().stacks_swapped(party_id, a, b);
}

}  // namespace zyn::campaign
