#pragma once
// One server search: from the master server's list, the local networks'
// broadcast addresses, the favourites, the servers shown, or one address. It
// asks every server for its information through the requester, never with
// more requests in flight than the bound, and stops as soon as its running
// flag is cleared. The answers enter the server lists through the network
// code, not through the search.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "network/query/master_server_client.h"
#include "network/query/server_search_addresses.h"

namespace zyn::network {

enum class ServerSearchKind : uint8_t { master_server = 0, local_network = 1, favourites = 2, refresh = 3, one = 4 };

enum class ServerListState : int32_t { idle = 0, local_search = 3, asking_master = 4, asking_servers = 5 };

constexpr int32_t kServerSearchMasterFailed = 10;

// What the search needs of the network: one server-information request to
// an address, the number still waiting for an answer, and a poll of the game
// socket (which takes the answers in).
class ServerInfoRequester {
public:
    virtual ~ServerInfoRequester() = default;
    virtual void request_info(const platform::NetAddress& address) = 0;
    [[nodiscard]] virtual int32_t requests_in_flight() = 0;
    virtual void poll() = 0;
};

struct ServerSearchOptions {
    int32_t max_in_flight = 16;              // [Network] iMaxNumServerSearchConnections
    uint16_t default_port = 7240;            // [Network] iServerPort
    bool loopback = false;                   // [Network] bLoopbackServer
    std::vector<std::string> addresses;      // favourites, shown servers, or the one address
    std::vector<LocalInterface> interfaces;  // the local search's networks
};

class ServerSearch {
public:
    ServerSearch(ServerInfoRequester& requester, const MasterServerClient* master)
        : m_requester(requester), m_master(master)
    {
    }

    // Runs the search on the calling thread until it is done or stopped.
    void run(ServerSearchKind kind, const ServerSearchOptions& options);
    void stop() { m_running.store(false); }

    [[nodiscard]] ServerListState state() const { return m_state.load(); }
    [[nodiscard]] int32_t error() const { return m_error.load(); }
    [[nodiscard]] int32_t total() const { return m_total.load(); }
    [[nodiscard]] bool done() const { return m_done.load(); }

private:
    void query(const platform::NetAddress& address);
    void query_text(const std::string& text, uint16_t default_port);

    ServerInfoRequester& m_requester;
    const MasterServerClient* m_master;
    int32_t m_max_in_flight = 16;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_done{false};
    std::atomic<ServerListState> m_state{ServerListState::idle};
    std::atomic<int32_t> m_error{0};
    std::atomic<int32_t> m_total{0};
};

}  // namespace zyn::network
