/*
 * Bridges a running mission and the network session in both directions. Going out, the mission
 * calls the adapter, which in server mode builds an event for one or many peers, or writes a value
 * into the session's agent rows. Coming in, decoded events and agent field values reach the game
 * class, which hands them to its recording base first and then changes the mission. Both ends must
 * use equal bit widths, or a payload would be read differently from how it was built. Session and
 * mission are looked up afresh on each call and either may be null, so each use is preceded by a
 * check.
 */
#include "network/session_mission_network.h"

#include <algorithm>

#include "core/context/game_context.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/mission_event_apply.h"
#include "mission/mission_network_state.h"
#include "network/mission_event_forms.h"
#include "network/agent_factor_event.h"
#include "network/mission_event_values.h"
#include "network/network_session.h"

namespace zyn::network {

// The result points at the session's own lock and peer table, so it must not outlive the session.
// The lock is not taken here; that is left to the caller.
wire::SessionPeers SessionMissionNetwork::session_peers()
{
    NetworkSession* s = session();
    if (s == nullptr) return {};
    return wire::SessionPeers{&s->lock(), &s->peers()};
}

void SessionMissionNetwork::send_event(const mission::MissionEvent& event)
{
    NetworkSession* s = session();
    mission::Mission* m = target_mission();
    if (s == nullptr || m == nullptr) return;
    const wire::EventBitWidths& widths = s->settings().events.widths;
    wire::NetworkEvent built;
    // A client does not announce mission events: its release request goes out with the event's
    // counter, and other kinds are dropped here.
    if (!core::is_server_mode(s->settings().mode)) {
        if (event.kind == mission::MissionEventKind::release_request) s->send_release_request(event.counter);
        return;
    }
    bool made = false;
    switch (event.kind) {
    case mission::MissionEventKind::agent_spawned:
        // The live check comes first so that, by short-circuit, no state is read for an agent that
        // is already gone. Missiles and objects follow the same pattern, and a failed check leaves
        // made false, so nothing is sent.
        made = m->is_live_agent(event.agent) && build_agent_spawn_event(mission::agent_spawn_state(*m, event.agent), widths, built);
        break;
    case mission::MissionEventKind::missile_launched:
        made = m->is_live_missile(event.missile) && build_missile_event(mission::missile_state(*m, event.missile), widths, built);
        break;
    case mission::MissionEventKind::object_spawned:
        made = m->is_live_mission_object(event.object) &&
               build_mission_object_event(mission::mission_object_state(*m, event.object, event.agent), widths, built);
        break;
    case mission::MissionEventKind::agent_factor:  // script operations on agents
        made = m->is_live_agent(event.agent) &&
               build_agent_factor_event(event.agent, event.value, event.strength, s->settings().events, built);
        break;
    default:
        made = build_mission_event(event, s->settings().events, built);
        break;
    }
    if (!made) return;
    // Player 0 is a real recipient, so a negative number is what selects the broadcast.
    // except_player counts only for a broadcast and is ignored when the event names one player.
    if (event.player >= 0) s->send_event_to(event.player, built);
    else s->broadcast_event(built, event.except_player);
}

void MissionNetworkGame::send_full_state(int32_t player, const std::function<void(const wire::NetworkEvent&)>& send)
{
    // The base class sends its part first, and it does so even when there is no mission.
    RecordingNetworkGame::send_full_state(player, send);
    mission::Mission* m = target_mission();
    if (m == nullptr) return;
    wire::NetworkEvent event;
    // next_live_index moves id forward by reference, and count_in_use serves as the exclusive
    // upper bound of the ids. Agents go out before missiles and objects. The same event variable
    // is refilled on each pass, so send must finish with it, or copy it, before returning.
    for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use(); m->agent_pool.next_live_index(id))
        if (build_agent_spawn_event(mission::agent_spawn_state(*m, id), m_widths, event)) send(event);
    for (int32_t id = m->missile_pool.first_live_index(); id < m->missile_pool.count_in_use(); m->missile_pool.next_live_index(id))
        if (build_missile_event(mission::missile_state(*m, id), m_widths, event)) send(event);
    for (int32_t id = m->mission_object_pool.first_live_index(); id < m->mission_object_pool.count_in_use();
         m->mission_object_pool.next_live_index(id)) {
        // Objects not added during the mission are left out of what a joining player is sent.
        if (!m->get_mission_object(id).added_in_mission) continue;
        if (build_mission_object_event(mission::mission_object_state(*m, id, -1), m_widths, event)) send(event);
    }
}

