#pragma once
// The mission's network over a real session: what the mission asks of the
// network (mission/network/mission_network.h). It hands the mission the session's
// peer table and lock (the mission reads and writes the players' slots
// itself), on a server turns the mission's events into network events for
// every peer (or the one player an event is for), keeps the agents'
// replicated values and tells every peer of a player's agent; on a client
// it sends the shot-release request. Without a session (none started) it
// answers as a game without peers. (The other way, the session's handlers
// acting on the mission, is the session's mission side,
// session_mission_side.h.)
//
// It names its session and mission through virtuals, so the program's
// follows the network manager's session and the global mission, and a test
// gives each side its own.

#include <cstdint>

#include "mission/network/mission_network.h"
#include "wire/events/event_bit_widths.h"

namespace zyn::mission {
class Mission;
}

namespace zyn::network {

class NetworkSession;

class SessionMissionNetwork : public mission::MissionNetwork {
public:
    SessionMissionNetwork() = default;
    SessionMissionNetwork(NetworkSession* session, mission::Mission* mission) : m_session(session), m_mission(mission)
    {
    }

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
    // The seed of the mission the session plays: a server's current one, a
    // client's as the server announced it.
    [[nodiscard]] uint32_t shared_random_value() override;
    // The build number of the server the client session joined; 0 without one.
    [[nodiscard]] int32_t joined_server_version() override;

protected:
    [[nodiscard]] virtual NetworkSession* session() const { return m_session; }
    [[nodiscard]] virtual mission::Mission* target_mission() const { return m_mission; }

private:
    NetworkSession* m_session = nullptr;
    mission::Mission* m_mission = nullptr;
};

}  // namespace zyn::network
