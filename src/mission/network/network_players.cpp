/*
 * Looks up and changes what a network session keeps per player, addressed by player number, for
 * the mission code. A NetworkPlayers handle works on the session's peer table: a call takes the
 * table's lock through TableHold, finds the peer with slot or connected_peer, and answers with a
 * neutral value such as 0 or -1 when there is none. Spawning runs in order: joining_player reports
 * a finished choice, joining_player_spawned stores the agent and clears that choice, and
 * release_player_agent later detaches the agent.
 */
#include "mission/network/network_players.h"

#include <algorithm>

#include "mission/network/mission_network.h"

namespace zyn::mission {

namespace {

constexpr int32_t kMaxPing = 1000;  // ms
constexpr int32_t kServerSlot = 0;  // a client's slot of its server

// The session's lock for the life of a read; none without a session.
class TableHold {
public:
    explicit TableHold(std::recursive_mutex* lock) : m_lock(lock)
    {
        if (m_lock != nullptr)
            m_lock->lock();
    }
    ~TableHold()
    {
        if (m_lock != nullptr)
            m_lock->unlock();
    }
    // A copy would unlock the mutex a second time for a single lock.
    TableHold(const TableHold&) = delete;
    TableHold& operator=(const TableHold&) = delete;

private:
    // Has to be recursive: local_player_team holds it while player_team locks it again on the same
    // thread.
    std::recursive_mutex* m_lock;
};

}  // namespace

NetworkPlayers network_players() { return NetworkPlayers(mission_network().session_peers()); }

// Takes no lock and ignores the connection state. The pointer leads into the table, so callers
// hold the lock for as long as they use it, random_sequence excepted.
wire::Peer* NetworkPlayers::slot(int32_t player) const
{
    if (m_peers.table == nullptr || !m_peers.table->is_valid_slot(player))
        return nullptr;
    return &m_peers.table->peer_at(player);
}

const wire::Peer* NetworkPlayers::connected_peer(int32_t player) const
{
    const wire::Peer* peer = slot(player);
    return peer != nullptr && peer->state == wire::PeerState::connected ? peer : nullptr;
}

bool NetworkPlayers::is_peer_connected(int32_t player) const
{
    TableHold hold(m_peers.lock);
    return connected_peer(player) != nullptr;
}

bool NetworkPlayers::is_peer_in_mission(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr && peer->joined;
}

// An index that was never written reads as 0, the same as a stored 0.
int64_t NetworkPlayers::player_slot(int32_t player, int32_t index) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    if (peer == nullptr || index < 0 || static_cast<size_t>(index) >= peer->slots.size())
        return 0;
    return peer->slots[static_cast<size_t>(index)];
}

void NetworkPlayers::set_player_slot(int32_t player, int32_t index, int64_t value) const
{
    TableHold hold(m_peers.lock);
    wire::Peer* peer = index < 0 ? nullptr : slot(player);
    if (peer == nullptr || peer->state != wire::PeerState::connected)
        return;
    // The list grows on demand: writing index 5 to a list of 2 makes it 6 long, with 2 to 4
    // reading 0.
    if (static_cast<size_t>(index) >= peer->slots.size())
        peer->slots.resize(static_cast<size_t>(index) + 1, 0);
    peer->slots[static_cast<size_t>(index)] = value;
}

// The keys are copied out before the hold unlocks, so the caller can use them without the lock.
std::array<uint64_t, 4> NetworkPlayers::player_face_keys(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr ? peer->face_keys : std::array<uint64_t, 4>{};
}

void NetworkPlayers::set_player_face_keys(int32_t player, const std::array<uint64_t, 4>& keys) const
{
    TableHold hold(m_peers.lock);
    wire::Peer* peer = slot(player);
    if (peer != nullptr && peer->state == wire::PeerState::connected)
        peer->face_keys = keys;
}

core::EngineString NetworkPlayers::player_display_name(int32_t player, bool own) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr ? peer->display_name(own) : core::EngineString();
}

core::EngineString NetworkPlayers::player_name(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr ? peer->name : core::EngineString();
}