bool MissionNetworkGame::read_foreign_payload(EventDirection direction, int32_t type, wire::BitStream& stream, EventValues& values)
{
    // Creation events are accepted from server to client only, so a client cannot have one read by
    // a server through this path.
    if (direction != EventDirection::server_to_client || !is_mission_creation_event(type)) return false;
    return read_mission_creation_payload(type, stream, m_widths, values);
}

void MissionNetworkGame::apply_client_event(int32_t player, const EventValues& event)
{
    RecordingNetworkGame::apply_client_event(player, event);
    mission::Mission* m = target_mission();
    // The agent is chosen from the player number passed by the caller, not from anything in the
    // event's values.
    if (m != nullptr && event.type == static_cast<uint16_t>(ClientEvent::reload_request))
        (void)mission::apply_release_request(*m, player);
}

void MissionNetworkGame::apply_server_event(const EventValues& event)
{
    RecordingNetworkGame::apply_server_event(event);
    mission::Mission* m = target_mission();
    if (m == nullptr) return;
    // Players' agents and rounds: the agent must be one of the mission's.
    if (event.type == static_cast<uint16_t>(ServerEvent::player_agent)) {
        // Value 0 is the player and value 1 the agent: values 3 and 12 give player 3 agent 12 if
        // that agent is live. Otherwise the player keeps its previous agent, and the mismatch is
        // logged unless the agent number is negative.
        if (m->is_live_agent(event.int_at(1))) m->set_player_agent(event.int_at(0), event.int_at(1));
        else if (event.int_at(1) >= 0) core::log_message("Synchronization error: player %d takes agent %d, which is not in the mission", event.int_at(0), event.int_at(1));
        return;
    }
    if (event.type == static_cast<uint16_t>(ServerEvent::reset_round)) {
        m->reset_round();
        return;
    }
    if (event.type == static_cast<uint16_t>(ServerEvent::agent_factor)) {  // script operations on agents
        (void)apply_agent_factor_event(*m, event);
        return;
    }
    mission::MissionEvent applied;
    // Tried after the three special cases above and before the creation events; the first form
    // that matches ends the handling.
    if (mission_event_from_values(event, applied)) {
        (void)mission::apply_mission_event(*m, applied);
        return;
    }
    if (!is_mission_creation_event(event.type)) return;
    switch (static_cast<ServerEvent>(event.type)) {
    case ServerEvent::agent_spawn: (void)mission::apply_agent_spawn_state(*m, agent_spawn_from_values(event)); break;
    case ServerEvent::missile: (void)mission::apply_missile_state(*m, missile_from_values(event)); break;
    case ServerEvent::mission_object_spawn: (void)mission::apply_mission_object_state(*m, mission_object_from_values(event)); break;
    default: break;
    }
}

// Agent state: the server's agents into the session's rows, and on a
// client the rows' values into its mission's agents.

namespace {

// Field indexes within an agent's row. They must agree with the numbering used by the sender,
// since a field is identified by its index alone.
constexpr int32_t kCellOffsetField = 0;
constexpr int32_t kHorseHeadingField = 1;
constexpr int32_t kLowerActionField = 4;
constexpr int32_t kUpperActionField = 5;
constexpr int32_t kLookYawField = 6;
constexpr int32_t kLookZField = 7;
constexpr int32_t kTeamField = 27;
// An action class, not a field index like the constants above.
constexpr int32_t kHorseClass = 2;

}  // namespace

void SessionMissionNetwork::set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked)
{
    NetworkSession* s = session();
    // Rows are written on a server only; on a client, or with no session, the call has no effect.
    if (s != nullptr && core::is_server_mode(s->settings().mode)) s->set_replicated_int(agent, field, value, marked);
}

void SessionMissionNetwork::set_replicated_float(int32_t agent, int32_t field, float value)
{
    NetworkSession* s = session();
    if (s != nullptr && core::is_server_mode(s->settings().mode)) s->set_replicated_float(agent, field, value);
}

void SessionMissionNetwork::set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value)
{
    NetworkSession* s = session();
    // The session's setter takes no field number, so a vector meant for another field has to be
    // stopped here or it would land in this one.
    if (s != nullptr && core::is_server_mode(s->settings().mode) && field == kCellOffsetField) s->set_replicated_vector(agent, value);
}

