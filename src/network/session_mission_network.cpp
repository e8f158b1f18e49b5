#include "network/session_mission_network.h"

#include <algorithm>
#include <mutex>

#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_network_state.h"
#include "network/mission_event_forms.h"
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
        made = build_mission_event(event, s->settings().events, built);
        break;
    }
    if (!made) return;
    if (event.player >= 0) s->send_event_to(event.player, built);
    else s->broadcast_event(built, event.except_player);
}

// Agent state: the agent code's values into the server session's rows.

namespace {

constexpr int32_t kCellOffsetField = 0;

}  // namespace

void SessionMissionNetwork::set_replicated_int(int32_t agent, int32_t field, int32_t value, bool marked)
{
    NetworkSession* s = session();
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
    if (s != nullptr && core::is_server_mode(s->settings().mode) && field == kCellOffsetField) s->set_replicated_vector(agent, value);
}

void SessionMissionNetwork::set_player_agent(int32_t player, int32_t agent)
{
    // A client's slot learnt its agent from the server's event already.
    NetworkSession* s = session();
    if (s != nullptr && core::is_server_mode(s->settings().mode)) s->set_player_agent(player, agent);
}

void SessionMissionNetwork::release_player_agent(int32_t player, int32_t agent)
{
    NetworkSession* s = session();
    if (s == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(s->lock());
    if (!s->peers().is_valid_slot(player)) return;
    wire::Peer& peer = s->peers().peer_at(player);
    if (agent < 0 || peer.agent == agent) peer.agent = -1;
}

void SessionMissionNetwork::reset_agent_replication(int32_t agent, bool incoming, int32_t agent_rows)
{
    NetworkSession* s = session();
    if (s != nullptr) s->reset_agent_replication(agent, incoming, agent_rows);
}

}  // namespace zyn::network
