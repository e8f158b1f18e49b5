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
#include <vector>

#include "core/math/vec3.h"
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
    // Agent `agent` makes `sound` (sound_type 0: an engine slot, 1 and 2: a
    // module sound on voice channel 1 or 2) at `position` with `pitch`;
    // `own` when it is the player's own agent; `volume_class` 0, 2 or 4.
    agent_sound = 3,
    // A hit between `agent` and `other_agent` (either -1), each with its
    // offset to the hit, along `direction`, of `strength` and `damage_type`.
    hit_effects = 4,
    // Mission object `object` was added for `agent`, resting on `other_object` (-1: none); to every peer.
    object_spawned = 5,
    agent_jump = 6,      // the agent jumped; to every peer but `except_player`
    agent_mount = 7,     // rider `agent` mounted `other_agent` (-1: dismounted), with the rider's `cells`; to every peer
    horse_rider = 8,     // horse `agent` carries rider `other_agent` (-1: none); to every peer
    agent_kick = 9,      // the agent kicks; to every peer
    agent_removed = 10,  // agent `agent` left the mission; to every peer
    prop_hit = 11,       // `agent` struck scene prop `object` at `frame`, leaving `value` hit points;
                         // flags bit 0: by a missile; to every peer
    division_commander = 12, // `agent` (-1 none) commands `division` of the player's command group; to `player`
    // The agents' events of the frame, to every peer but `except_player` (-1: none).
    agent_fade = 13,      // `agent` fades out and becomes a corpse
    agent_fall = 14,      // `agent` starts falling; `value` 1 with the fall action
    agent_cell_step = 15, // `agent`'s network cell steps by one along axis `value` (0..2); `flags` 1: down
    missile_launched = 16,   // missile `missile` flies; to every peer
    missile_ended = 17,      // missile `missile` ended without sticking; to every peer
    missile_in_scene = 18,   // stuck at `frame` in the world; to every peer
    missile_in_bone = 19,    // stuck in `agent`'s `bone` at `frame` (bone space); to every peer
    missile_in_object = 20,  // stuck in mission object `object` at `frame`; to every peer
    missile_in_shield = 21,  // stuck in `agent`'s held shield at `frame`; to every peer
    release_request = 22,   // a client asks to release its shot; `counter` its random draws
    // A battle-order line for `player`: commanding `agent`, kind `value` (0 a
    // selection, 1 an order) and its `values`.
    order_message = 23,
    agent_spawned = 24,     // agent `agent` entered the mission; to every peer
    // Deaths: `agent` fell to `other_agent` (-1 none) with kill icon `value`;
    // `flags` how it fell (0 plain, 2 with death action `counter`), `cells`
    // its network cells; to every peer.
    agent_death = 25,
    // Script operations on agents: factor `value` (0 accuracy, 1 speed, 2
    // reload, 3 prop-use time) of `agent` became `strength`; to every peer.
    agent_factor = 26,
    // Scene prop operations of the scripts; to every peer.
    prop_animation = 27,       // `object` moves to `frame` over `seconds`; flags bit 0: turning `value` hundredths of a degree
    prop_animation_stop = 28,  // `object` stops where it stands
    prop_position = 29,        // `object` stands at `frame` at once
};

struct MissionEvent {
    MissionEventKind kind = MissionEventKind::attack_delay;
    int32_t player = -1;  // the network player to send to; -1: every connected peer
    int32_t agent = -1;
    float seconds = 0.0f;
    int32_t object = -1;  // a mission object id
    int32_t sound = -1;
    uint32_t flags = 0;
    int32_t sound_type = 0;
    bool own = false;
    core::Vec3 position;
    float pitch = 1.0f;
    int32_t volume_class = 0;
    int32_t other_agent = -1;
    core::Vec3 offset;
    core::Vec3 other_offset;
    core::Vec3 direction;
    float strength = 0.0f;
    int32_t damage_type = 0;
    int32_t other_object = -1;
    std::array<int32_t, 3> cells{};  // an agent's network cells (x, y, z)
    int32_t except_player = -1;      // the network player not to send to; -1: none
    core::Position frame;  // where a prop was struck
    int32_t value = 0;     // a prop's hit points after the hit
    int32_t division = -1;
    int32_t missile = -1;  // a missile id
    int32_t bone = -1;
    int32_t counter = 0;
    std::vector<int32_t> values;  // an order message's values
};

