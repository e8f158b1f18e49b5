#pragma once
// What the mission and its agents ask of the multiplayer runtime, which is
// built above them: the session's peer table and lock (the players' slots,
// which the mission reads and writes itself through network_players.h), the
// agents' replicated values, the events the mission sends to players, and
// the hand-over of an agent to a player, which every peer is told of. The
// network library implements it and the program's wiring installs it; the
// default is a game without peers, whose values and events go nowhere.
// The network mode itself is the game context's (core/context/game_context.h).

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/math/vec3.h"
#include "core/math/position.h"
#include "core/text/engine_string.h"
#include "wire/peers/session_peers.h"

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
    // Agent `agent` makes `sound` (sound_type 0: an engine slot, 1 and 2: a
    // module sound on voice channel 1 or 2) at `position` with `pitch`;
    // `own` when it is the player's own agent; `volume_class` 0, 2 or 4.
    agent_sound = 3,
    // A hit between `agent` and `other_agent` (either -1), each with its
    // offset to the hit, along `direction`, of `strength` and `damage_type`.
    hit_effects = 4,
    // Mission object `object` was added for `agent`, resting on `other_object` (-1: none); to every peer.
    object_spawned = 5,
    agent_jump = 6,   // the agent jumped; to every peer but `except_player`
    agent_mount = 7,  // rider `agent` mounted `other_agent` (-1: dismounted), with the rider's `cells`; to every peer
    horse_rider = 8,  // horse `agent` carries rider `other_agent` (-1: none); to every peer
    agent_kick = 9,   // the agent kicks; to every peer
    agent_removed = 10,       // agent `agent` left the mission; to every peer
    prop_hit = 11,            // `agent` struck scene prop `object` at `frame`, leaving `value` hit points;
                              // flags bit 0: by a missile; to every peer
    division_commander = 12,  // `agent` (-1 none) commands `division` of the player's command group; to `player`
    // The agents' events of the frame, to every peer but `except_player` (-1: none).
    agent_fade = 13,         // `agent` fades out and becomes a corpse
    agent_fall = 14,         // `agent` starts falling; `value` 1 with the fall action
    agent_cell_step = 15,    // `agent`'s network cell steps by one along axis `value` (0..2); `flags` 1: down
    missile_launched = 16,   // missile `missile` flies; to every peer
    missile_ended = 17,      // missile `missile` ended without sticking; to every peer
    missile_in_scene = 18,   // stuck at `frame` in the world; to every peer
    missile_in_bone = 19,    // stuck in `agent`'s `bone` at `frame` (bone space); to every peer
    missile_in_object = 20,  // stuck in mission object `object` at `frame`; to every peer
    missile_in_shield = 21,  // stuck in `agent`'s held shield at `frame`; to every peer
    release_request = 22,    // a client asks to release its shot; `counter` its random draws
    // A battle-order line for `player`: commanding `agent`, kind `value` (0 a
    // selection, 1 an order) and its `values`.
    order_message = 23,
    agent_spawned = 24,  // agent `agent` entered the mission; to every peer
    // Deaths: `agent` fell to `other_agent` (-1 none) with kill icon `value`;
    // `flags` how it fell (0 plain, 2 with death action `counter`), `cells`
    // its network cells; to every peer.
    agent_death = 25,
    // Script operations on agents: factor `value` (0 accuracy, 1 speed, 2
    // reload, 3 prop-use time) of `agent` became `strength`; to every peer.
    agent_factor = 26,
    // Scene prop operations of the scripts; to every peer.
    prop_animation =
        27,  // `object` moves to `frame` over `seconds`; flags bit 0: turning `value` hundredths of a degree
    prop_animation_stop = 28,  // `object` stops where it stands
    prop_position = 29,        // `object` stands at `frame` at once
    // The agent of network player `player` began using scene prop `object`; to `player`.
    prop_used = 30,
    // A missile of `player`'s agent struck an agent; to that player, who hears it.
    hit_confirmed = 31,
    // A script made AI agent `agent` jump (it chose its movement from its
    // speed and its jump cooldown restarted); to every peer.
    agent_scripted_jump = 32,
    // `object` stands at `frame` and moves on to `target` over `seconds`,
    // turning as prop_animation does; a joining peer learns so of a running animation.
    prop_animation_from = 33,
    // A hit pushed the agent of network player `player` by `direction`; to
    // that player, whose side moves its own agent.
    agent_knockback = 34,
    // A script's burst of `value` (the particle system kind) with `strength`
    // particles at `frame`; to the players within `radius` of it.
    particle_burst = 35,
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
    core::Position frame;            // where a prop was struck
    core::Position target;           // where a prop's animation goes (prop_animation_from)
    int32_t value = 0;               // a prop's hit points after the hit
    int32_t division = -1;
    int32_t missile = -1;  // a missile id
    int32_t bone = -1;
    int32_t counter = 0;
    std::vector<int32_t> values;  // an order message's values
    float radius = 0.0f;          // above 0: only to players whose view lies this near the frame's origin
};

