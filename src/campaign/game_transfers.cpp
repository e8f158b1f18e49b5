// Troops moving between parties, a party's troops gathered with its
// riders', tidied stacks and the counts of a party and its tree.

#include <algorithm>
#include <array>

#include "campaign/game.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/troops/troop_levels.h"

namespace zyn::campaign {

namespace {

// What a member of the main party's stack brings in its per-stack value.
constexpr int32_t kStackValueTroopFactor = 447;
constexpr int32_t kStackValuePartyFactor = 31671;
constexpr int32_t kStackValueBase = 17883;

// Adds one stack to the counters: a hero counts once and is wounded by
// its hit points, a regular stack brings its wounded count.
void count_stack(const PartyStack& stack, int32_t player_troop, int32_t& members, int32_t& wounded, int32_t& prisoners,
                 int32_t& heroes)
{
    // A captive hero adds to both prisoners and heroes, and the wounded count takes in prisoner
    // stacks as well as members. A member stack of 20 regulars with 3 wounded adds 20 members and
    // 3 wounded; a hero in a member stack adds 1 whatever the stack's count.
    const bool hero = is_hero_troop(stack.troop);
    if (stack.is_prisoner())
        prisoners += stack.count;
    else
        members += hero ? 1 : stack.count;
    if (hero) {
        ++heroes;
        wounded += is_troop_wounded(stack.troop, player_troop) ? 1 : 0;
    } else {
        wounded += stack.wounded;
    }
}

}  // namespace

// Tests the room on both sides after the move. transfer_members does not ask this itself, so a
// caller that cares about limits asks first. With 30 members, 12 incoming and a limit of 40, the
// sum of 42 refuses the move.
bool Game::can_transfer_members(int32_t from, int32_t to, bool swap_prisoners) const
{
    if (!party_exists(from) || !party_exists(to))
        return false;
    const Party& target = *get_party(to);
    // The limits bind only a party with this flag.
    if ((target.flags & kPartyLimitMembers) == 0)
        return true;
    const Party& source = *get_party(from);
    // In a swap the source's prisoners arrive as members and its members as prisoners, so each
    // count is held against the limit of the side it ends on.
    const int32_t incoming_members = swap_prisoners ? source.count_prisoner_troops() : source.count_member_troops();
    const int32_t incoming_prisoners = swap_prisoners ? source.count_member_troops() : source.count_prisoner_troops();
    return target.count_member_troops() + incoming_members <= target.get_companion_limit() &&
           target.count_prisoner_troops() + incoming_prisoners <= target.get_prisoner_limit();
}

void Game::transfer_members(int32_t from, int32_t to, bool swap_prisoners)
{
    // A party handing its troops to itself would end removed with them.
    if (from == to || !party_exists(from) || !party_exists(to))
        return;
    const Party& source = *get_party(from);
    Party& target = *get_party(to);
    for (int32_t s = 0; s < source.stack_count; ++s) {
        const PartyStack& stack = source.get_stack(s);
        if (stack.count <= 0)
            continue;
        // The exclusive or flips the prisoner bit alone; the stack's other flags travel along.
        uint32_t flags = stack.flags;
        if (swap_prisoners)
            flags ^= kPrisonerStack;
        const int32_t i = target.add_members(stack.troop, stack.count, flags, 0, false);
        // Per-stack values exist for the main party only, and only for its first kStackValueStacks
        // stacks.
        if (to != main_party || i < 0 || i >= kStackValueStacks)
            continue;
        // The count already includes the newcomers, so taking them off gives the first free value
        // slot. If 3 join 5, the count is 8 and slots 5, 6 and 7 are filled; slots from
        // kValuesPerStack on are dropped.
        const int32_t existing = std::clamp(target.get_stack(i).count - stack.count, 0, kValuesPerStack);
        for (int32_t k = 0; k < stack.count && existing + k < kValuesPerStack; ++k)
            stack_values[static_cast<size_t>(i * kValuesPerStack + existing + k)] = stack_seed(from, s, k);
    }
    // The source goes last, because the loop and stack_seed still read its stacks.
    remove_party(from);
}

int32_t Game::stack_seed(int32_t party, int32_t stack, int32_t base) const
{
    // Party 2, base 0 and a stack of troop 5 give 63342 + 17883 + 2235 = 83460. An unknown party
    // or a stack out of range leaves out the troop's share.
    int32_t seed = base + party * kStackValuePartyFactor + kStackValueBase;
    // Without a party the seed is the one troop -1 would give.
    if (party < 0)
        return seed - kStackValueTroopFactor;
    if (party_exists(party)) {
        const Party& from = *get_party(party);
        if (stack >= 0 && stack < from.stack_count)
            seed += from.get_stack(stack).troop * kStackValueTroopFactor;
    }
    return seed;
}

void Game::gather_party_troops(int32_t party_id, int32_t out_id)
{
    if (!party_exists(party_id) || !party_exists(out_id))
        return;
    std::array<int32_t, kMaxPartyTree> tree{};
    int32_t count = 0;
    // The tree is collected before the output party is emptied, and count must start at 0.
    collect_party_tree(party_id, tree.data(), count);
    Party& out = *get_party(out_id);
    out.stacks.assign(static_cast<size_t>(kMinStackStorage), PartyStack{});
    out.stack_count = 0;
    // Clients hear of the clearing before any stack is added again.
    if (out.tells_clients())
        party_network_events().stacks_cleared(out_id);
    for (int32_t t = 0; t < count; ++t) {
        if (tree[static_cast<size_t>(t)] == out_id)
            continue;  // emptied above: it has nothing left to give
        const Party& source = *get_party(tree[static_cast<size_t>(t)]);
        for (int32_t s = 0; s < source.stack_count; ++s) {
            const PartyStack& stack = source.get_stack(s);
            (void)out.add_members(stack.troop, stack.count, stack.flags, stack.wounded, false);
        }
    }
    out.sort_heroes_first();
}

void Game::tidy_party_stacks(int32_t party_id)
{
    if (!party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    party.clamp_upgradable();
    // Values are stored by stack index, so the main party hands them over to be kept in step as
    // stacks go.
    party.remove_empty_stacks(party_id == main_party ? &stack_values : nullptr);
    party.clamp_wounded();
}

void Game::mark_faction_labels_dirty(int32_t faction)
{
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        Party& party = *get_party(id);
        if (party.live == kPartyLive && party.faction == faction)
            party.label_dirty = true;
    }
}

// Adds to the caller's counters without zeroing them, unlike count_party_troops, so the caller
// sets their starting values.
void Game::count_party_tree_troops(int32_t party_id, int32_t& members, int32_t& wounded, int32_t& prisoners,
                                   int32_t& heroes) const
{
    std::array<int32_t, kMaxPartyTree> tree{};
    int32_t count = 0;
    collect_party_tree(party_id, tree.data(), count);
    for (int32_t t = 0; t < count; ++t) {
        const Party& party = *get_party(tree[static_cast<size_t>(t)]);
        for (int32_t s = 0; s < party.stack_count; ++s)
            count_stack(party.get_stack(s), player_troop, members, wounded, prisoners, heroes);
    }
}

void Game::count_party_troops(int32_t party_id, int32_t& members, int32_t& wounded, int32_t& prisoners) const
{
    // Zeroed before the existence check, so an unknown party reads as three zeros.
    members = 0;
    wounded = 0;
    prisoners = 0;
    if (!party_exists(party_id))
        return;
    int32_t heroes = 0;
    const Party& party = *get_party(party_id);
    for (int32_t s = 0; s < party.stack_count; ++s)
        count_stack(party.get_stack(s), player_troop, members, wounded, prisoners, heroes);
}

}  // namespace zyn::campaign
