#pragma once
// NetworkGame: what the network asks of the game it connects, where that
// game lives in subsystems the network core does not reach itself (the
// mission's agents, missiles and objects, the campaign's parties, the
// battle and message windows, the module's hook scripts). The network core
// handles the connection, the join, the players and the replicated values;
// every other event it reads whole and hands over here, decoded.
//
// One seam holds the program's implementation (wire_program sets it); each
// NetworkSession takes it unless it is given its own (tests run a server and
// clients in one process, each with its own game). The default records what
// it is told, so a test or a log can see it, and answers as a game without
// a mission would: no agents, no state to send.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "core/math/vec3.h"
#include "network/event_catalogue.h"
#include "network/event_values.h"

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core
namespace zyn::wire { class BitStream; }

namespace zyn::network {

struct MissionDescription;

// The control input of a player's agent (40 bytes on the wire's side: a look
// vector, the control flags and two further words).
struct ControlState {
    core::Vec3 look{0.0f, 1.0f, 0.0f};
    uint32_t flags = 0;
    uint32_t words[2] = {0, 0};
    float yaw = 0.0f;  // radians, from the look vector's horizontal part
    core::Vec3 camera;       // the spectator camera's position, sent while there is no live agent
};

// Agent fields the server takes from the agent itself at each refresh
// (3 and 8 to 28; the others come from the setters), by field number.
constexpr int32_t kAgentFieldCount = 29;

// The server's state of a client's own agent, echoed in its packets: the
// client's clock up to which the server applied its input, and where that
// left the agent (its horse when it rides).
struct OwnAgentState {
    uint64_t acknowledged = 0;
    core::Vec3 position;
    float side_speed = 0.0f;
    float forward_speed = 0.0f;
    float facing_yaw = 0.0f;
};

// What replication reads of one agent on the server, once a frame.
struct AgentSnapshot {
    bool live = false;       // the id names an agent of the mission
    bool alive = false;      // its status is alive
    bool is_horse = false;
    int32_t rider = -1;      // for a horse
    int32_t mount = -1;      // for a rider
    core::Vec3 position;
    core::Vec3 facing{0.0f, 1.0f, 0.0f};  // horizontal direction it looks at
    float motion[3] = {0.0f, 0.0f, 0.0f};  // three motion values echoed to its player
    int32_t fields[kAgentFieldCount] = {};  // integer fields 3, 8..28 (others unused)
};

// A replicated agent value as it arrived on a client.
struct ReplicatedAgentValue {
    int32_t integer = 0;
    float number = 0.0f;
    core::Vec3 vector;
};

class NetworkGame {
public:
    virtual ~NetworkGame() = default;

    // Server side.
    // The mission's agents by id (index = agent id); empty without a mission.
    virtual void collect_agents(std::vector<AgentSnapshot>& agents) { agents.clear(); }
    // The control state a client sent for its live agent.
    virtual void apply_control_state(int32_t agent, const ControlState& control) {}
    // A client event of a game-owned type, read whole and newer, from a connected player.
    virtual void apply_client_event(int32_t player, const EventValues& event) {}
    // The player's mission_ready matched: the rest of the full state (agents,
    // missiles, mission objects) goes to it through `send` (the network
    // core has sent teams and players).
    virtual void send_full_state(int32_t player, const std::function<void(const wire::NetworkEvent&)>& send) {}
    // The player joined the running mission (its triggers of code -15), or left it.
    virtual void player_joined(int32_t player) {}
    virtual void player_left(int32_t player) {}

    // Client side.
    // A server event of a game-owned type, read whole and newer.
    virtual void apply_server_event(const EventValues& event) {}
    // A replicated agent field arrived (or is due again).
    virtual void apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value) {}
    // The local player's live agent's control state; false without one.
    virtual bool local_control_state(ControlState& control) { return false; }
    // The server's echo of the local player's agent arrived.
    virtual void apply_own_agent_state(const OwnAgentState& state) {}
    // The site of an announced mission loaded and matched: the mission starts.
    virtual void start_mission(const MissionDescription& mission) {}
    // The connection ended with a status code (a join refusal,
    // 9 lost, 12 kicked): the player is told.
    virtual void connection_ended(int32_t status) {}

    // Both sides: a payload that belongs to another subsystem (the mission's
    // spawn, missile and object states, the campaign's families, server
    // information, scene chunks). Reads it whole into values; false when
    // the payload is unknown here, which makes the packet unreadable.
    virtual bool read_foreign_payload(EventDirection direction, int32_t type, wire::BitStream& stream, EventValues& values)
    {
        return false;
    }
};

// The default: a game without a mission that remembers the last
// kRecordLimit things it was told.
class RecordingNetworkGame : public NetworkGame {
public:
    static constexpr size_t kRecordLimit = 256;

    struct Told {
        enum class Kind : uint8_t { client_event, server_event, full_state, joined, left, started, ended, agent_field };
        Kind kind = Kind::client_event;
        int32_t player = -1;  // or the agent, for agent_field
        int32_t value = 0;    // the field, the status or the event type
        EventValues event;
        ReplicatedAgentValue agent_value;
    };

    void apply_client_event(int32_t player, const EventValues& event) override;
    void send_full_state(int32_t player, const std::function<void(const wire::NetworkEvent&)>& send) override;
    void player_joined(int32_t player) override;
    void player_left(int32_t player) override;
    void apply_server_event(const EventValues& event) override;
    void apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value) override;
    void start_mission(const MissionDescription& mission) override;
    void connection_ended(int32_t status) override;

    // A copy of what was told, oldest first.
    [[nodiscard]] std::vector<Told> told() const;
    [[nodiscard]] int32_t count(Told::Kind kind) const;
    void forget();

protected:
    void remember(Told told);

private:
    mutable std::mutex m_mutex;
    std::deque<Told> m_told;  // oldest first; the oldest leaves when full
};

core::Seam<NetworkGame>& network_game_seam();
NetworkGame& network_game();
void set_network_game(NetworkGame* game);  // null restores the default

}  // namespace zyn::network
