// The Game's party trees: a party with the parties attached to it, walked
// depth first, counted, and the attachments that build them.

#include <algorithm>
#include <array>

#include "campaign/game.h"
#include "campaign/troops/troop_levels.h"

namespace zyn::campaign {

void Game::collect_party_tree(int32_t party, int32_t* ids, int32_t& count) const
{
    if (!party_exists(party) || count >= kMaxPartyTree)
        return;
    ids[count++] = party;
    for (const int32_t attached : get_party(party)->attached_parties)
        collect_party_tree(attached, ids, count);
}

int32_t Game::get_root_party(int32_t party) const
{
    // A tree deeper than the walk's limit (or a cycle a bad savegame made)
    // stops at the limit instead of running on.
    for (int32_t depth = 0; depth < kMaxPartyTree && party_exists(party); ++depth) {
        const int32_t host = get_party(party)->attached_to;
        if (!party_exists(host))
            return party;
        party = host;
    }
    return party;
}

void Game::count_party_tree_troops(int32_t party, int32_t& members, int32_t& wounded, int32_t& prisoners,
                                   int32_t& heroes) const
{
    std::array<int32_t, kMaxPartyTree> tree{};
    int32_t size = 0;
    collect_party_tree(party, tree.data(), size);
    for (int32_t k = 0; k < size; ++k) {
        const Party& member = *get_party(tree[static_cast<size_t>(k)]);
        for (int32_t i = 0; i < member.stack_count; ++i) {
            const PartyStack& stack = member.get_stack(i);
            const bool hero = is_hero_troop(stack.troop);
            heroes += hero ? 1 : 0;
            if (stack.is_prisoner()) {
                prisoners += stack.count;
                continue;
            }
            // The wounded are the members' own, so members - wounded are the
            // tree's troops fit to fight.
            members += stack.count;
            wounded += hero ? (is_troop_wounded(stack.troop, player_troop) ? 1 : 0) : stack.wounded;
        }
    }
}

void Game::attach_party(int32_t party, int32_t host)
{
    if (!party_exists(party) || !party_exists(host) || party == host)
        return;
    Party& guest = *get_party(party);
    if (guest.attached_to == host)
        return;
    if (guest.attached_to >= 0)
        detach_party(party);
    guest.attached_to = host;
    Party& owner = *get_party(host);
    owner.attached_parties.push_back(party);
    owner.speed_dirty = true;
}

void Game::detach_party(int32_t party)
{
    if (!party_exists(party))
        return;
    Party& guest = *get_party(party);
    if (party_exists(guest.attached_to)) {
        Party& host = *get_party(guest.attached_to);
        std::erase(host.attached_parties, party);
        host.speed_dirty = true;
        guest.joined_for_battle = false;
        guest.speed_dirty = true;
    }
    guest.attached_to = -1;
}

}  // namespace zyn::campaign