int32_t NetworkPlayers::player_ping(int32_t player) const
{
    TableHold hold(m_peers.lock);
    if (m_peers.table == nullptr)
        return 0;
    // A client measures only its link to the server, so there the player asked for makes no
    // difference.
    const wire::Peer* peer = connected_peer(m_peers.table->is_server() ? player : kServerSlot);
    // A ping of 1500 is reported as 1000, a negative one as 0.
    return peer != nullptr ? std::clamp(static_cast<int32_t>(peer->ping), 0, kMaxPing) : 0;
}

int32_t NetworkPlayers::player_score(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr ? peer->score : 0;
}

int32_t NetworkPlayers::player_team(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr ? peer->team : -1;
}

int32_t NetworkPlayers::local_player() const
{
    TableHold hold(m_peers.lock);
    return m_peers.table != nullptr ? m_peers.table->local_player_index : -1;
}

int32_t NetworkPlayers::local_player_team() const
{
    TableHold hold(m_peers.lock);
    // The outer hold keeps the index and the team from the same moment.
    return m_peers.table != nullptr ? player_team(m_peers.table->local_player_index) : -1;
}

// Goes through slot, so a peer that is not connected still answers with the agent it holds.
int32_t NetworkPlayers::peer_agent(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = slot(player);
    return peer != nullptr ? peer->agent : -1;
}

core::Vec3 NetworkPlayers::peer_position(int32_t player) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    return peer != nullptr ? peer->view_position.origin.to_vec3() : core::Vec3();
}

wire::PlayerRandomSequence* NetworkPlayers::random_sequence(int32_t player) const
{
    // Only the main thread draws from it, so it is read without the lock.
    if (m_peers.table == nullptr)
        return nullptr;
    wire::Peer* peer = slot(m_peers.table->is_server() ? player : kServerSlot);
    return peer != nullptr ? &peer->random_sequence : nullptr;
}

// Is 0 on a client, so a loop over the players, as in Mission::reset_round, does nothing there.
int32_t NetworkPlayers::player_slot_count() const
{
    TableHold hold(m_peers.lock);
    return m_peers.table != nullptr && m_peers.table->is_server() ? m_peers.table->slot_count() : 0;
}

// On false, joining is left untouched.
bool NetworkPlayers::joining_player(int32_t player, JoiningPlayer& joining) const
{
    TableHold hold(m_peers.lock);
    const wire::Peer* peer = connected_peer(player);
    if (peer == nullptr || !peer->joined || !peer->choice_set || peer->troop < 0)
        return false;
    joining.team = peer->team;
    joining.troop = peer->troop;
    joining.group = peer->choice_value;
    for (int32_t item = 0; item < kJoiningItemSlots; ++item) {
        joining.items[static_cast<size_t>(item)] = peer->item_choice(item);
        joining.item_values[static_cast<size_t>(item)] = peer->selected_item_flags[static_cast<size_t>(item)];
    }
    return true;
}

void NetworkPlayers::joining_player_spawned(int32_t player, int32_t agent) const
{
    TableHold hold(m_peers.lock);
    wire::Peer* peer = slot(player);
    if (peer == nullptr)
        return;
    // The agent is the player's; it takes control when the script hands it over.
    if (agent >= 0)
        peer->agent = agent;
    // From here joining_player returns false until a new choice is set, so one choice does not
    // spawn twice. This happens even when agent is negative and the peer's agent was kept.
    peer->choice_set = false;
    peer->clear_item_choice();
    peer->selected_item_flags.fill(0);
}

// A negative agent releases whatever the player has. Otherwise the ids must match: with agent 12
// held, releasing 9 changes nothing, so a late call cannot detach a newer agent.
void NetworkPlayers::release_player_agent(int32_t player, int32_t agent) const
{
    TableHold hold(m_peers.lock);
    wire::Peer* peer = slot(player);
    if (peer != nullptr && (agent < 0 || peer->agent == agent))
        peer->agent = -1;
}

}  // namespace zyn::mission
