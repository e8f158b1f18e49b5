// The operations that change a party's stacks. Every one keeps the member
// stacks before the prisoner stacks and the party at most kMaxPartyStacks
// stacks of each kind; each change a client must see is told in mode 5.

#include <algorithm>

#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/troops/troop_levels.h"
#include "core/context/game_context.h"

namespace zyn::campaign {

bool Party::tells_clients() const { return core::game_context().is_campaign_server() && !is_network_local(); }

// The storage may hold more records than stack_count, so the new stack goes to record stack_count
// and not behind the vector's end: with 3 stacks in 32 records it lands in record 3. A member
// stack appended behind prisoners needs sort_member_stack afterwards.
void Party::append_stack(const PartyStack& stack)
{
    if (static_cast<size_t>(stack_count) >= stacks.size())
        stacks.resize(static_cast<size_t>(stack_count) + 1);
    stacks[static_cast<size_t>(stack_count)] = stack;
    ++stack_count;
}

// The result is the index of the matching stack, stack_count when a new stack has to be appended,
// or -1 when the add is refused. With 5 stacks and no match it is 5, which is not yet a valid
// index.
int32_t Party::find_stack_for_troop(int32_t troop, uint32_t stack_flags, bool check_limit) const
{
    // The limit counts troops, not stacks, and is tested before the search, so a full party is
    // refused even when the troop already has a stack.
    if ((flags & kPartyLimitMembers) != 0 && check_limit) {
        const bool prisoners = (stack_flags & kPrisonerStack) != 0;
        const int32_t held = prisoners ? count_prisoner_troops() : count_member_troops();
        const int32_t limit = prisoners ? get_prisoner_limit() : get_companion_limit();
        if (held >= limit)
            return -1;
    }
    for (int32_t i = 0; i < stack_count; ++i) {
        const PartyStack& stack = get_stack(i);
        if (stack.troop == troop && stack.flags == stack_flags)
            return i;
    }
    return stack_count < kMaxPartyStacks ? stack_count : -1;
}

int32_t Party::add_members(int32_t troop, int32_t count, uint32_t stack_flags, int32_t wounded, bool ignore_limit)
{
    const int32_t i = find_stack_for_troop(troop, stack_flags, !ignore_limit);
    if (i >= 0) {
        // An index equal to stack_count means that no stack matched. A new prisoner stack belongs
        // at the end, but a new member stack must move up past the prisoners.
        if (i == stack_count) {
            append_stack(PartyStack{count, troop, stack_flags, 0, wounded, 0, 0.0f});
            if ((stack_flags & kPrisonerStack) == 0)
                sort_member_stack(i);
        } else {
            PartyStack& stack = get_stack(i);
            stack.count += count;
            stack.wounded += wounded;
        }
    }
    speed_dirty = true;
    // A refused add changed nothing here, so the clients are told nothing.
    if (i >= 0 && tells_clients())
        party_network_events().members_added(id, troop, count, stack_flags, wounded);
    return i;
}

// Unlike add_members, this leaves a stack that already has the troop and flags as it is, and it
// applies no party limit, only the most stacks of the kind.
void Party::add_stack(int32_t troop, int32_t count, uint32_t stack_flags, int32_t wounded)
{
    speed_dirty = true;
    if (count == 0)
        return;
    for (int32_t i = 0; i < stack_count; ++i) {
        if (get_stack(i).troop == troop && get_stack(i).flags == stack_flags)
            return;
    }
    const bool prisoners = (stack_flags & kPrisonerStack) != 0;
    // A hero without room takes the place of regular troops of its kind:
    // each pass takes troops out, so the loop ends.
    while ((prisoners ? count_prisoner_stacks() : count_member_stacks()) >= kMaxPartyStacks) {
        if (!is_hero_troop(troop))
            return;
        int32_t regular = -1;
        for (int32_t i = 0; i < stack_count && regular < 0; ++i) {
            if (get_stack(i).flags == stack_flags && !is_hero_troop(get_stack(i).troop))
                regular = i;
        }
        if (regular < 0)
            return;
        const PartyStack taken = get_stack(regular);
        // Stacks of one troop can differ in their other flag bits; the last of them gives up
        // troops. If the first has 8 and the last 20, the passes leave 12, then 4, then none,
        // which frees a stack.
        int32_t last = -1;
        for (int32_t i = 0; i < stack_count; ++i) {
            if (get_stack(i).troop == taken.troop && get_stack(i).is_prisoner() == prisoners)
                last = i;
        }
        (void)remove_members(last, std::min(get_stack(last).count, taken.count), nullptr, false);
    }
    append_stack(PartyStack{count, troop, stack_flags, 0, wounded, 0, 0.0f});
    if (!prisoners)
        sort_member_stack(stack_count - 1);
    if (tells_clients())
        party_network_events().members_added(id, troop, count, stack_flags, wounded);
}

void Party::insert_stack_at_front(int32_t troop, int32_t count)
{
    // At most 511 old stacks are kept: 3 stacks all stay and become 4, while 512 lose their last
    // and stay 512.
    const int32_t kept = std::min(stack_count, kMaxPartyStacks - 1);
    if (static_cast<size_t>(kept) + 1 > stacks.size())
        stacks.resize(static_cast<size_t>(kept) + 1);
    for (int32_t i = stack_count - 1; i >= kept; --i)
        stacks[static_cast<size_t>(i)] = PartyStack{};  // the dropped 512th
    // Runs from the back so that each record is copied before it is overwritten; from the front,
    // stack 0 would fill them all.
    for (int32_t i = kept; i > 0; --i)
        stacks[static_cast<size_t>(i)] = stacks[static_cast<size_t>(i - 1)];
    stacks[0] = PartyStack{count, troop, 0, 0, 0, 0, 0.0f};
    stack_count = kept + 1;
    if (tells_clients())
        party_network_events().stack_inserted_at_front(id, troop, count);
}

// Swaps the stack with the prisoner before it until it meets a member or the start, so both kinds
// keep their own order. Behind two members and two prisoners, a new member goes from index 4 to 2.
void Party::sort_member_stack(int32_t i)
{
    if (i >= 0 && i < stack_count && !get_stack(i).is_prisoner()) {
        for (; i > 0 && get_stack(i - 1).is_prisoner(); --i)
            std::swap(stacks[static_cast<size_t>(i)], stacks[static_cast<size_t>(i - 1)]);
    }
    speed_dirty = true;
}

// Rotates the range between the two indices, so the stacks in between shift by one and keep their
// order: in A B C D, moving 3 to 1 gives A D B C. The indices are not checked here.
void Party::move_stack(int32_t to, int32_t from)
{
    if (to == from)
        return;
    const auto first = stacks.begin();
    if (from > to)
        std::rotate(first + to, first + from, first + from + 1);
    else
        std::rotate(first + from, first + from + 1, first + to + 1);
}

void Party::sort_heroes_first()
{
    const int32_t members = count_member_stacks();
    // Members and prisoners are sorted as separate ranges, so a prisoner hero cannot get ahead of
    // a member.
    for (const auto& [begin, end] : {std::pair{0, members}, std::pair{members, stack_count}}) {
        int32_t front = begin;
        for (int32_t i = begin; i < end; ++i) {
            // front never passes i, so a move shifts only stacks already visited, and heroes and
            // regulars each keep their order.
            if (is_hero_troop(get_stack(i).troop))
                move_stack(front++, i);
        }
    }
    if (tells_clients())
        party_network_events().heroes_sorted_first(id);
}

// Every stack above i moves down by one index, and the resize below may drop records, so indices
// and references taken before the call no longer hold.
void Party::remove_stack(PartyStack& out, int32_t i, StackValues* values)
{
    out = get_stack(i);
    for (int32_t k = i; k + 1 < stack_count; ++k)
        stacks[static_cast<size_t>(k)] = stacks[static_cast<size_t>(k + 1)];
    stacks[static_cast<size_t>(stack_count - 1)] = PartyStack{};
    if (values) {
        // The values of stacks i+1 .. min(count, 31) follow their stacks up by one.
        const int32_t last = std::min(stack_count, kStackValueStacks - 1);
        // Ascending, so each row is read before it is overwritten. Removing stack 2 of 5 copies
        // rows 3, 4 and 5 to 2, 3 and 4.
        for (int32_t k = i + 1; k <= last; ++k)
            std::copy_n(values->begin() + (k * kValuesPerStack), kValuesPerStack,
                        values->begin() + ((k - 1) * kValuesPerStack));
    }
    --stack_count;
    stacks.resize(static_cast<size_t>(std::max(stack_count, kMinStackStorage)));
    speed_dirty = true;
    if (tells_clients())
        party_network_events().stack_removed(id, i);
}

bool Party::remove_members(int32_t i, int32_t n, StackValues* values, bool wounded_first)
{
    PartyStack& stack = get_stack(i);
    stack.count -= n;
    // Taking 3 from a stack of 10 with 4 wounded leaves 1 wounded when the wounded go first.
    // Otherwise the healthy go first and all 4 stay, cut only when fewer troops than that remain.
    stack.wounded = wounded_first ? std::max(stack.wounded - n, 0) : std::min(stack.count, stack.wounded);
    stack.upgradable = std::min(stack.count, stack.upgradable);
    speed_dirty = true;
    if (stack.count <= 0) {
        // remove_stack tells the clients itself, and index i now belongs to the following stack,
        // so the size messages below must not be sent.
        PartyStack removed;
        remove_stack(removed, i, values);
        return true;
    }
    if (tells_clients()) {
        party_network_events().stack_size_changed(id, i, stack.count);
        party_network_events().stack_wounded_changed(id, i, stack.wounded);
    }
    return false;
}

void Party::clamp_upgradable()
{
    for (int32_t i = 0; i < stack_count; ++i)
        get_stack(i).upgradable = std::min(get_stack(i).upgradable, get_stack(i).count);
}

void Party::remove_empty_stacks(StackValues* values)
{
    // Runs from the back because a removal shifts only the stacks above i, which have been checked
    // already.
    for (int32_t i = stack_count - 1; i >= 0; --i) {
        if (get_stack(i).count < 1) {
            PartyStack removed;
            remove_stack(removed, i, values);
        }
    }
}

void Party::clamp_wounded()
{
    for (int32_t i = 0; i < stack_count; ++i) {
        PartyStack& stack = get_stack(i);
        // For a hero, wounded is not a part of count, so it must not be cut to it.
        if (is_hero_troop(stack.troop) || stack.wounded <= stack.count)
            continue;
        stack.wounded = stack.count;
        if (tells_clients())
            party_network_events().stack_wounded_changed(id, i, stack.wounded);
    }
}

// Sets the number of stacks as well as the storage: 5 gives 5 stacks in 32 records. A refused
// number changes nothing.
bool Party::reserve_stacks(int32_t n)
{
    if (n < 0 || n > kMaxPartyStacks)
        return false;
    stacks.resize(static_cast<size_t>(std::max(n, kMinStackStorage)));
    stack_count = n;
    return true;
}

}  // namespace zyn::campaign