void SessionMissionNetwork::set_player_agent(int32_t player, int32_t agent)
{
    // A client's slot learnt its agent from the server's event already.
    NetworkSession* s = session();
    if (s != nullptr && core::is_server_mode(s->settings().mode)) s->set_player_agent(player, agent);
}

void SessionMissionNetwork::reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows)
{
    NetworkSession* s = session();
    // There is no server check, unlike in the setters, because a client also has fields to reset;
    // incoming tells which side's are meant.
    if (s != nullptr) s->reset_agent_replication(agent, incoming, agent_rows);
}

void MissionNetworkGame::collect_agents(std::vector<AgentSnapshot>& agents)
{
    // Emptying the list first makes resize create fresh entries. Without it, an agent removed
    // since the last call would still be marked live.
    agents.clear();
    mission::Mission* m = target_mission();
    if (m == nullptr) return;
    // An entry's index is the agent's id, so gaps are kept: with 3 ids in use and id 1 free, entry
    // 1 stays at its defaults. Ids at or above kMaxReplicatedAgents are not collected.
    agents.resize(static_cast<size_t>(std::min(m->agent_pool.count_in_use(), kMaxReplicatedAgents)));
    for (int32_t id = m->agent_pool.first_live_index(); id < static_cast<int32_t>(agents.size()); m->agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m->get_agent(id);
        AgentSnapshot& snapshot = agents[static_cast<size_t>(id)];
        snapshot.live = true;
        snapshot.alive = agent.is_alive();
        snapshot.is_horse = agent.kind == mission::kAgentHorse;
        snapshot.rider = agent.rider;
        snapshot.mount = agent.mount;
        snapshot.position = core::Vec3(agent.position.x, agent.position.y, agent.position.z);
        snapshot.facing = core::Vec3(agent.facing.x, agent.facing.y, 0.0f);
        snapshot.motion[0] = agent.local_speed[0];
        snapshot.motion[1] = agent.local_speed[1];
        snapshot.motion[2] = agent.facing_yaw;
        // The fields this program does not keep stay at what a client assumes.
        for (int32_t field = 0; field < kAgentFieldCount; ++field)
            snapshot.fields[field] = default_value(ReplicationRow::agents, field).integer;
        // Must follow the loop, which would otherwise overwrite the team with its default.
        snapshot.fields[kTeamField] = agent.team;
    }
}

void MissionNetworkGame::apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value)
{
    RecordingNetworkGame::apply_agent_field(agent, field, value);
    mission::Mission* m = target_mission();
    if (m == nullptr) return;
    // The id came over the network, so it is checked before get_agent uses it. The base class has
    // already been given the value by then.
    if (!m->is_live_agent(agent)) {
        core::log_message("Synchronization error: replicated value %d for agent %d, which is not in the mission", field, agent);
        return;
    }
    mission::Agent& target = m->get_agent(agent);
    // The field decides which member of value is meant: vector, number or integer. Fields without
    // a case, the team among them, leave the mission's agent unchanged.
    switch (field) {
    case kCellOffsetField: target.apply_network_position(value.vector); break;
    case kHorseHeadingField:
        if (target.accepts_action_class(kHorseClass)) target.apply_network_heading(value.number);
        break;
    case kLowerActionField: target.apply_network_action(mission::kLowerChannel, value.integer); break;
    case kUpperActionField: target.apply_network_action(mission::kUpperChannel, value.integer); break;
    case kLookYawField:
        if (target.is_human()) target.look.set_yaw(value.number);
        break;
    case kLookZField:
        if (target.is_human()) target.apply_network_look_z(value.number);
        break;
    default: break;
    }
}

void MissionNetworkGame::apply_own_agent_state(const OwnAgentState& state)
{
    mission::Mission* m = target_mission();
    if (m == nullptr || !m->client_correction || !m->is_live_agent(m->player_agent)) return;
    const mission::Agent& player = m->get_agent(m->player_agent);
    // A mounted player is corrected through its mount: if player agent 4 rides agent 9, the
    // correction goes to body 9; on foot it goes to 4.
    const int32_t body = player.has_mount() ? player.mount : m->player_agent;
    mission::PlayerCorrection correction;
    correction.acknowledged = state.acknowledged;
    correction.position = core::Vec4{state.position.x, state.position.y, state.position.z, 0.0f};
    correction.local_speed = {state.side_speed, state.forward_speed};
    correction.facing_yaw = state.facing_yaw;
    m->apply_player_correction(body, correction);
}

}  // namespace zyn::network
