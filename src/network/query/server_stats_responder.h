#pragma once
// Plain HTTP on the game port: every connection accepted there gets one XML
// document of the server's state, so that web pages can show the server
// without speaking the game protocol. Ten connections at most are served at
// once; more wait in the system's backlog.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/tcp_listener.h"

namespace zyn::network {

constexpr int kServerStatsSlots = 10;
constexpr int kServerStatsMaxModuleSettings = 256;

struct ServerStats {
    std::string name;
    std::string module_name;
    int32_t multiplayer_version = 0;
    int32_t module_version = 0;
    int32_t map_id = 0;
    std::string map_name;
    int32_t map_type_id = 0;
    std::string map_type_name;
    int32_t active_players = 0;
    int32_t max_players = 0;
    bool has_password = false;
    std::vector<int64_t> module_settings;  // at most kServerStatsMaxModuleSettings
};

struct ServerStatsSource {
    // A module's own answer, sent exactly as it is (no HTTP header); false
    // when the module gives none.
    std::function<bool(std::string& answer)> module_answer;
    std::function<ServerStats()> stats;
};

// The XML document of the state, as sent.
[[nodiscard]] std::string server_stats_document(const ServerStats& stats);

class ServerStatsResponder {
public:
    explicit ServerStatsResponder(ServerStatsSource source) : m_source(std::move(source)) {}

    // Listens on the game port (TCP, beside the UDP game socket); false when
    // the port cannot be had.
    bool start(const platform::NetAddress& bind_address);
    void stop();
    // At most once a second: accepts waiting connections into free slots,
    // answers them, and closes the ones that are done or older than ten
    // seconds.
    void poll(double now_seconds);

    [[nodiscard]] std::string build_answer();
    [[nodiscard]] int open_connections() const;
    [[nodiscard]] uint16_t port() const { return m_listener ? m_listener->local_address().port : 0; }

private:
    struct Slot {
        std::unique_ptr<platform::TcpConnection> connection;
        double accepted_at = 0.0;
    };

    ServerStatsSource m_source;
    std::unique_ptr<platform::TcpListener> m_listener;
    Slot m_slots[kServerStatsSlots];
    double m_last_poll = -1e9;
    std::string m_answer;
    bool m_answer_valid = false;
};

}  // namespace zyn::network