// A network player waiting to enter the mission with an agent of its own.
constexpr int32_t kJoiningItemSlots = 10;
constexpr int32_t kJoiningHorseSlot = 8;
struct JoiningPlayer {
    int32_t team = -1;
    int32_t troop = -1;
    int32_t group = 0;  // the template group it asked to enter at (the script's choice)
    std::array<int32_t, kJoiningItemSlots> items{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // chosen kinds, -1 none
    std::array<int32_t, kJoiningItemSlots> item_values{};  // below 1: the slot counts as the troop's own
};

// Fields of an agent's replication entry that the mission writes.
constexpr int32_t kReplicatedHorseYaw = 1;     // a horse's facing yaw
constexpr int32_t kReplicatedHorseSpeed = 2;   // a horse's forward speed (float)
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
    // Sets a float field of an agent's outgoing replication entry, stamped
    // with the next version when it changed.
    virtual void set_replicated_float(int32_t agent, int32_t field, float value)
    {
        (void)agent, (void)field, (void)value;
    }
    // One-bit option `index` of the multiplayer mission options the server
    // sets (3: a friendly rider's horse bumps infantry); 0 when unset.
    [[nodiscard]] virtual int32_t mission_option(int32_t index) const
    {
        (void)index;
        return 0;
    }
    // Sets a vector field of an agent's outgoing replication entry, stamped
    // with the next version when it changed.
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
    // The score of player slot `player` (signed 16 bits); 0 when unknown.
    [[nodiscard]] virtual int32_t player_score(int32_t player) const
    {
        (void)player;
        return 0;
    }
    // The team (0 or 1) of player slot `player`; -1 when none.
    [[nodiscard]] virtual int32_t player_team(int32_t player) const
    {
        (void)player;
        return -1;
    }
    // The network player this program plays as; -1 when none.
    [[nodiscard]] virtual int32_t local_player() const { return -1; }
    // The team of the local network player; -1 when none.
    [[nodiscard]] virtual int32_t local_player_team() const { return -1; }
    // Whether the player's peer has entered the mission and is ready for its events.
    [[nodiscard]] virtual bool is_peer_in_mission(int32_t player) const
    {
        (void)player;
        return false;
    }
    // The agent the player's peer controls; -1 when none.
    [[nodiscard]] virtual int32_t peer_agent(int32_t player) const
    {
        (void)player;
        return -1;
    }
    // Where the player's peer looks from (its camera).
    [[nodiscard]] virtual core::Vec3 peer_position(int32_t player) const
    {
        (void)player;
        return core::Vec3();
    }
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
    // The random sequence shared with player slot `player` (the spread of
    // its shots); null when there is none, and rand() decides.
    [[nodiscard]] virtual PlayerRandomSequence* random_sequence(int32_t player)
    {
        (void)player;
        return nullptr;
    }
    // The server's combat speed, 0 (slowest) to 4 (fastest).
    [[nodiscard]] virtual int32_t combat_speed() const { return 2; }
    // Server: the number of player slots; the player of a slot that is
    // connected and ready, asked to spawn, plays on a team (not 2 or 3)
    // and has a troop, as it asked (false for any other).
    [[nodiscard]] virtual int32_t player_slot_count() const { return 0; }
    [[nodiscard]] virtual bool joining_player(int32_t player, JoiningPlayer& joining) const
    {
        (void)player, (void)joining;
        return false;
    }
    // Server: the player's agent was spawned (-1: none could be); its
    // request and chosen items are used up.
    virtual void joining_player_spawned(int32_t player, int32_t agent) { (void)player, (void)agent; }
    // Players' agents: player slot `player` controls `agent` from now (its
    // takeover done); a server tells every peer.
    virtual void set_player_agent(int32_t player, int32_t agent) { (void)player, (void)agent; }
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
