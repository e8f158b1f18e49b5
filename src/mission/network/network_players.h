#pragma once
// The network players as the mission sees them, read and written straight
// in the session's peer table (wire/peer.h) under the session's lock: a
// player is a slot of the table, and on a client slot 0 is the server,
// whose round trip and shot draws stand for the local player's. Without a
// session every player is absent. Each call takes the lock for itself;
// code that must see the table unchanged across calls holds a
// NetworkHandOverLock around them.

#include <array>
#include <cstdint>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "wire/peers/session_peers.h"

namespace zyn::mission {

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

class NetworkPlayers {
public:
    explicit NetworkPlayers(const wire::SessionPeers& peers) : m_peers(peers) {}

    // Whether the peer of player slot `player` is connected.
    [[nodiscard]] bool is_peer_connected(int32_t player) const;
    // Connected, and entered the mission: ready for its events.
    [[nodiscard]] bool is_peer_in_mission(int32_t player) const;
    // The name of a connected player; empty when none.
    [[nodiscard]] core::EngineString player_name(int32_t player) const;
    // A connected player's script slot: 0 beyond its slots or for no
    // player. Setting grows the player's slots to hold the slot.
    [[nodiscard]] int64_t player_slot(int32_t player, int32_t index) const;
    void set_player_slot(int32_t player, int32_t index, int64_t value) const;
    // A connected player's face keys (four words); zeros when none.
    [[nodiscard]] std::array<uint64_t, 4> player_face_keys(int32_t player) const;
    void set_player_face_keys(int32_t player, const std::array<uint64_t, 4>& keys) const;
    // What a connected player is called (Peer::display_name); empty when none.
    [[nodiscard]] core::EngineString player_display_name(int32_t player, bool own) const;
    // The round trip the server measured itself with its own pings (never a
    // value the client reports), 0..1000 ms; on a client, its server's; 0
    // when unknown.
    [[nodiscard]] int32_t player_ping(int32_t player) const;
    // A connected player's score (signed 16 bits); 0 when none.
    [[nodiscard]] int32_t player_score(int32_t player) const;
    // A connected player's team (0, 1; 2 and 3 spectators and unassigned); -1 when none.
    [[nodiscard]] int32_t player_team(int32_t player) const;
    // The network player this program plays as, and its team; -1 when none.
    [[nodiscard]] int32_t local_player() const;
    [[nodiscard]] int32_t local_player_team() const;
    // The agent the player's peer controls; -1 when none.
    [[nodiscard]] int32_t peer_agent(int32_t player) const;
    // Where a connected player's peer looks from (its agent or camera).
    [[nodiscard]] core::Vec3 peer_position(int32_t player) const;
    // The random sequence shared with the player (the spread of its shots;
    // a client draws from its server slot's copy); null when there is none,
    // and rand() decides.
    [[nodiscard]] wire::PlayerRandomSequence* random_sequence(int32_t player) const;

    // Server: the number of player slots; 0 on a client.
    [[nodiscard]] int32_t player_slot_count() const;
    // Server: the player of a slot that is connected and in the mission,
    // asked to spawn (its choice set) and has a troop, as it asked; false
    // for any other.
    [[nodiscard]] bool joining_player(int32_t player, JoiningPlayer& joining) const;
    // Server: the player's agent was spawned (-1: none could be); its
    // request and chosen items are used up.
    void joining_player_spawned(int32_t player, int32_t agent) const;
    // Player slot `player` no longer controls `agent` (-1: whatever it
    // controls), which left the mission.
    void release_player_agent(int32_t player, int32_t agent) const;

private:
    [[nodiscard]] const wire::Peer* connected_peer(int32_t player) const;
    [[nodiscard]] wire::Peer* slot(int32_t player) const;

    wire::SessionPeers m_peers;
};

// The players of the network the mission is wired to.
[[nodiscard]] NetworkPlayers network_players();

// What the mission keeps of a network game's settings and clock beside the
// players: the battle's combat speed and one-bit options the server sets,
// and on clients when the server's time was last heard. A network game
// writes them; the defaults are a game that set none.
struct NetworkGameValues {
    static constexpr int32_t kDefaultCombatSpeed = 2;
    int32_t combat_speed = kDefaultCombatSpeed;  // 0 (slowest) .. 4 (fastest)
    uint32_t options = 0;                        // bit i: mission option i (3: a friendly rider's horse bumps infantry)
    uint64_t last_server_time_stamp = 0;         // mission-clock tick of the server's last time event; 0 before any

    // Option `index` (0..31) as 0 or 1; 0 outside.
    [[nodiscard]] int32_t mission_option(int32_t index) const
    {
        return index >= 0 && index < 32 ? static_cast<int32_t>((options >> index) & 1u) : 0;
    }
};

}  // namespace zyn::mission
