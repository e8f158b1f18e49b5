#pragma once
// The services a hosting server offers beside its game protocol, each behind
// its switch: the server-query port ([Network] bOGPServer on iOGPServerPort)
// and the XML state on the game port ([Network] bHttpServerQueries). Both
// are polled once a frame on the main thread and read the session's state
// under its lock.

#include <memory>

#include "network/query/ogp_listener.h"
#include "network/query/server_stats_responder.h"

namespace zyn::network {

class NetworkSession;

class ServerQueryServices {
public:
    ServerQueryServices(NetworkSession& session, uint16_t game_port);
    ~ServerQueryServices();

    void start();
    void poll(double now_seconds);

    [[nodiscard]] uint16_t query_port() const { return m_listener.port(); }
    [[nodiscard]] uint16_t stats_port() const { return m_stats.port(); }

private:
    void fill_server_info(OgpServerInfo& info);
    ServerStats stats();

    NetworkSession& m_session;
    uint16_t m_game_port;
    OgpResponder m_responder;
    OgpListener m_listener;
    ServerStatsResponder m_stats;
};

}  // namespace zyn::network
