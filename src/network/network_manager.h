#pragma once
// The network manager: peers, the client and server sides, the network lock.

#include <mutex>

#include "app/engine_services.h"
#include "app/graphics_services.h"

class NetworkManager final : public NetworkServices, public PingServices {
public:
    void init() override;
    void stop_threads() override;
    void lock() override { m_lock.lock(); }
    void unlock() override { m_lock.unlock(); }
    void kick_listed_peers() override;
    void client_update() override;
    void client_reset_removed_peers() override;
    void client_send() override;
    void server_update() override;
    void server_send_snapshots() override;
    void server_remove_listed_peers() override;
    void server_prepare_sends() override;
    void server_send_packets() override;
    void control_bandwidth(int32_t network_mode) override;
    void deliver_http_results() override;
    [[nodiscard]] std::optional<int16_t> local_player_ping() const override;

private:
    std::recursive_mutex m_lock;
};

NetworkManager& network_manager();
