#pragma once
// What the mission and its agents ask of the multiplayer runtime, which is
// built above them: the lock of the hand-over between the network threads
// and the main thread, whether a player's peer is connected, the agents'
// replicated values, and the events the mission sends to players. The
// network library implements it and the program's wiring installs it; the
// default is a game without peers, whose values and events go nowhere.
// The network mode itself is the game context's (core/context/game_context.h).

#include <array>
#include <cstdint>

#include "core/math/vec3.h"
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
    // The agents' events of the frame, to every peer but `except_player` (-1: none).
    agent_fade = 3,       // `agent` fades out and becomes a corpse
    agent_mount = 4,      // rider `agent` sits on horse `other` (-1: none), at its network `cells`
    horse_rider = 5,      // horse `agent` carries rider `other` (-1: none)
    agent_fall = 6,       // `agent` starts falling; `value` 1 with the fall action
    agent_cell_step = 7,  // `agent`'s network cell steps by one along axis `value` (0..2); `flags` 1: down
};

struct MissionEvent {
    MissionEventKind kind = MissionEventKind::attack_delay;
    int32_t player = -1;  // the network player to send to; -1: every connected peer
    int32_t agent = -1;
    float seconds = 0.0f;
    int32_t object = -1;  // a mission object id
    int32_t sound = -1;
    uint32_t flags = 0;
    int32_t other = -1;             // a second agent id
    std::array<int32_t, 3> cells{};  // network cells: floor(x / 20), floor(y / 20), floor(z / 20)
    int32_t value = 0;
    int32_t except_player = -1;     // a network player left out of a broadcast; -1 none
};

// Fields of an agent's replication entry that the mission writes.
constexpr int32_t kReplicatedHorseYaw = 1;     // a horse's facing yaw
constexpr int32_t kReplicatedLowerAction = 4;  // channel 0's request as sent
constexpr int32_t kReplicatedUpperAction = 5;  // channel 1's request as sent
constexpr int32_t kReplicatedLookYaw = 6;      // a human's look yaw
constexpr int32_t kReplicatedLookZ = 7;        // a human's look direction z
// Vector fields of an agent's replication entry.
constexpr int32_t kReplicatedCellOffset = 0;   // the position within the agent's network cell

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
    // Sets a float or vector field of an agent's outgoing replication
    // entry, stamped with the next version when it changed.
    virtual void set_replicated_float(int32_t agent, int32_t field, float value)
    {
        (void)agent, (void)field, (void)value;
    }
    virtual void set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value)
    {
        (void)agent, (void)field, (void)value;
    }
    // Queues an event of the mission for its player (or every peer).
    virtual void send_event(const MissionEvent& event) { (void)event; }
    // On clients: the mission-clock tick at which the server's last time
    // event arrived; 0 before any.
    [[nodiscard]] virtual uint64_t last_server_time_stamp() const { return 0; }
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
