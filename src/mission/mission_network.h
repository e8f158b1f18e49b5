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

struct PlayerRandomSequence;

// The mission's events that the network side builds and sends.
enum class MissionEventKind : int32_t {
    attack_delay = 0,    // the agent may not attack for `seconds`; to the agent's player
    object_removed = 1,  // mission object `object` left the mission; to every peer
    object_sound = 2,    // mission object `object` plays `sound` with `flags`; to every peer
    object_spawned = 3,  // mission object `object` joined (placed on `agent`'s behalf); to every peer
    missile_launched = 4,   // missile `missile` flies; to every peer
    missile_ended = 5,      // missile `missile` ended without sticking; to every peer
    missile_in_scene = 6,   // stuck at `frame` in the world; to every peer
    missile_in_bone = 7,    // stuck in `agent`'s `bone` at `frame` (bone space); to every peer
    missile_in_object = 8,  // stuck in mission object `object` at `frame`; to every peer
    missile_in_shield = 9,  // stuck in `agent`'s held shield at `frame`; to every peer
    release_request = 10,   // a client asks to release its shot; `counter` its random draws
};

struct MissionEvent {
    MissionEventKind kind = MissionEventKind::attack_delay;
    int32_t player = -1;  // the network player to send to; -1: every connected peer
    int32_t agent = -1;
    float seconds = 0.0f;
    int32_t object = -1;  // a mission object id
    int32_t sound = -1;
    uint32_t flags = 0;
    int32_t missile = -1;  // a missile id
    int32_t bone = -1;
    int32_t counter = 0;
    core::Position frame;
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
    // The random sequence shared with player slot `player` (the spread of
    // its shots); null when there is none, and rand() decides.
    [[nodiscard]] virtual PlayerRandomSequence* random_sequence(int32_t player)
    {
        (void)player;
        return nullptr;
    }
    // The server's combat speed, 0 (slowest) to 4 (fastest).
    [[nodiscard]] virtual int32_t combat_speed() const { return 2; }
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
