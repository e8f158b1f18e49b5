// Troops a dialogue or a menu takes out of a party by kind, and the party a
// hero leads once he leaves the player's.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/world_map/world_map.h"
#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "script/records/troop.h"

namespace zyn::campaign {

int32_t Game::remove_troops_from_party(int32_t party_id, int32_t troop, int32_t count, bool prisoners)
{
    if (count <= 0 || !party_exists(party_id))
        return 0;
    Party& party = *get_party(party_id);
    StackValues* values = party_id == main_party ? &stack_values : nullptr;
    int32_t removed = 0;
    // From the last stack of the kind up, so that an emptied stack leaves the
    // indices of the ones still to be visited as they were.
    for (int32_t i = party.stack_count - 1; i >= 0 && removed < count; --i) {
        const PartyStack& stack = party.get_stack(i);
        if (stack.troop != troop || stack.is_prisoner() != prisoners || stack.count <= 0)
            continue;
        const int32_t n = std::min(stack.count, count - removed);
        (void)party.remove_members(i, n, values, false);
        removed += n;
    }
    return removed;
}

int32_t Game::add_troops_to_party(int32_t party_id, int32_t troop, int32_t count, bool prisoners)
{
    if (count <= 0 || !party_exists(party_id))
        return 0;
    Party& party = *get_party(party_id);
    const uint32_t flags = prisoners ? kPrisonerStack : 0;
    if (party.add_members(troop, count, flags, 0, false) < 0)
        return 0;
    // A new member stack may have moved up above the prisoners: look it up.
    const int32_t i = party.find_stack_for_troop(troop, flags, false);
    if (party_id == main_party && i >= 0 && i < std::min(party.stack_count, kStackValueStacks)) {
        // Seeds for the new members' places only: the ones already there keep theirs.
        const int32_t after = party.get_stack(i).count;
        const int32_t first = std::clamp(after - count, 0, kValuesPerStack);
        const int32_t end = std::clamp(after, 0, kValuesPerStack);
        for (int32_t k = first; k < end; ++k)
            stack_values[static_cast<size_t>(i * kValuesPerStack + k)] = core::crt_rand();
    }
    return count;
}

int32_t Game::create_party_for_hero(int32_t troop_id)
{
    const script::Troop* troop = find_troop(troop_id);
    const Party* main = get_main_party();
    if (troop == nullptr || main == nullptr)
        return -1;
    const core::Vec3 point = main->position;
    const int32_t id = parties.create_party();
    if (id < 0)
        return -1;
    Party& party = *get_party(id);
    party.reset();
    party.live = kPartyLive;
    party.id = id;
    party.position = core::Vec3{point.x, point.y, 0.0f};
    party.set_name(troop->get_name());
    party.faction = troop->faction;
    // Clients must learn of every party, network-local ones included.
    if (core::game_context().is_campaign_server())
        party_network_events().party_created(id);
    (void)party.add_members(troop_id, 1, 0, 0, true);
    if (map_mesh() != nullptr)
        party.place_on_map();
    return id;
}

}  // namespace zyn::campaign
