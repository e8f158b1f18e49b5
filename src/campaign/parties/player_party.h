#pragma once
// The binding of a multiplayer player to the party it leads in a networked
// campaign: the player table of the session keeps each player's party, the
// party keeps its player and who controls it.

#include <cstdint>

#include "wire/peers/session_peers.h"

namespace zyn::campaign {

class PartyTable;

// Control kinds of a party a player leads.
constexpr int32_t kPartyRemotePlayerControl = 0;
constexpr int32_t kPartyLocalPlayerControl = 2;

// Binds player slot `player` of the session to `party` (-1: none): its
// previous party goes back to the AI, the new one (when live) is led by the
// player, the local player's binding makes `main_party` that party (0 for
// none), and a campaign server tells its clients. False, and nothing
// changes, without a session or for a slot outside its table.
bool set_player_party(PartyTable& parties, int32_t& main_party, const wire::SessionPeers& peers, int32_t player,
                      int32_t party);

}  // namespace zyn::campaign
