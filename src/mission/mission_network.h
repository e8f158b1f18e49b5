#pragma once
// What the mission and its agents ask of the multiplayer runtime, which is
// built above them: the lock of the hand-over between the network threads
// and the main thread, whether a player's peer is connected, the agents'
// replicated values, and the events the mission sends to players. The
// network library implements it and the program's wiring installs it; the
// default is a game without peers, whose values and events go nowhere.
// The network mode itself is the game context's (core/context/game_context.h).

#include <cstdint>

#include "core/math/position.h"
#include "core/text/engine_string.h"

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::mission {

// The mission's events that the network side builds and sends.
enum class MissionEventKind : int32_t {
    attack_delay = 0,    // the agent may not attack for `seconds`; to the agent's player
    object_removed = 1,  // mission object `object` left the mission; to every peer
    object_sound = 2,    // mission object `object` plays `sound` with `flags`; to every peer
    agent_removed = 3,   // agent `agent` left the mission; to every peer
    prop_hit = 4,        // `agent` struck scene prop `object` at `frame`, leaving `value` hit points;
                         // flags bit 0: by a missile; to every peer
};

struct MissionEvent {
    MissionEventKind kind = MissionEventKind::attack_delay;
    int32_t player = -1;  // the network player to send to; -1: every connected peer
    int32_t agent = -1;
    float seconds = 0.0f;
    int32_t object = -1;  // a mission object id
    int32_t sound = -1;
    uint32_t flags = 0;
    core::Position frame;  // where a prop was struck
    int32_t value = 0;     // a prop's hit points after the hit
};

// Fields of an agent's replication entry that the mission writes.
constexpr int32_t kReplicatedLowerAction = 4;  // channel 0's request as sent
constexpr int32_t kReplicatedUpperAction = 5;  // channel 1's request as sent

class MissionNetwork {
public:
    virtual ~MissionNetwork() = default;
    // Takes and gives back the network lock (nestable).
    virtual void lock_hand_over() {}
    virtual void unlock_hand_over() {}
    // Whether the peer of player slot `player` is connected (state 2).
    [[nodiscard]] virtual bool is_peer_connected(int32_t player) const
    {
        (void)player;
        return false;
    }
    // The name of the player in slot `player`; empty when none.
    [[nodiscard]] virtual core::EngineString player_name(int32_t player) const
    {
        (void)player;
        return core::EngineString();
    }
    // Sets an int field of an agent's outgoing replication entry; `marked`
    // stamps it with the next version so it is sent.
    virtual void set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked)
    {
        (void)agent, (void)field, (void)value, (void)marked;
    }
    // Queues an event of the mission for its player (or every peer).
    virtual void send_event(const MissionEvent& event) { (void)event; }
    // The ping of player slot `player` in milliseconds; 0 when unknown.
    [[nodiscard]] virtual int32_t player_ping(int32_t player) const
    {
        (void)player;
        return 0;
    }
    // The network player this program plays as; -1 when none.
    [[nodiscard]] virtual int32_t local_player() const { return -1; }
    // The team of the local network player; -1 when none.
    [[nodiscard]] virtual int32_t local_player_team() const { return -1; }
    // An agent left the mission: its replicated fields go back to their
    // defaults, the incoming ones on clients (the table first grows to
    // `agent_rows` agents), the outgoing ones on servers.
    virtual void reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows)
    {
        (void)agent, (void)incoming, (void)agent_rows;
    }
    // Player slot `player` no longer controls `agent` (it left the mission):
    // the player's agent becomes -1 and its takeover flag is cleared.
    virtual void release_player_agent(int32_t player, int32_t agent) { (void)player, (void)agent; }
    // The battle window marks the local player's blow on a prop for `seconds`.
    virtual void show_prop_hit_mark(float seconds) { (void)seconds; }
};

core::Seam<MissionNetwork>& mission_network_seam();
MissionNetwork& mission_network();
void set_mission_network(MissionNetwork* network);  // null restores the default

// Holds the network lock for its life when the game is a network game.
class NetworkHandOverLock {
public:
    NetworkHandOverLock();
    ~NetworkHandOverLock();
    NetworkHandOverLock(const NetworkHandOverLock&) = delete;
    NetworkHandOverLock& operator=(const NetworkHandOverLock&) = delete;

private:
    bool m_locked = false;
};

}  // namespace zyn::mission
