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

int32_t Game::create_party_for_hero(int32_t troop_id)
{
    const script::Troop* troop = find_troop(troop_id);
    const Party* main = get_main_party();
    if (troop == nullptr || main == nullptr)
        return -1;
    const int32_t id = create_blank_party(core::Vec2{main->position.x, main->position.y});
    if (id < 0)
        return -1;
    Party& party = *get_party(id);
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
