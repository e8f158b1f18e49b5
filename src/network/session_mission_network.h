#pragma once
// The mission's network over a real session, both ways:
//
// SessionMissionNetwork is what the mission asks of the network
// (mission/mission_network.h): it hands the mission the session's peer
// table and lock (the mission reads and writes the players' slots itself),
// on a server turns the mission's events into network events for every
// peer (or the one player an event is for), keeps the agents' replicated
// values and tells every peer of a player's agent; on a client it sends
// the shot-release request. Without a session (none started) it answers
// as a game without peers.
//
// MissionNetworkGame is the network's game (network/network_game.h) with a
// mission: a client reads the three creation events and the mission's other
// events and applies them to its mission; a server sends a joining player
// every live agent, missile and added object, and applies a player's
// release request to that player's own agent.
//
// Both name their session and mission through virtuals, so the program's
// follow the network manager's session and the global mission, and a test
// gives each side its own.

#include <cstdint>

#include "mission/mission_network.h"
#include "network/network_game.h"
#include "wire/event_bit_widths.h"

namespace zyn::mission { class Mission; }

namespace zyn::network {

class NetworkSession;

class SessionMissionNetwork : public mission::MissionNetwork {
public:
    SessionMissionNetwork() = default;
    SessionMissionNetwork(NetworkSession* session, mission::Mission* mission) : m_session(session), m_mission(mission) {}

    [[nodiscard]] wire::SessionPeers session_peers() override;
    void send_event(const mission::MissionEvent& event) override;
    // Agent state: the agent code's replicated values go into the server
    // session's rows; a player's agent is set in its slot (and every peer
    // told).
    void set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked) override;
    void set_replicated_float(int32_t agent, int32_t field, float value) override;
    void set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value) override;
    void set_player_agent(int32_t player, int32_t agent) override;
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

class MissionNetworkGame : public RecordingNetworkGame {
public:
    MissionNetworkGame() = default;
    explicit MissionNetworkGame(mission::Mission* mission) : m_mission(mission) {}

    // The widths of the session's module (both ends compute the same).
    void set_event_widths(const wire::EventBitWidths& widths) { m_widths = widths; }
    void set_mission(mission::Mission* mission) { m_mission = mission; }

    void send_full_state(int32_t player, const std::function<void(const wire::NetworkEvent&)>& send) override;
    void apply_server_event(const EventValues& event) override;
    // A player's release request marks the agent that player controls, and no other.
    void apply_client_event(int32_t player, const EventValues& event) override;
    bool read_foreign_payload(EventDirection direction, int32_t type, wire::BitStream& stream, EventValues& values) override;
    // Agent state: a server reads its mission's agents for the refresh; a
    // client applies the agents' replicated values and its own agent's
    // correction to its mission, each agent id checked first.
    void collect_agents(std::vector<AgentSnapshot>& agents) override;
    void apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value) override;
    void apply_own_agent_state(const OwnAgentState& state) override;

protected:
    [[nodiscard]] virtual mission::Mission* target_mission() const { return m_mission; }

private:
    mission::Mission* m_mission = nullptr;
    wire::EventBitWidths m_widths;
};

}  // namespace zyn::network
