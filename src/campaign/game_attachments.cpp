// Parties that ride with others: attaching, detaching, joining an
// encounter's battle, the trees attachments form, and removing a party
// with every reference the other parties hold to it.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/parties/player_party.h"
#include "campaign/party_templates/party_template.h"
#include "core/log/log.h"
#include "scene/entities/entity.h"

namespace zyn::campaign {

namespace {

// The sides attach_for_battle takes.
constexpr int32_t kSideMainParty = 0;
constexpr int32_t kSideFirstEncounterParty = 1;
constexpr int32_t kSideSecondEncounterParty = 2;

constexpr int32_t kNoObject = -1;

}  // namespace

void Game::attach_party(int32_t party_id, int32_t host_id)
{
    if (!party_exists(party_id) || !party_exists(host_id))
        return;
    Party& party = *get_party(party_id);
    if (party.attached_to == host_id)
        return;
    // A party riding with itself or with one of its own riders would make
    // the tree a loop that every walk up or down it would follow forever.
    if (get_root_party(host_id) == party_id) {
        core::log_warning("Party %d cannot be attached to party %d, which rides with it.", party_id, host_id);
        return;
    }
    if (party.attached_to >= 0)
        detach_party(party_id);
    Party& host = *get_party(host_id);
    party.attached_to = host_id;
    host.attached_parties.push_back(party_id);
    host.speed_dirty = true;
    if (party.tells_clients())
        party_network_events().party_attached(party_id, host_id);
}

void Game::detach_party(int32_t party_id)
{
    if (!party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    if (party_exists(party.attached_to)) {
        Party& host = *get_party(party.attached_to);
        std::erase(host.attached_parties, party_id);
        host.speed_dirty = true;
        party.joined_for_battle = false;
        party.speed_dirty = true;
    }
    party.attached_to = -1;
    if (party.tells_clients())
        party_network_events().party_detached(party_id);
}

int32_t Game::attach_for_battle(int32_t party_id, int32_t side)
{
    if (encounter_active == 0 || !party_exists(party_id))
        return 0;
    if (party_id == encounter_party_a || party_id == encounter_party_b || party_id == main_party)
        return 0;
    if (get_party(party_id)->attached_to >= 0)
        detach_party(party_id);
    switch (side) {
    case kSideMainParty:
        attach_party(party_id, main_party);
        break;
    case kSideFirstEncounterParty:
        attach_party(party_id, encounter_party_a);
        break;
    case kSideSecondEncounterParty:
        attach_party(party_id, encounter_party_b);
        break;
    default:
        break;
    }
    get_party(party_id)->joined_for_battle = true;
    return 1;
}

void Game::remove_party(int32_t party_id, const wire::SessionPeers* peers)
{
    if (!party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    detach_party(party_id);
    for (const int32_t rider_id : party.attached_parties) {
        if (!party_exists(rider_id))
            continue;
        Party& rider = *get_party(rider_id);
        rider.attached_to = -1;
        rider.joined_for_battle = false;
        rider.speed_dirty = true;
    }
    party.attached_parties.clear();
    if (PartyTemplate* recipe = find_party_template(party.party_template))
        ++recipe->removed_count;
    // Every party leaves the map with its slot, a module's settlement too:
    // an entity left behind would show a party no lookup finds any more.
    if (party.map_entity != nullptr)
        party.map_entity->visible = false;
    party.map_entity = nullptr;
    party.flags |= kPartyDisabled;
    party.live = kPartyRemoved;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        Party& other = *get_party(id);
        if (other.live != kPartyLive)
            continue;
        if (other.attached_to == party_id)
            other.attached_to = -1;
        if (other.current_target == party_id) {
            other.current_behaviour = kBehaviourHold;
            other.current_target = kNoObject;
        }
        if (other.ai_object == party_id) {
            other.ai_behaviour = kBehaviourHold;
            other.ai_object = kNoObject;
        }
    }
    if (party.player_slot >= 0 && peers != nullptr) {
        (void)set_player_party(parties, main_party, *peers, party.player_slot, -1);
        party.player_slot = -1;
        party.control_kind = kPartyAiControlled;
    }
    if (party.tells_clients())
        party_network_events().party_removed(party_id);
}

void Game::collect_party_tree(int32_t party_id, int32_t* ids, int32_t& count) const
{
    if (count >= kMaxPartyTree || !party_exists(party_id))
        return;
    ids[count++] = party_id;
    for (const int32_t rider : get_party(party_id)->attached_parties)
        collect_party_tree(rider, ids, count);
}

int32_t Game::get_root_party(int32_t party_id) const
{
    // A loop read from a savegame ends the walk after as many steps as
    // there are parties.
    int32_t root = party_id;
    for (int32_t steps = 0; steps < parties.entry_count() && party_exists(root); ++steps) {
        const int32_t host = get_party(root)->attached_to;
        if (host < 0 || !party_exists(host))
            break;
        root = host;
    }
    return root;
}

}  // namespace zyn::campaign
