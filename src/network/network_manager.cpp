/*
 * Starts and stops the network session, as a server or a client, and runs its per-frame steps.
 * Either start first tears down what ran before, then opens a UDP socket on the configured address
 * and gives it to a new session. A server also gets helpers built on its session: the query
 * services, the announce thread and, in a campaign, the party events. They are made after the
 * session starts and go before it stops. The server search has a socket of its own and runs beside
 * the session until the next teardown.
 */
#include "network/network_manager.h"

#include <chrono>
#include <mutex>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "graphics/graphics_manager.h"
#include "network/http/http_request_queue.h"
#include "network/profiles/profiles_file.h"
#include "core/context/game_context.h"
#include "network/query/master_server_announce_thread.h"
#include "network/query/network_search.h"
#include "network/query/server_query_services.h"
#include "platform/http/http_client.h"
#include "network/session/network_session.h"
#include "network/session/party_events_over_session.h"
#include "platform/net/udp_socket.h"

namespace zyn::network {

namespace {

// An empty text skips the parse and leaves the default address. A text that fails to parse is
// logged and the start goes on, with the port set either way.
platform::NetAddress bind_address(const core::EngineString& text, int32_t port)
{
    platform::NetAddress address;
    if (!text.empty() && !platform::parse_ipv4(text.c_str(), address.ipv4))
        core::log_warning("Network address \"%s\" is not an IPv4 address; every interface is used", text.c_str());
    // The cast keeps the low 16 bits, so the configured port has to lie in 0 to 65535.
    address.port = static_cast<uint16_t>(port);
    return address;
}

// Null means that the socket could not be opened. An option that cannot be set is logged, and the
// socket is still returned.
std::unique_ptr<platform::UdpSocket> open_socket(const platform::NetAddress& address)
{
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open(address);
    if (!socket)
        return nullptr;
    // The first number in these messages is local to this function: 1 is broadcast, 2 the receive
    // buffer, 3 the send buffer.
    if (!socket->set_broadcast(true))
        core::log_message("Failed to set socket option %d to %d", 1, 1);
    if (!socket->set_receive_buffer_size(config::settings::network.iUdpReceiveBufferSize))
        core::log_message("Failed to set socket option %d to %d", 2, config::settings::network.iUdpReceiveBufferSize);
    if (!socket->set_send_buffer_size(config::settings::network.iUdpSendBufferSize))
        core::log_message("Failed to set socket option %d to %d", 3, config::settings::network.iUdpSendBufferSize);
    return socket;
}

}  // namespace

int32_t client_bind_port()
{
    return config::settings::network.bAutoSelectClientPort ? 0 : config::settings::network.iClientPort;
}

int32_t server_bind_port() { return config::settings::network.iServerPort; }

NetworkManager& network_manager()
{
    static NetworkManager manager;
    return manager;
}

NetworkManager::NetworkManager() : m_search(std::make_unique<NetworkSearch>()) {}
// The campaign holds a raw pointer to the party events, so it is cleared before they are
// destroyed. The members then go in reverse order of declaration: the announce thread, whose
// callback uses the session, is joined before the session is destroyed.
NetworkManager::~NetworkManager()
{
    if (m_party_events)
        campaign::set_party_network_events(nullptr);
}

// The description is copied at this moment, so server_description() has to be filled in before a
// session or a search starts.
SessionSettings NetworkManager::settings_of(core::NetworkMode mode) const
{
    SessionSettings settings = SessionSettings::from_configuration(mode);
    settings.description = m_description;
    return settings;
}

// The configuration is read when a session starts; the player profiles now.
void NetworkManager::init() { (void)read_profiles_file(); }

// Everything that uses the session goes before the session stops. The session object itself is
// kept, so session() still returns the stopped one until the next start replaces it.
void NetworkManager::stop_threads()
{
    m_search->end();
    // The announce thread leaves the master server before the socket closes.
    m_announce.reset();
    if (m_party_events) {
        campaign::set_party_network_events(nullptr);
        m_party_events.reset();
    }
    m_queries.reset();
    if (m_session)
        m_session->stop();
}

// A false return does not bring the earlier session back: it was stopped before the bind was
// tried. If the bind succeeds but the session does not start, the new session stays in place
// without its helpers.
bool NetworkManager::start_server(core::NetworkMode mode, const zyn::network::JoinProfile& host,
                                  const zyn::network::MissionDescription& mission)
{
    stop_threads();
    const platform::NetAddress address = bind_address(config::settings::network.sServerAddress, server_bind_port());
    std::unique_ptr<platform::UdpSocket> socket = open_socket(address);
    if (!socket) {
        core::log_warning_on_screen("The server could not bind port %d", server_bind_port());
        return false;
    }
    // Taken from the socket before it is moved into the session, so that the query services and
    // the announce thread get the port really bound, also when the configured port is 0.
    const uint16_t game_port = socket->local_address().port;
    m_session = std::make_unique<zyn::network::NetworkSession>(settings_of(mode));
    if (!m_session->start_server(std::move(socket), host, mission, zyn::network::SessionThreads::network))
        return false;
    m_queries = std::make_unique<ServerQueryServices>(*m_session, game_port);
    m_queries->start();
    if (mode == core::NetworkMode::campaign_server) {
        // The campaign's changes to its parties reach the players from now on.
        m_party_events = std::make_unique<PartyEventsOverSession>(*m_session);
        campaign::set_party_network_events(m_party_events.get());
    }
    // The callback runs on the announce thread and holds this raw pointer. stop_threads() destroys
    // that thread before a start replaces the session, so the pointer stays valid as long as the
    // callback can run.
    zyn::network::NetworkSession* session = m_session.get();
    m_announce = std::make_unique<MasterServerAnnounceThread>(program_master_server_client(), game_port, std::string(),
                                                              [session] { return session->take_master_server_bans(); });
    // The thread starts even with the switch off, so that turning it on later needs no new thread.
    m_announce->start(m_announce_switch);
    return true;
}

// Without a server only the flag changes, and the next start_server() passes it on.
void NetworkManager::set_announce_switch(bool announcing)
{
    m_announce_switch = announcing;
    if (m_announce)
        m_announce->set_announcing(announcing);
}

// The caller's limit, default port and loopback choice are overwritten from the configuration.
// Interfaces are listed only for a local network search that names none.
bool NetworkManager::start_search(ServerSearchKind kind, ServerSearchOptions options)
{
    const auto& network = config::settings::network;
    options.max_in_flight = network.iMaxNumServerSearchConnections;
    options.default_port = static_cast<uint16_t>(network.iServerPort);
    options.loopback = network.bLoopbackServer;
    if (kind == ServerSearchKind::local_network && options.interfaces.empty())
        options.interfaces = list_local_interfaces();
    auto master = std::make_unique<MasterServerClient>(program_master_server_client());
    // A socket that could not be opened is handed on as null, and the result of the search's start
    // is returned as it is.
    return m_search->start(kind, options, settings_of(core::NetworkMode::client),
                           open_socket(bind_address(network.sClientAddress, client_bind_port())), std::move(master));
}

// None of the server's helpers are made, so query_services() and announce_thread() return null
// while a client runs.
bool NetworkManager::start_client(core::NetworkMode mode, const zyn::network::ClientConnect& connect)
{
    stop_threads();
    const int32_t port = client_bind_port();
    m_session = std::make_unique<zyn::network::NetworkSession>(settings_of(mode));
    return m_session->start_client(open_socket(bind_address(config::settings::network.sClientAddress, port)), connect,
                                   zyn::network::SessionThreads::network);
}

void NetworkManager::tick_frame()
{
    m_search->tick_frame();
    if (m_session)
        m_session->tick_frame();
    if (m_queries) {
        // The steady clock does not jump when the system time is changed, so the time given to the
        // queries never runs backwards.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        m_queries->poll(std::chrono::duration<double>(now).count());
    }
    // Assigned on each frame, also when there is no value, so that the ping of an ended session
    // does not stay behind.
    graphics::graphics_manager().local_player_ping = local_player_ping();
}

void NetworkManager::send_frame()
{
    m_search->send_frame();
    if (m_session)
        m_session->send_frame();
}

void NetworkManager::deliver_http_results() { http_request_queue().deliver_results(); }

std::optional<int16_t> NetworkManager::local_player_ping() const
{
    if (!m_session || !m_session->is_running() || core::is_server_mode(m_session->settings().mode))
        return std::nullopt;
    // Held while the peer table is read, since the session also works on a network thread. The
    // mutex is recursive, so a caller that already holds it can ask for the ping.
    std::lock_guard<std::recursive_mutex> hold(m_session->lock());
    const wire::PeerTable& peers = m_session->peers();
    // The local player's index only tells whether there is a local player; the ping itself comes
    // from slot 0.
    if (!peers.is_valid_slot(peers.local_player_index))
        return std::nullopt;
    return peers.peer_at(0).ping;
}

}  // namespace zyn::network
