#pragma once
// The mission's network over a real session: what the mission asks of the
// network (mission/mission_network.h). On a server it turns the mission's
// events into network events for every peer (or the one player an event is
// for), answers for the players' slots (connected, name, agent, ping, their
// shot draws) and holds the session's lock; on a client it sends the
// shot-release request. Without a session (none started) it answers as a
// game without peers. (The other way, the session's handlers acting on the
// mission, is the session's mission side, session_mission_side.h.)
//
// It names its session and mission through virtuals, so the program's
// follows the network manager's session and the global mission, and a test
// gives each side its own.

#include <cstdint>

#include "mission/mission_network.h"
#include "wire/event_bit_widths.h"

namespace zyn::mission { class Mission; }

namespace zyn::network {

class NetworkSession;

class SessionMissionNetwork : public mission::MissionNetwork {
public:
    SessionMissionNetwork() = default;
    SessionMissionNetwork(NetworkSession* session, mission::Mission* mission) : m_session(session), m_mission(mission) {}

    void lock_hand_over() override;
    void unlock_hand_over() override;
    [[nodiscard]] bool is_peer_connected(int32_t player) const override;
    [[nodiscard]] core::EngineString player_name(int32_t player) const override;
    void send_event(const mission::MissionEvent& event) override;
    // The round trip the server measured itself with its own pings (never a
    // value the client reports), 0..1000 ms; on a client, its server's.
    [[nodiscard]] int32_t player_ping(int32_t player) const override;
    [[nodiscard]] int32_t local_player() const override;
    [[nodiscard]] bool is_peer_in_mission(int32_t player) const override;
    [[nodiscard]] int32_t peer_agent(int32_t player) const override;
    [[nodiscard]] mission::PlayerRandomSequence* random_sequence(int32_t player) override;
    [[nodiscard]] int32_t player_slot_count() const override;
    // A connected, joined player whose spawn choice is set (script operation
    // 409) and who has a troop: its team, troop, group and chosen items.
    [[nodiscard]] bool joining_player(int32_t player, mission::JoiningPlayer& joining) const override;
    void joining_player_spawned(int32_t player, int32_t agent) override;
    // Agent state: the agent code's replicated values go into the server
    // session's rows; a player's agent is set in its slot (and every peer
    // told) or released.
    void set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked) override;
    void set_replicated_float(int32_t agent, int32_t field, float value) override;
    void set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value) override;
    void set_player_agent(int32_t player, int32_t agent) override;
    void release_player_agent(int32_t player, int32_t agent) override;
    // A removed agent's replicated fields: a client's incoming ones, a
    // server's outgoing ones, back to their defaults.
    void reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows) override;

protected:
    [[nodiscard]] virtual NetworkSession* session() const { return m_session; }
    [[nodiscard]] virtual mission::Mission* target_mission() const { return m_mission; }

private:
    NetworkSession* m_session = nullptr;
    mission::Mission* m_mission = nullptr;
};

}  // namespace zyn::network
