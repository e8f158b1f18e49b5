#pragma once
// The mission side of a network session: what the session's handlers do to
// the game it connects, called directly.
//
// A server reads its mission's agents for the refresh, sends a joining
// player every live agent, missile and added object, applies a player's
// controls and requests (release, use a prop, pick up, drop, order point)
// to that player's own agent, hands its script events to the module and
// runs the mission template's player-joined triggers. A client reads the
// mission's creation events and applies the server's events, the agents'
// replicated values and its own agent's correction to its mission, each id
// checked first, and shows the player why its connection ended.
//
// The mission is the session's own (a test's, the battle runner's) or, for
// the program's session, whichever mission runs now. What no code of this
// program acts on (chat, a player leaving, the announced mission's start)
// goes only into the record, the last kRecordLimit things the side was
// handed, which the log and tests read.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "network/join/join_messages.h"
#include "network/session/agent_snapshot.h"
#include "wire/events/event_bit_widths.h"

namespace zyn::mission {
class Mission;
}
namespace zyn::wire {
class BitStream;
struct NetworkEvent;
}  // namespace zyn::wire

namespace zyn::network {

struct MissionDescription;

class SessionMissionSide {
public:
    static constexpr size_t kRecordLimit = 256;

    struct Told {
        enum class Kind : uint8_t { client_event, server_event, full_state, joined, left, started, ended, agent_field };
        Kind kind = Kind::client_event;
        int32_t player = -1;  // or the agent, for agent_field
        int32_t value = 0;    // the field, the status, the event type or the started mission's site
        EventValues event;
        ReplicatedAgentValue agent_value;
    };

    // Acts on the program's running mission, whichever it is at the time.
    SessionMissionSide() = default;
    // Acts on this mission alone; null: on none.
    explicit SessionMissionSide(mission::Mission* own) : m_own(own), m_follows_running(false) {}
    SessionMissionSide(const SessionMissionSide&) = delete;
    SessionMissionSide& operator=(const SessionMissionSide&) = delete;

    void set_mission(mission::Mission* own)
    {
        m_own = own;
        m_follows_running = false;
    }
    // The widths of the session's module (both ends compute the same).
    void set_event_widths(const wire::EventBitWidths& widths) { m_widths = widths; }
    [[nodiscard]] mission::Mission* target_mission() const;

    // Server side.
    // The mission's agents by id (index = agent id), at most the replicated
    // count; without a mission, agents_without_mission as they are.
    void collect_agents(std::vector<AgentSnapshot>& agents) const;
    // The rest of a joining player's full state (the session has sent teams
    // and players), through `send` in the player's event form: every live
    // agent with its four sent factors, every missile, every added object,
    // and each scene prop that moved from where it started or is moving.
    void send_full_state(int32_t player, const EventContext& context,
                         const std::function<void(const wire::NetworkEvent&)>& send);
    // A client event of a game-owned type, read whole and newer, from a
    // connected player; a release request marks the agent that player
    // controls, and no other; a script event runs the module's network
    // message script with the player's index.
    void apply_client_event(int32_t player, const EventValues& event);
    // A connected player asks something of its agent: use a scene prop (the
    // prop, the stop flag), pick up an item (the object), drop what a hand
    // wields (the hand) or send its divisions to a point (the point). Only
    // `agent`, the one its peer names, and only when it is that player's,
    // is asked.
    void apply_agent_request(int32_t player, int32_t agent, const EventValues& event);
    // The control input a client sent for its live agent (not a horse): with
    // `input_read` the held input word and the look of the newest packet,
    // and the one-frame commands the packet's control events carried, for
    // the agent's next step.
    void apply_control_state(int32_t agent, const ControlState& control, bool input_read, uint32_t commands) const;
    // The player joined the running mission (its triggers of code -15; a
    // networked campaign's server runs the campaign's of that code), or
    // left it: its triggers of code -29 run with the player's slot (a
    // networked campaign's server runs the campaign's simple triggers of
    // that code instead), then the player's agent (when alive) dies.
    void player_joined(int32_t player, bool campaign_server = false);
    void player_left(int32_t player, int32_t agent = -1, bool campaign_server = false);
    // The mission options the mission's own rules read, its one-bit ones:
    // the first (players block in the direction they choose), the fourth
    // (a friendly rider's horse bumps infantry) and the fifth.
    void apply_mission_options(const MissionOptions& options);
    // An old server's mount controls: the two movement values of the local
    // player's horse, when the player rides one.
    void apply_mount_controls(float x, float y);
    // A hit's push of a dead agent whose ragdoll is active, at the bone.
    void apply_ragdoll_impulse(int32_t agent, int32_t bone, const core::Vec3& impulse);
    // Kills the agent when it is a live, alive one of the mission (no killer).
    void kill_agent(int32_t agent);
    // A player no longer controls the agent (when it is a live one).
    void release_player_agent(int32_t agent);
    // Both sides: whether the agent is a live, alive one of the mission, and
    // the mission's relation of team a to team b (0 without a mission or
    // outside teams 0..7).
    [[nodiscard]] bool is_agent_alive(int32_t agent) const;
    [[nodiscard]] int32_t team_relation(int32_t team_a, int32_t team_b) const;

    // Client side.
    // A server event of a game-owned type, read whole and newer.
    void apply_server_event(const EventValues& event);
    // A replicated agent field arrived (or is due again): applied to the
    // mission's agent of that id.
    // `again`: a value the server has not sent for a while, applied anew.
    void apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value, bool again = false);
    // The local player's live agent's control input to send (its look, its
    // command word and its two input words); false without one.
    [[nodiscard]] bool local_control_state(ControlState& control) const;
    // The server's echo of the local player's agent: the mission corrects it.
    void apply_own_agent_state(const OwnAgentState& state);
    // The site of an announced mission loaded and matched.
    void start_mission(const MissionDescription& mission);
    // The connection ended with a status code (a join refusal, 9 lost,
    // 12 kicked): the player is told on screen and in the log.
    void connection_ended(int32_t status);

    // Both sides: a payload the mission defines (its creation events), read
    // whole into values; false when the payload is unknown, which makes the
    // packet unreadable.
    bool read_foreign_payload(EventDirection direction, int32_t type, wire::BitStream& stream,
                              EventValues& values) const;

    // A copy of what was told, oldest first.
    [[nodiscard]] std::vector<Told> told() const;
    [[nodiscard]] int32_t count(Told::Kind kind) const;

    // A server without a mission replicates these (the packet builds' tests
    // give a field of agents whose every value they choose).
    std::vector<AgentSnapshot> agents_without_mission;

private:
    void remember(Told told);

    mission::Mission* m_own = nullptr;
    bool m_follows_running = true;
    wire::EventBitWidths m_widths;
    mutable std::mutex m_mutex;
    std::deque<Told> m_told;  // oldest first; the oldest leaves when full
};

// The language key of a connection status's message; null for a status
// that shows nothing (6 and above 16, or an unknown one).
[[nodiscard]] const char* connection_status_message_key(int32_t status);

}  // namespace zyn::network
