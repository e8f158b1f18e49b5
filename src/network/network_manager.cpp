#include "network/network_manager.h"

NetworkManager& network_manager()
{
    static NetworkManager manager;
    return manager;
}

// No transport exists yet: no thread runs, no peer connects and no request
// is made, so every per-frame step has nothing to do.
void NetworkManager::init() {}
void NetworkManager::stop_threads() {}
void NetworkManager::kick_listed_peers() {}
void NetworkManager::client_update() {}
void NetworkManager::client_reset_removed_peers() {}
void NetworkManager::client_send() {}
void NetworkManager::server_update() {}
void NetworkManager::server_send_snapshots() {}
void NetworkManager::server_remove_listed_peers() {}
void NetworkManager::server_prepare_sends() {}
void NetworkManager::server_send_packets() {}
void NetworkManager::control_bandwidth(NetworkMode network_mode) { (void)network_mode; }
void NetworkManager::deliver_http_results() {}

// No peer table is built yet: there is never a local player's peer, and a
// server has no clients to relay sounds to.
std::optional<int16_t> NetworkManager::local_player_ping() const { return std::nullopt; }
int32_t NetworkManager::get_client_count() const { return 0; }
