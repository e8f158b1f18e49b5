// The party window's second party set free: its regular members leave as a
// party of their own, each hero as a party named after him, and the party
// keeps nobody.

#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/troops/troop_levels.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

constexpr int32_t kFreedTroopsTemplate = 1;
constexpr int32_t kFreedPrisonerHeroTemplate = 2;

}  // namespace

void Game::release_second_party()
{
    if (!party_exists(second_party))
        return;
    Party& held = *get_party(second_party);
    if (held.count_troops(kCountNoPrisoners) <= 0)
        return;
    const Party* main = get_main_party();
    const core::Vec3 at = main != nullptr ? main->get_position() : held.get_position();
    const core::Vec2 point(at.x, at.y);
    // A copy: spawning may grow the party pool the held party lives in.
    const std::vector<PartyStack> stacks(held.stacks.begin(), held.stacks.begin() + held.stack_count);

    const int32_t freed = spawn_party(point, kFreedTroopsTemplate);
    if (freed >= 0) {
        for (const PartyStack& stack : stacks)
            if (!is_hero_troop(stack.troop) && !stack.is_prisoner() && stack.count > 0)
                (void)get_party(freed)->add_members(stack.troop, stack.count, stack.flags, 0, false);
    }
    for (const PartyStack& stack : stacks) {
        if (!is_hero_troop(stack.troop))
            continue;
        const int32_t hero_party = spawn_party(point,
                                               stack.is_prisoner() ? kFreedPrisonerHeroTemplate : kFreedTroopsTemplate);
        if (hero_party < 0)
            continue;
        Party& party = *get_party(hero_party);
        if (const script::Troop* hero = find_troop(stack.troop))
            party.name = hero->get_name();
        party.custom_name = true;
        (void)party.add_members(stack.troop, 1, 0, 0, false);
        if (party.tells_clients())
            party_network_events().party_renamed(hero_party);
    }
    Party& emptied = *get_party(second_party);
    emptied.stacks.assign(static_cast<size_t>(kMinStackStorage), PartyStack{});
    emptied.stack_count = 0;
    if (emptied.tells_clients())
        party_network_events().stacks_cleared(second_party);
}

}  // namespace zyn::campaign
