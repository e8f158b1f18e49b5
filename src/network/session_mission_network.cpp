#include "network/session_mission_network.h"

#include <algorithm>
#include <mutex>

#include "core/context/game_context.h"
#include "core/log/log.h"
#include "mission/mission.h"
#include "mission/mission_network_state.h"
#include "network/agent_factor_event.h"
#include "network/mission_event_values.h"
#include "network/network_session.h"

namespace zyn::network {

namespace {

constexpr int32_t kMaxPing = 1000;

const wire::Peer* player_peer(NetworkSession* session, int32_t player)
{
    if (session == nullptr || !session->peers().is_valid_slot(player)) return nullptr;
    return &session->peers().peer_at(player);
}

}  // namespace

void SessionMissionNetwork::lock_hand_over()
{
    if (NetworkSession* s = session()) s->lock().lock();
}

void SessionMissionNetwork::unlock_hand_over()
{
    if (NetworkSession* s = session()) s->lock().unlock();
}

bool SessionMissionNetwork::is_peer_connected(int32_t player) const
{
    NetworkSession* s = session();
    if (s == nullptr) return false;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    const wire::Peer* peer = player_peer(s, player);
    return peer != nullptr && peer->state == wire::PeerState::connected;
}

core::EngineString SessionMissionNetwork::player_name(int32_t player) const
{
    NetworkSession* s = session();
    if (s == nullptr) return core::EngineString();
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    const wire::Peer* peer = player_peer(s, player);
    return peer != nullptr && peer->state == wire::PeerState::connected ? peer->name : core::EngineString();
}

int32_t SessionMissionNetwork::player_ping(int32_t player) const
{
    NetworkSession* s = session();
    if (s == nullptr) return 0;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    // A client knows only its server's round trip, kept in slot 0.
    const wire::Peer* peer = player_peer(s, core::is_server_mode(s->settings().mode) ? player : 0);
    if (peer == nullptr || peer->state != wire::PeerState::connected) return 0;
    return std::clamp(static_cast<int32_t>(peer->ping), 0, kMaxPing);
}

int32_t SessionMissionNetwork::local_player() const
{
    NetworkSession* s = session();
    if (s == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    return s->peers().local_player_index;
}

bool SessionMissionNetwork::is_peer_in_mission(int32_t player) const
{
    NetworkSession* s = session();
    if (s == nullptr) return false;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    const wire::Peer* peer = player_peer(s, player);
    return peer != nullptr && peer->state == wire::PeerState::connected && peer->joined;
}

int32_t SessionMissionNetwork::peer_agent(int32_t player) const
{
    NetworkSession* s = session();
    if (s == nullptr) return -1;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    const wire::Peer* peer = player_peer(s, player);
    return peer != nullptr ? peer->agent : -1;
}

mission::PlayerRandomSequence* SessionMissionNetwork::random_sequence(int32_t player)
{
    NetworkSession* s = session();
    if (s == nullptr) return nullptr;
    // A client draws from its own slot's copy, which the server's start synchronised.
    const int32_t slot = core::is_server_mode(s->settings().mode) ? player : 0;
    if (!s->peers().is_valid_slot(slot)) return nullptr;
    return &s->peers().peer_at(slot).random_sequence;
}

int32_t SessionMissionNetwork::player_slot_count() const
{
    NetworkSession* s = session();
    if (s == nullptr || !core::is_server_mode(s->settings().mode)) return 0;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    return s->peers().slot_count();
}

bool SessionMissionNetwork::joining_player(int32_t player, mission::JoiningPlayer& joining) const
{
    NetworkSession* s = session();
    if (s == nullptr) return false;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    const wire::Peer* peer = player_peer(s, player);
    if (peer == nullptr || peer->state != wire::PeerState::connected || !peer->joined || !peer->choice_set || peer->troop < 0)
        return false;
    joining.team = peer->team;
    joining.troop = peer->troop;
    joining.group = peer->choice_value;
    for (int32_t slot = 0; slot < mission::kJoiningItemSlots; ++slot) {
        joining.items[static_cast<size_t>(slot)] = peer->item_choice(slot);
        joining.item_values[static_cast<size_t>(slot)] = peer->selected_item_flags[static_cast<size_t>(slot)];
    }
    return true;
}

void SessionMissionNetwork::joining_player_spawned(int32_t player, int32_t agent)
{
    NetworkSession* s = session();
    if (s == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    if (!s->peers().is_valid_slot(player)) return;
    // The agent is the player's; it takes control when the script hands it over.
    wire::Peer& peer = s->peers().peer_at(player);
    if (agent >= 0) peer.agent = agent;
    peer.choice_set = false;
    peer.clear_item_choice();
    peer.selected_item_flags.fill(0);
}

void SessionMissionNetwork::send_event(const mission::MissionEvent& event)
{
    NetworkSession* s = session();
    mission::Mission* m = target_mission();
    if (s == nullptr || m == nullptr) return;
    const wire::EventBitWidths& widths = s->settings().events.widths;
    wire::NetworkEvent built;
    if (!core::is_server_mode(s->settings().mode)) {
        if (event.kind == mission::MissionEventKind::release_request) s->send_release_request(event.counter);
        return;
    }
    bool made = false;
    switch (event.kind) {
    case mission::MissionEventKind::agent_spawned:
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
        return;  // the mission's other events are not carried yet
    }
    if (made) s->broadcast_event(built, event.except_player);
}

void MissionNetworkGame::send_full_state(int32_t player, const std::function<void(const wire::NetworkEvent&)>& send)
{
    RecordingNetworkGame::send_full_state(player, send);
    mission::Mission* m = target_mission();
    if (m == nullptr) return;
    wire::NetworkEvent event;
    for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use(); m->agent_pool.next_live_index(id))
        if (build_agent_spawn_event(mission::agent_spawn_state(*m, id), m_widths, event)) send(event);
    for (int32_t id = m->missile_pool.first_live_index(); id < m->missile_pool.count_in_use(); m->missile_pool.next_live_index(id))
        if (build_missile_event(mission::missile_state(*m, id), m_widths, event)) send(event);
    for (int32_t id = m->mission_object_pool.first_live_index(); id < m->mission_object_pool.count_in_use();
         m->mission_object_pool.next_live_index(id)) {
        if (!m->get_mission_object(id).added_in_mission) continue;
        if (build_mission_object_event(mission::mission_object_state(*m, id, -1), m_widths, event)) send(event);
    }
}

bool MissionNetworkGame::read_foreign_payload(EventDirection direction, int32_t type, wire::BitStream& stream, EventValues& values)
{
    if (direction != EventDirection::server_to_client || !is_mission_creation_event(type)) return false;
    return read_mission_creation_payload(type, stream, m_widths, values);
}

void MissionNetworkGame::apply_server_event(const EventValues& event)
{
    RecordingNetworkGame::apply_server_event(event);
    mission::Mission* m = target_mission();
    if (m != nullptr && event.type == static_cast<uint16_t>(ServerEvent::agent_factor)) {  // script operations on agents
        (void)apply_agent_factor_event(*m, event);
        return;
    }
    if (m == nullptr || !is_mission_creation_event(event.type)) return;
    switch (static_cast<ServerEvent>(event.type)) {
    case ServerEvent::agent_spawn: (void)mission::apply_agent_spawn_state(*m, agent_spawn_from_values(event)); break;
    case ServerEvent::missile: (void)mission::apply_missile_state(*m, missile_from_values(event)); break;
    case ServerEvent::mission_object_spawn: (void)mission::apply_mission_object_state(*m, mission_object_from_values(event)); break;
    default: break;
    }
}

}  // namespace zyn::network
