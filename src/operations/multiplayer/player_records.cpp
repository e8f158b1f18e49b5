/*
 * Holds the session's peer table locked from the construction of a HeldPlayers to its end, so the
 * records it hands out may be used only while that object lives.
 */
#include "operations/multiplayer/player_records.h"

#include "core/context/game_context.h"
#include "operations/checks/id_checks.h"

namespace zyn::operations {

HeldPlayers::HeldPlayers() : m_peers(mission::mission_network().session_peers())
{
    // A session may come without a lock; the destructor makes the same test, which keeps lock and
    // unlock paired.
    if (m_peers.lock != nullptr)
        m_peers.lock->lock();
}

HeldPlayers::~HeldPlayers()
{
    if (m_peers.lock != nullptr)
        m_peers.lock->unlock();
}

wire::Peer* HeldPlayers::checked_player(int32_t player) const
{
    if (!check_player_id(player))
        return nullptr;
    return slot(player);
}

// Gives null without a message when there is no table.
wire::Peer* HeldPlayers::slot(int32_t player) const
{
    if (m_peers.table == nullptr || !m_peers.table->is_valid_slot(player))
        return nullptr;
    return &m_peers.table->peer_at(player);
}

int32_t HeldPlayers::local_player() const { return m_peers.table != nullptr ? m_peers.table->local_player_index : -1; }

bool in_multiplayer() { return core::game_context().is_multiplayer(); }
bool on_server_side() { return core::game_context().is_server(); }
bool on_client_side() { return core::game_context().is_client(); }

}  // namespace zyn::operations
