#pragma once
// The network players' records as the multiplayer operations reach them:
// the session's peer table held under its lock for one operation, a
// player operand checked as a connected slot (check_player_id) and the
// network mode's sides.

#include <cstdint>
#include <mutex>

#include "mission/network/mission_network.h"
#include "wire/peers/peer.h"

namespace zyn::operations {

class HeldPlayers {
public:
    HeldPlayers();
    ~HeldPlayers();
    HeldPlayers(const HeldPlayers&) = delete;
    HeldPlayers& operator=(const HeldPlayers&) = delete;

    // The record of a player operand that passes the player check (which
    // reports "Invalid Player ID: %d" otherwise); null then.
    [[nodiscard]] wire::Peer* checked_player(int32_t player) const;
    // The record of a slot operand without the check; null outside the table.
    [[nodiscard]] wire::Peer* slot(int32_t player) const;
    // The player this program plays as; -1 when none.
    [[nodiscard]] int32_t local_player() const;

private:
    wire::SessionPeers m_peers;
};

// In any multiplayer mode, on the server side, on a client.
[[nodiscard]] bool in_multiplayer();
[[nodiscard]] bool on_server_side();
[[nodiscard]] bool on_client_side();

}  // namespace zyn::operations
