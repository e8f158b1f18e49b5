/*
 * Ties a network session to the query listener and the statistics responder. The constructor hands
 * both sides callbacks into this object, start() opens the ones that are switched on, and poll()
 * then drives them. Answers are built from the live peer table and the settings, so the session's
 * lock must be held while they are gathered; fill_server_info() takes it itself, whereas stats()
 * relies on its caller.
 */
#include "network/query/server_query_services.h"

#include <algorithm>
#include <ctime>
#include <random>

#include "config/application_settings.h"
#include "core/files/current_module.h"
#include "core/log/log.h"
#include "network/session/network_session.h"

namespace zyn::network {
namespace {

constexpr const char* kServerQueryGameName = "Zynthar 2";

int64_t server_query_wall_seconds() { return static_cast<int64_t>(std::time(nullptr)); }

uint16_t server_query_secret()
{
    static std::random_device device;
    // Only the low 16 bits of the device's value are kept.
    return static_cast<uint16_t>(device());
}

}  // namespace

// The callbacks capture this, so the object must stay at one address while they can be called. The
// responder is passed to the listener and therefore has to be declared before it.
ServerQueryServices::ServerQueryServices(NetworkSession& session, uint16_t game_port)
    : m_session(session)
    , m_game_port(game_port)
    , m_responder([this](OgpServerInfo& info) { fill_server_info(info); },
                  OgpResponderClock{server_query_wall_seconds, server_query_secret})
    , m_listener(m_responder)
    , m_stats(ServerStatsSource{nullptr, [this] { return stats(); }})
{
}

ServerQueryServices::~ServerQueryServices()
{
    // Both are stopped in the body, which runs before any member is destroyed, so the callbacks'
    // targets still exist.
    m_listener.stop();
    m_stats.stop();
}

void ServerQueryServices::start()
{
    const auto& network = config::settings::network;
    if (network.bOGPServer)
        (void)m_listener.start(static_cast<uint16_t>(network.iOGPServerPort));
    if (network.bHttpServerQueries && !m_stats.start(platform::NetAddress{0, m_game_port}))
        core::log_warning("The server statistics could not listen on port %d", m_game_port);
}

void ServerQueryServices::poll(double now_seconds)
{
    // One query a frame: a flood waits in the socket's buffer, not in the frame.
    (void)m_listener.poll();
    // Taken here because stats() reads the peers without locking. The listener is polled before
    // this, and its fill callback locks for itself.
    std::lock_guard<std::recursive_mutex> hold(m_session.lock());
    m_stats.poll(now_seconds);
}

void ServerQueryServices::fill_server_info(OgpServerInfo& info)
{
    std::lock_guard<std::recursive_mutex> hold(m_session.lock());
    info.game_name = kServerQueryGameName;
    info.connect_port = m_game_port;
    info.mod_name = core::module_selection().current_module_name.c_str();
    const wire::PeerTable& peers = m_session.peers();
    // The smaller of the table's size and the configured limit also bounds the loop, so peer_at()
    // is never asked for a slot beyond the table.
    const int32_t limit = std::min(peers.slot_count(), config::settings::network.iNumPlayersLimit);
    // A dedicated server's slot 0 is its own, not a player's.
    const core::NetworkMode mode = m_session.settings().mode;
    const int32_t first = mode == core::NetworkMode::standalone_server || mode == core::NetworkMode::campaign_server
                              ? 1
                              : 0;
    for (int32_t slot = first; slot < limit; ++slot) {
        const wire::Peer& peer = peers.peer_at(slot);
        // A peer that is connected but has not joined yet is neither listed nor counted.
        if (peer.state != wire::PeerState::connected || !peer.joined)
            continue;
        OgpPlayerInfo player;
        player.slot = static_cast<uint32_t>(slot);
        player.name = peer.name.c_str();
        // Negative pings become 0 before the cast, as -1 would otherwise turn into 65535.
        player.ping = static_cast<uint16_t>(std::max<int32_t>(peer.ping, 0));
        // Only the low 24 bits of the id are sent: 0x12345678 becomes 0x345678.
        player.id = static_cast<uint32_t>(peer.unique_id & 0xFFFFFF);
        info.players.push_back(std::move(player));
    }
    // Players are appended above and the list is not cleared here, so the count fits this pass
    // only if the list arrived empty.
    info.player_count = static_cast<uint32_t>(info.players.size());
    info.slot_maximum = static_cast<uint32_t>(limit);
}

ServerStats ServerQueryServices::stats()
{
    ServerStats out;
    out.name = kServerQueryGameName;
    out.module_name = core::module_selection().current_module_name.c_str();
    const wire::PeerTable& peers = m_session.peers();
    for (int32_t slot = 0; slot < peers.slot_count(); ++slot) {
        const wire::Peer& peer = peers.peer_at(slot);
        if (peer.state == wire::PeerState::connected && peer.joined)
            ++out.active_players;
    }
    out.max_players = std::min(peers.slot_count(), config::settings::network.iNumPlayersLimit);
    return out;
}

}  // namespace zyn::network
