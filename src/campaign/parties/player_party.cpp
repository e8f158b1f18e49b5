/*
 * Moves a session player from one party to another, keeping the peer's party, the party's player
 * slot and control kind, and the main party in step. The two-sided change is made under the
 * session's lock, which is released before the clients are told.
 */
#include "campaign/parties/player_party.h"

#include <mutex>

#include "campaign/parties/party_network_events.h"
#include "campaign/parties/party_table.h"
#include "core/context/game_context.h"

namespace zyn::campaign {

namespace {

Party* find_live_party(PartyTable& parties, int32_t id)
{
    Party* party = id >= 0 && id < parties.ids_issued() ? parties.find_party(id) : nullptr;
    return party && party->live == kPartyLive ? party : nullptr;
}

}  // namespace

bool set_player_party(PartyTable& parties, int32_t& main_party, const wire::SessionPeers& peers, int32_t player,
                      int32_t party)
{
    if (!peers.lock || !peers.table)
        return false;
    {
        std::lock_guard<std::recursive_mutex> hold(*peers.lock);
        wire::PeerTable& table = *peers.table;
        if (!table.is_valid_slot(player))
            return false;
        wire::Peer& peer = table.peer_at(player);
        // The old party is freed before the new one is bound. Binding a player to the party it
        // already leads thus ends with it bound; the other order would hand it to the AI.
        if (Party* previous = find_live_party(parties, peer.party)) {
            previous->player_slot = -1;
            previous->control_kind = kPartyAiControlled;
        }
        peer.party = party;
        const bool local = player == table.local_player_index;
        if (Party* bound = find_live_party(parties, party)) {
            bound->player_slot = player;
            bound->control_kind = local ? kPartyLocalPlayerControl : kPartyRemotePlayerControl;
        }
        if (local)
            main_party = party < 0 ? 0 : party;
    }
    if (core::game_context().is_campaign_server())
        party_network_events().player_party_bound(player, party);
    return true;
}

}  // namespace zyn::campaign
