#pragma once
// NetworkSearch: one server search as the program runs it. The search
// (server_search.h) runs on the "Network Search Thread" and asks through a
// searching client session (NetworkSession::start_search); the main thread's
// frame reads the answers and sends the requests. The servers that answered
// are read as browser entries, in the order they answered; they stay
// readable after the search ended, until the next one starts.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "network/join/server_info.h"
#include "network/query/server_list.h"
#include "network/query/server_search.h"

namespace zyn::platform {
class DatagramSocket;
class Thread;
}  // namespace zyn::platform

namespace zyn::network {

class NetworkSession;
struct SessionSettings;

class NetworkSearch {
public:
    NetworkSearch();
    ~NetworkSearch();  // stops like stop() and waits for the thread
    NetworkSearch(const NetworkSearch&) = delete;
    NetworkSearch& operator=(const NetworkSearch&) = delete;

    // A search of the kind over the socket (a client's, bound by the
    // caller); the master server is asked only by a master-server search
    // and may be null otherwise. A search still running is ended first.
    // False when the socket is missing or the thread cannot start.
    [[nodiscard]] bool start(ServerSearchKind kind, const ServerSearchOptions& options, const SessionSettings& settings,
                             std::unique_ptr<platform::DatagramSocket> socket,
                             std::unique_ptr<MasterServerClient> master);
    // Clears the running flag: the thread ends at its next wait and the
    // next frame closes the session.
    void stop();
    // Stops the search, waits for its thread and closes its session.
    void end();

    // The main thread's part, once a frame: the answers that arrived, then
    // the requests that wait. A finished search closes its session here.
    void tick_frame();
    void send_frame();

    [[nodiscard]] bool running() const;  // started and not yet closed
    [[nodiscard]] ServerSearchKind kind() const { return m_kind; }
    [[nodiscard]] ServerListState state() const;
    [[nodiscard]] int32_t error() const;
    [[nodiscard]] int32_t total() const;
    // Increases with every search started, so that a reader knows a new one began.
    [[nodiscard]] int32_t serial() const { return m_serial; }
    // The servers that answered this search, oldest first.
    [[nodiscard]] std::vector<ServerEntry> servers();

private:
    class Requester;
    void close_session();
    void take_answers();

    ServerSearchKind m_kind = ServerSearchKind::local_network;
    int32_t m_serial = 0;
    std::unique_ptr<NetworkSession> m_session;
    std::unique_ptr<MasterServerClient> m_master;
    std::unique_ptr<Requester> m_requester;
    std::unique_ptr<ServerSearch> m_search;
    std::unique_ptr<platform::Thread> m_thread;
    std::atomic<bool> m_thread_done{true};
    std::mutex m_servers_lock;
    std::vector<ServerEntry> m_servers;
};

// A browser entry of a server's answer: the sender's address and port and
// what the answer told of the server.
[[nodiscard]] ServerEntry server_entry_of_answer(const platform::NetAddress& address, int32_t ping,
                                                 int32_t multiplayer_version, const ServerInfo& info);

}  // namespace zyn::network
