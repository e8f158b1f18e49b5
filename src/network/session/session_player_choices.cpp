// What the server owns of each player and of the mission and every client
// mirrors: a player's team, troop, skin and agent, and the two sets of
// multiplayer mission options. A server stores and broadcasts each change; a client
// stores what arrives and never sends it on.

#include <mutex>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "core/random/crt_random.h"
#include "network/events/extended_event_forms.h"
#include "network/session/network_session_parts.h"
#include "script/records/troop.h"
#include "wire/events/event_broadcast.h"

namespace zyn::network {
namespace {

// Choosable teams run from 0 to this number; -1 is accepted as well and stands for no team.
constexpr int32_t kHighestChoosableTeam = 3;

}  // namespace

// Stores the team on both sides, then continues only on a server, which broadcasts the change and
// kills the player's agent. The mutex is recursive, so a caller already holding it on the same
// thread can come in here.
void NetworkSession::set_player_team(int32_t player, int32_t team)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_table.is_valid_slot(player))
        return;
    wire::Peer& peer = m_table.peer_at(player);
    // Choosing the current team again ends here, so it neither sends an event nor costs the player
    // its agent. Team 3 passes and 4 is refused.
    if (team == peer.team || team < -1 || team > kHighestChoosableTeam)
        return;
    peer.team = team;
    if (!is_server())
        return;
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::player_team);
    // Player first, then team: values are positional, so the order is part of the event's form.
    values.add_int(player);
    values.add_int(team);
    wire::NetworkEvent event;
    if (build_event_from_values(EventDirection::server_to_client, values, event_context(kBuildNumber), event))
        wire::broadcast_event(m_table, event);
    // A player who changes sides starts again as one of them.
    m_mission_side.kill_agent(peer.agent);
}

// Works like set_player_team() but leaves the player's current agent alone.
void NetworkSession::set_player_troop(int32_t player, int32_t troop)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!m_table.is_valid_slot(player))
        return;
    wire::Peer& peer = m_table.peer_at(player);
    const int32_t troops = script::troop_count();
    // Valid troops are -1 up to the count less one: with 10 troops, 9 is accepted and 10 refused.
    if (troop == peer.troop || troop < -1 || troop >= troops)
        return;
    peer.troop = troop;
    if (!is_server())
        return;
    EventValues values;
    values.type = static_cast<uint16_t>(ServerEvent::player_troop);
    values.add_int(player);
    values.add_int(troop);
    wire::NetworkEvent event;
    if (build_event_from_values(EventDirection::server_to_client, values, event_context(kBuildNumber), event))
        wire::broadcast_event(m_table, event);
}

void NetworkSession::set_multiplayer_mission_options(const MissionOptions& options)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    m_mission_options = options;
    // The mission takes the options on servers and clients alike, before the role is checked.
    // There is no test for unchanged options, so every call applies them, and on a server
    // broadcasts them, again.
    m_mission_side.apply_mission_options(options);
    if (!is_server())
        return;
    wire::NetworkEvent event;
    build_mission_options_event(event, options, event_context(kBuildNumber));
    wire::broadcast_event(m_table, event);
}

void NetworkSession::set_multiplayer_mission_options_2(const std::array<bool, 5>& options)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // This set is only stored here and not handed to the mission side, unlike the first one.
    m_mission_options_2 = options;
    if (!is_server())
        return;
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(CampaignFamily::mission_options_2);
    values.options = options;
    wire::NetworkEvent event;
    if (build_campaign_family_event(values, event_context(kBuildNumber), event))
        wire::broadcast_event_min_version(m_table, event, kSecondOptionSetVersion);
}

// Does nothing on a client or for an unused slot. An agent that is missing or already dead is
// ignored by kill_agent().
void NetworkSession::kill_player_agent(int32_t player)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (is_server() && m_table.is_valid_slot(player) && m_table.peer_at(player).in_use())
        m_mission_side.kill_agent(m_table.peer_at(player).agent);
}

// Returns true only when a server with compatibility breaking enabled stored a different skin. The
// same skin gives false and sends nothing.
bool NetworkSession::set_player_skin(int32_t player, int32_t skin)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() || !m_settings.events.break_compatibility || !m_table.is_valid_slot(player))
        return false;
    wire::Peer& peer = m_table.peer_at(player);
    if (peer.skin == skin)
        return false;
    peer.skin = skin;
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(PlayerFamily::player_skin);
    values.subject = player;
    values.other = skin;
    wire::NetworkEvent event;
    if (build_player_family_event(values, event_context(kBuildNumber), event))
        wire::broadcast_event(m_table, event);
    return true;
}

bool NetworkSession::detach_player_agent(int32_t player)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!is_server() || !m_settings.events.break_compatibility || !m_table.is_valid_slot(player))
        return false;
    wire::Peer& peer = m_table.peer_at(player);
    // Has to run before the peer's agent id is cleared, because that id says which agent to hand
    // to the AI. The agent lives on without its player.
    m_mission_side.release_player_agent(peer.agent);
    peer.agent = -1;
    peer.agent_link = -1;
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(PlayerFamily::player_agent_detach);
    values.subject = player;
    wire::NetworkEvent event;
    if (build_player_family_event(values, event_context(kBuildNumber), event))
        wire::broadcast_event(m_table, event);
    return true;
}

void NetworkSession::roll_next_mission_seed()
{
    // Only a server draws a seed; on a client the stored one stays unchanged.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (is_server())
        m_rolled_seed = static_cast<uint32_t>(core::crt_rand());
}

// Takes no lock and does not check the slot, unlike the functions above, so the caller must pass a
// valid slot and see to the locking.
void NetworkSession::release_player_party(int32_t slot)
{
    wire::Peer& peer = m_table.peer_at(slot);
    campaign::Game* game = campaign::game();
    // With no game, or no such party, only the peer's side of the link is cleared, so the peer
    // ends without a party in each case.
    if (campaign::Party* party = game != nullptr ? game->get_party(peer.party) : nullptr) {
        party->player_slot = -1;
        party->control_kind = campaign::kPartyAiControlled;
    }
    peer.party = -1;
}

// Returns a copy made under the lock, so the caller can read it while the session goes on
// recording.
std::vector<int32_t> NetworkSession::applied_server_event_types()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return std::vector<int32_t>(m_applied_types.begin(), m_applied_types.end());
}

}  // namespace zyn::network
