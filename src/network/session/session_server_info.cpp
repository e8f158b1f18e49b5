// The server's answer to a searching client's information request, and
// the client's list of the servers that answered. The module's option hook
// gives the options of the running mission template; the list ends with
// the campaign flag, this program's build and the marker.

#include <algorithm>
#include <mutex>

#include "config/application_settings.h"
#include "core/context/script_registers.h"
#include "network/session/network_session_parts.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/mission_template.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// Room for the three entries every list ends with.
constexpr int32_t kTrailerEntries = 3;
constexpr double kMaxAnswerDelay = 1.0;

std::vector<uint32_t> mission_template_options(int32_t mission_template)
{
    std::vector<uint32_t> options;
    core::ScriptRegisters& registers = core::script_registers();
    for (int32_t i = 0; i < kMaxServerOptions - kTrailerEntries; ++i) {
        registers.trigger_result = 0;
        if (!script::run_engine_script(script::kHookGameGetMultiplayerServerOptionForMissionTemplate, mission_template,
                                       i) ||
            registers.trigger_result == 0)
            break;
        options.push_back(static_cast<uint32_t>(registers.registers[0]));
    }
    return options;
}

}  // namespace

void NetworkSession::answer_server_info(int32_t slot, bool short_form, double arrival_time)
{
    // A searching client asks; a player in the game has no reason to, and the
    // answer's release would end the player's own connection.
    if (m_table.peer_at(slot).joined)
        return;
    const MissionDescription& mission = m_current_mission;
    ServerInfo info = m_settings.description;
    info.site = mission.site;
    info.site_name = mission.site_name;
    info.mission_template = mission.mission_template;
    if (mission.mission_template >= 0 && mission.mission_template < script::mission_template_count())
        info.template_name = script::get_mission_template(mission.mission_template).name;
    info.players = 0;
    for (int32_t other = 0; other < m_table.slot_count(); ++other) {
        const wire::Peer& peer = m_table.peer_at(other);
        info.players += peer.state == wire::PeerState::connected && peer.joined ? 1 : 0;
    }
    info.max_players = m_table.slot_count();
    info.password = !m_passwords.server.empty();
    info.second_flag = false;
    info.options = mission_template_options(mission.mission_template);
    info.options.push_back(m_settings.mode == core::NetworkMode::campaign_server ? 1u : 0u);
    info.options.push_back(static_cast<uint32_t>(kBuildNumber));
    info.options.push_back(kServerInfoMarker);
    info.answer_delay = arrival_time > 0.0 ? static_cast<float>(std::clamp(wire::network_seconds() - arrival_time, 0.0,
                                                                           kMaxAnswerDelay))
                                           : 0.0f;
    info.reserved = 0;
    wire::NetworkEvent event;
    if (build_server_info_event(info, short_form, event_context(m_table.peer_at(slot).version), event))
        m_table.send_event_and_release(slot, event);
}

void NetworkSession::take_server_info(int32_t slot, const ServerInfo& info, bool newer)
{
    if (!m_table.is_valid_slot(slot))
        return;
    const wire::Peer& peer = m_table.peer_at(slot);
    const ServerInfoTrailer trailer = read_server_info_trailer(info.options);
    const bool campaign_client = m_settings.mode == core::NetworkMode::campaign_client;
    const bool other_module = config::settings::server_list.bHideOtherModServers &&
                              info.module_name != m_settings.description.module_name;
    const bool known = std::any_of(m_server_list.begin(), m_server_list.end(),
                                   [&](const ServerListEntry& entry) { return entry.address == peer.address; });
    if (newer && m_table.lan_search && !other_module && trailer.campaign == campaign_client && !known &&
        info.reserved == 0) {
        ServerListEntry entry;
        entry.address = peer.address;
        entry.version = decode_multiplayer_version(info.multiplayer_version, m_settings.description.multiplayer_version,
                                                   m_settings.events.break_compatibility);
        // From the request's sending when it was noted, else from the connection's start.
        const double sent = m_slots[static_cast<size_t>(slot)].info_request_sent;
        entry.ping = server_list_ping(peer.ping_samples, peer.ping, sent >= 0.0 ? sent : peer.connecting_since,
                                      wire::network_seconds(), entry.version);
        entry.build = trailer.build;
        entry.info = info;
        m_server_list.push_back(entry);
    }
    // The slot that asked is freed whether or not the answer was taken.
    std::lock_guard<std::mutex> hold(m_drop_lock);
    m_drop_list.push_back(slot);
}

void NetworkSession::note_server_info_request(int32_t slot)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_table.is_valid_slot(slot))
        m_slots[static_cast<size_t>(slot)].info_request_sent = wire::network_seconds();
}

std::vector<NetworkSession::ServerListEntry> NetworkSession::server_list()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_server_list;
}

}  // namespace zyn::network
