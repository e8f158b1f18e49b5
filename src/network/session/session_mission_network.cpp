/*
 * Carries the mission's requests to a network session and answers its questions about that
 * session. The methods first ask session() for it; without one they return an empty or zero
 * answer, or do nothing. send_event turns a mission event into a network event and picks who
 * receives it. Replicated values and a player's agent are passed on by a server alone, whereas
 * resetting an agent's replication works on both sides.
 */
#include "network/session/session_mission_network.h"

#include <algorithm>

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/network/mission_network_state.h"
#include "network/events/mission_event_forms.h"
#include "network/events/agent_factor_event.h"
#include "network/events/mission_event_values.h"
#include "network/session/network_session.h"

namespace zyn::network {

wire::SessionPeers SessionMissionNetwork::session_peers()
{
    NetworkSession* s = session();
    if (s == nullptr)
        return {};
    return wire::SessionPeers{&s->lock(), &s->peers()};
}

uint32_t SessionMissionNetwork::shared_random_value()
{
    NetworkSession* s = session();
    return s == nullptr ? 0 : s->mission_seed();
}

int32_t SessionMissionNetwork::joined_server_version()
{
    const NetworkSession* s = session();
    return s == nullptr ? 0 : s->joined_server_version();
}

void SessionMissionNetwork::send_event(const mission::MissionEvent& event)
{
    NetworkSession* s = session();
    mission::Mission* m = target_mission();
    if (s == nullptr || m == nullptr)
        return;
    const wire::EventBitWidths& widths = s->settings().events.widths;
    wire::NetworkEvent built;
    if (!core::is_server_mode(s->settings().mode)) {
        // Of the mission's events a client sends just this one; the others are dropped here, since
        // announcing them is the server's part.
        if (event.kind == mission::MissionEventKind::release_request)
            s->send_release_request(event.counter);
        return;
    }
    bool made = false;
    // For spawned agents, missiles and objects the event holds indexes, and the state is read from
    // the mission now. The live check comes first: an agent already gone leaves made false, and
    // nothing is sent.
    switch (event.kind) {
    case mission::MissionEventKind::agent_spawned:
        made = m->is_live_agent(event.agent) &&
               build_agent_spawn_event(mission::agent_spawn_state(*m, event.agent), widths, built);
        break;
    case mission::MissionEventKind::missile_launched:
        made = m->is_live_missile(event.missile) &&
               build_missile_event(mission::missile_state(*m, event.missile), widths, built);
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
    if (!made)
        return;
    // A radius outranks a player, and a player outranks the broadcast: radius 0 with player 3 goes
    // to slot 3 alone. except_player counts only in the broadcast.
    if (event.radius > 0.0f)
        s->send_event_in_radius(built, event.radius, event.frame.origin.to_vec3());
    else if (event.player >= 0)
        s->send_event_to(event.player, built);
    else
        s->broadcast_event(built, event.except_player);
}

// Agent state: the agent code's values into the server session's rows.

namespace {

constexpr int32_t kCellOffsetField = 0;

}  // namespace

void SessionMissionNetwork::set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked)
{
    NetworkSession* s = session();
    if (s != nullptr && core::is_server_mode(s->settings().mode))
        s->set_replicated_int(agent, field, value, marked);
}

void SessionMissionNetwork::set_replicated_float(int32_t agent, int32_t field, float value)
{
    NetworkSession* s = session();
    if (s != nullptr && core::is_server_mode(s->settings().mode))
        s->set_replicated_float(agent, field, value);
}

void SessionMissionNetwork::set_replicated_vector(int32_t agent, int32_t field, const core::Vec3& value)
{
    NetworkSession* s = session();
    // The session's vector call takes no field number, so a vector for a field other than 0 is
    // dropped here instead of landing in the cell offset.
    if (s != nullptr && core::is_server_mode(s->settings().mode) && field == kCellOffsetField)
        s->set_replicated_vector(agent, value);
}

void SessionMissionNetwork::set_player_agent(int32_t player, int32_t agent)
{
    // A client's slot learnt its agent from the server's event already.
    NetworkSession* s = session();
    if (s != nullptr && core::is_server_mode(s->settings().mode))
        s->set_player_agent(player, agent);
}

void SessionMissionNetwork::reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows)
{
    NetworkSession* s = session();
    if (s != nullptr)
        s->reset_agent_replication(agent, incoming, agent_rows);
}

}  // namespace zyn::network
