#include "network/network_manager.h"

#include <mutex>

#include "config/application_settings.h"
#include "core/log.h"
#include "network/network_session.h"
#include "network/program_network_game.h"
#include "platform/net/udp_socket.h"

namespace {

platform::NetAddress bind_address(const EngineString& text, int32_t port)
{
    platform::NetAddress address;
    if (!text.empty() && !platform::parse_ipv4(text.c_str(), address.ipv4))
        log_warning("Network address \"%s\" is not an IPv4 address; every interface is used", text.c_str());
    address.port = static_cast<uint16_t>(port);
    return address;
}

std::unique_ptr<platform::UdpSocket> open_socket(const platform::NetAddress& address)
{
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open(address);
    if (!socket) return nullptr;
    if (!socket->set_broadcast(true)) log_message("Failed to set socket option %d to %d", 1, 1);
    if (!socket->set_receive_buffer_size(settings::network.iUdpReceiveBufferSize))
        log_message("Failed to set socket option %d to %d", 2, settings::network.iUdpReceiveBufferSize);
    if (!socket->set_send_buffer_size(settings::network.iUdpSendBufferSize))
        log_message("Failed to set socket option %d to %d", 3, settings::network.iUdpSendBufferSize);
    return socket;
}

}  // namespace

NetworkManager& network_manager()
{
    static NetworkManager manager;
    return manager;
}

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

// The configuration is read when a session starts.
void NetworkManager::init() {}

void NetworkManager::stop_threads()
{
    if (m_session) m_session->stop();
}

bool NetworkManager::start_server(NetworkMode mode, const zyn::network::JoinProfile& host,
                                  const zyn::network::MissionDescription& mission)
{
    stop_threads();
    const platform::NetAddress address = bind_address(settings::network.sServerAddress, settings::network.iServerPort);
    std::unique_ptr<platform::UdpSocket> socket = open_socket(address);
    if (!socket) {
        log_warning_on_screen("The server could not bind port %d", settings::network.iServerPort);
        return false;
    }
    m_session = std::make_unique<zyn::network::NetworkSession>(zyn::network::SessionSettings::from_configuration(mode));
    return m_session->start_server(std::move(socket), host, mission, zyn::network::SessionThreads::network);
}

bool NetworkManager::start_client(NetworkMode mode, const zyn::network::ClientConnect& connect)
{
    stop_threads();
    const int32_t port = settings::network.bAutoSelectClientPort ? 0 : settings::network.iClientPort;
    m_session = std::make_unique<zyn::network::NetworkSession>(zyn::network::SessionSettings::from_configuration(mode));
    return m_session->start_client(open_socket(bind_address(settings::network.sClientAddress, port)), connect,
                                   zyn::network::SessionThreads::network);
}

void NetworkManager::tick_frame()
{
    if (m_session) m_session->tick_frame();
}

void NetworkManager::send_frame()
{
    if (m_session) m_session->send_frame();
}

// No script HTTP request exists yet.
void NetworkManager::deliver_http_results() {}

std::optional<int16_t> NetworkManager::local_player_ping() const
{
    if (!m_session || !m_session->is_running() || is_server_mode(m_session->settings().mode)) return std::nullopt;
    std::lock_guard<std::recursive_mutex> hold(m_session->lock());
    const PeerTable& peers = m_session->peers();
    if (!peers.is_valid_slot(peers.local_player_index)) return std::nullopt;
    return peers.peer_at(0).ping;
}

int32_t NetworkManager::get_client_count() const
{
    m_relay_slots.clear();
    if (!m_session || !is_server_mode(m_session->settings().mode)) return 0;
    std::lock_guard<std::recursive_mutex> hold(m_session->lock());
    const PeerTable& peers = m_session->peers();
    for (int32_t slot = 0; slot < peers.slot_count(); ++slot) {
        const Peer& peer = peers.peer_at(slot);
        if (slot != peers.local_player_index && peer.state == PeerState::connected && peer.joined)
            m_relay_slots.push_back(slot);
    }
    return static_cast<int32_t>(m_relay_slots.size());
}

Vec3 NetworkManager::get_client_position(int32_t client) const
{
    if (!m_session || client < 0 || client >= static_cast<int32_t>(m_relay_slots.size())) return Vec3();
    std::lock_guard<std::recursive_mutex> hold(m_session->lock());
    const Vec4& at = m_session->peers().peer_at(m_relay_slots[static_cast<size_t>(client)]).view_position.origin;
    return Vec3(at.x, at.y, at.z);
}

void NetworkManager::send_sound(int32_t client, int32_t sound_id, const Vec3& position)
{
    if (!m_session || client < 0 || client >= static_cast<int32_t>(m_relay_slots.size())) return;
    m_session->send_sound(m_relay_slots[static_cast<size_t>(client)], sound_id, position);
}