// Fields of an agent's replication entry that the mission writes.
constexpr int32_t kReplicatedHorseYaw = 1;     // a horse's facing yaw
constexpr int32_t kReplicatedHorseSpeed = 2;   // a horse's forward speed (float)
constexpr int32_t kReplicatedLowerAction = 4;  // channel 0's request as sent
constexpr int32_t kReplicatedUpperAction = 5;  // channel 1's request as sent
constexpr int32_t kReplicatedLookYaw = 6;      // a human's look yaw
constexpr int32_t kReplicatedLookZ = 7;        // a human's look direction z
// Vector fields of an agent's replication entry.
constexpr int32_t kReplicatedCellOffset = 0;  // the position within the agent's network cell

// Servers from this build on changed a few movement rules (the turn of a
// released thrust, a step's slowing, a horse's backing); a client that
// joined one plays by them.
constexpr int32_t kNewerRulesServerVersion = 61;

class MissionNetwork {
public:
    virtual ~MissionNetwork() = default;
    // The session's peer table and lock, which network_players.h reads and
    // writes; both null without a session.
    [[nodiscard]] virtual wire::SessionPeers session_peers() { return {}; }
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
    // Sets a vector field of an agent's outgoing replication entry, stamped
    // with the next version when it changed.
    virtual void set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value)
    {
        (void)agent, (void)field, (void)value;
    }
    // An agent left the mission: its replicated fields go back to their
    // defaults, the incoming ones on clients (the table first grows to
    // `agent_rows` agents), the outgoing ones on servers.
    virtual void reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows)
    {
        (void)agent, (void)incoming, (void)agent_rows;
    }
    // Queues an event of the mission for its player (or every peer).
    virtual void send_event(const MissionEvent& event) { (void)event; }
    // The random value every peer of a network game shares for the mission
    // (the seed the server drew for it): it varies the battle's land alike
    // on every peer. 0 without a session.
    [[nodiscard]] virtual uint32_t shared_random_value() { return 0; }
    // Players' agents: player slot `player` controls `agent` from now (its
    // takeover done); a server tells every peer.
    virtual void set_player_agent(int32_t player, int32_t agent) { (void)player, (void)agent; }
    // The build number of the server this client joined; 0 before a join
    // is accepted, in single player and on a server. Rules the newer
    // servers brought (from build 61) apply only when it is high enough.
    [[nodiscard]] virtual int32_t joined_server_version() { return 0; }
};

core::Seam<MissionNetwork>& mission_network_seam();
MissionNetwork& mission_network();
void set_mission_network(MissionNetwork* network);  // null restores the default

// Holds the session's network lock for its life when the game is a network
// game and a session runs.
class NetworkHandOverLock {
public:
    NetworkHandOverLock();
    ~NetworkHandOverLock();
    NetworkHandOverLock(const NetworkHandOverLock&) = delete;
    NetworkHandOverLock& operator=(const NetworkHandOverLock&) = delete;

private:
    std::recursive_mutex* m_lock = nullptr;
};

}  // namespace zyn::mission
