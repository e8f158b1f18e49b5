#pragma once
// The network manager: peers, the client and server sides, the network lock.
// The application tick runs its per-frame steps by network mode; the
// graphics manager asks it for the local player's ping, and the sound relay
// for the server's clients.

#include <cstdint>
#include <mutex>
#include <optional>

#include "core/network_mode.h"
#include "graphics/frame_queries.h"
#include "sound/sound_relay.h"

class NetworkManager final : public PlayerPing, public SoundRelayClients {
public:
    void init();
    void stop_threads();                // the threads and the socket layer's cleanup
    void lock() { m_lock.lock(); }      // the network lock
    void unlock() { m_lock.unlock(); }
    void kick_listed_peers();           // under the lock: kick each listed peer that is not free, empty the list
    void client_update();
    void client_reset_removed_peers();  // under the lock: reset each listed peer that is not free, empty the list
    void client_send();
    void server_update();
    void server_send_snapshots();
    void server_remove_listed_peers();  // under the lock: removes the player of each listed peer that is not free, empties the list
    void server_prepare_sends();
    void server_send_packets();
    void control_bandwidth(NetworkMode network_mode);
    void deliver_http_results();        // finished HTTP requests to their scripts
    [[nodiscard]] std::optional<int16_t> local_player_ping() const override;
    [[nodiscard]] int32_t get_client_count() const override;

private:
    std::recursive_mutex m_lock;
};

NetworkManager& network_manager();
