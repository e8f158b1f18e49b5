#pragma once
// The network manager: the program's one network session (network_session.h)
// and the per-frame steps the application tick runs. Without a started
// session every step does nothing. Its tick also hands the graphics manager
// the local player's ping.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/context/network_mode.h"
#include "network/join/server_info.h"

namespace zyn::network {
class NetworkSession;
struct JoinProfile;
struct MissionDescription;
struct ClientConnect;
struct SessionSettings;
class ServerQueryServices;
class PartyEventsOverSession;
class NetworkSearch;
struct ServerSearchOptions;
enum class ServerSearchKind : uint8_t;
class MasterServerAnnounceThread;
}  // namespace zyn::network

namespace zyn::network {

class NetworkManager final {
public:
    NetworkManager();
    ~NetworkManager();

    void init();
    void stop_threads();  // the session's thread, its goodbyes and its socket

    // A server of the mode on [Network] sServerAddress:iServerPort; false
    // when the socket cannot be bound ("Failed to bind" in the log).
    [[nodiscard]] bool start_server(core::NetworkMode mode, const zyn::network::JoinProfile& host,
                                    const zyn::network::MissionDescription& mission);
    // A client of the mode on [Network] sClientAddress (port 0 with bAutoSelectClientPort).
    [[nodiscard]] bool start_client(core::NetworkMode mode, const zyn::network::ClientConnect& connect);

    // A server search of the kind on a client socket of its own ([Network]
    // sClientAddress, port 0 with bAutoSelectClientPort), asking at most
    // iMaxNumServerSearchConnections servers at once, iServerPort where an
    // address names none, the loopback network only with bLoopbackServer,
    // and the master server of the game context. A search that runs ends
    // first. False when the socket cannot be bound.
    [[nodiscard]] bool start_search(zyn::network::ServerSearchKind kind, zyn::network::ServerSearchOptions options);
    [[nodiscard]] zyn::network::NetworkSearch& server_search() { return *m_search; }

    // What a started server tells a searching client of itself, and what a
    // client compares servers with: the server's name, the loaded module's
    // name and versions (set once module.ini is read).
    [[nodiscard]] zyn::network::ServerInfo& server_description() { return m_description; }

    // The side's tick (after input and sound), and the lists, the refresh,
    // the send and the bandwidth control (after the window updates).
    void tick_frame();
    void send_frame();
    void deliver_http_results();  // finished HTTP requests to their scripts

    [[nodiscard]] zyn::network::NetworkSession* session() { return m_session.get(); }
    // A server's query port and state document; null when no server runs.
    [[nodiscard]] zyn::network::ServerQueryServices* query_services() { return m_queries.get(); }

    // Whether a started server registers with the master server: its
    // announce thread runs beside every server and follows the switch.
    void set_announce_switch(bool announcing);
    [[nodiscard]] bool announce_switch() const { return m_announce_switch; }
    // The running server's announce thread; null when no server runs.
    [[nodiscard]] zyn::network::MasterServerAnnounceThread* announce_thread() { return m_announce.get(); }

    // The local player's ping in milliseconds; nothing without a local player.
    [[nodiscard]] std::optional<int16_t> local_player_ping() const;

private:
    [[nodiscard]] zyn::network::SessionSettings settings_of(core::NetworkMode mode) const;

    zyn::network::ServerInfo m_description;
    std::unique_ptr<zyn::network::NetworkSearch> m_search;
    std::unique_ptr<zyn::network::NetworkSession> m_session;
    // After the session it reads, so that it goes first.
    std::unique_ptr<zyn::network::ServerQueryServices> m_queries;
    // A networked campaign's server: the campaign's party changes to the players.
    std::unique_ptr<zyn::network::PartyEventsOverSession> m_party_events;
    std::unique_ptr<zyn::network::MasterServerAnnounceThread> m_announce;
    bool m_announce_switch = false;
};

NetworkManager& network_manager();

// The ports the next client and server bind: the client's is 0 (the system
// picks one) with [Network] bAutoSelectClientPort, else iClientPort; the
// server's is iServerPort.
[[nodiscard]] int32_t client_bind_port();
[[nodiscard]] int32_t server_bind_port();

}  // namespace zyn::network
