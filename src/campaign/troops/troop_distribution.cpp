// Troops spread over a party tree: each member of the source's regular
// stacks joins one party of the target's tree, drawn with a weight of the
// party's healthy regulars, so bigger parties get more of them.

#include <array>
#include <cstdint>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "core/random/random_draws.h"
#include "script/records/troop.h"

namespace zyn::campaign {

void Game::distribute_troops(int32_t source, int32_t target)
{
    if (!party_exists(source) || !party_exists(target))
        return;
    std::array<int32_t, kMaxPartyTree> tree{};
    std::array<int32_t, kMaxPartyTree> running{};
    int32_t parties_in_tree = 0;
    collect_party_tree(target, tree.data(), parties_in_tree);
    int32_t total = 0;
    for (int32_t t = 0; t < parties_in_tree; ++t) {
        total += get_party(tree[static_cast<size_t>(t)])->count_troops(kCountHealthyRegulars);
        running[static_cast<size_t>(t)] = total;
    }
    if (total <= 0)
        return;
    // A copy: the source may be in the target's tree and grow while it gives.
    const std::vector<PartyStack> stacks(get_party(source)->stacks.begin(),
                                         get_party(source)->stacks.begin() + get_party(source)->stack_count);
    for (const PartyStack& stack : stacks) {
        const script::Troop* troop = find_troop(stack.troop);
        if (troop == nullptr || troop->is_hero())
            continue;
        for (int32_t member = 0; member < stack.count; ++member) {
            const int32_t draw = total == 1 ? 0 : core::random_int(total);
            int32_t chosen = 0;
            while (chosen + 1 < parties_in_tree && running[static_cast<size_t>(chosen)] <= draw)
                ++chosen;
            get_party(tree[static_cast<size_t>(chosen)])->add_members(stack.troop, 1, stack.flags, 0, false);
        }
    }
}

}  // namespace zyn::campaign
