/*
 * Feeds the addresses of one search to the requester on the calling thread. run sets the flags and
 * the bound, turns the chosen kind into addresses and hands those that resolve to query, which
 * waits while the bound is reached. Flags, state and counts are atomics, so another thread can
 * watch the search or stop it meanwhile.
 */
#include "network/query/server_search.h"

#include <chrono>

namespace zyn::network {
namespace {

constexpr int kServerSearchPollMilliseconds = 1;

void server_search_pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kServerSearchPollMilliseconds)); }

}  // namespace

void ServerSearch::query(const platform::NetAddress& address)
{
    // With a bound of 16 the call waits at 16 in flight and goes on at 15, so its own request
    // makes 16 again at most.
    while (m_running.load() && m_requester.requests_in_flight() >= m_max_in_flight) {
        m_requester.poll();
        if (m_requester.requests_in_flight() >= m_max_in_flight)
            server_search_pause();
    }
    // The wait also ends on a stop, and then nothing more is sent.
    if (m_running.load())
        m_requester.request_info(address);
}

void ServerSearch::query_text(const std::string& text, uint16_t default_port)
{
    std::string host;
    uint16_t port = default_port;
    split_server_address(text, default_port, host, port);
    const platform::NetAddress address = resolve_host_address(host, port);
    if (address.ipv4 != 0)
        query(address);
}

void ServerSearch::run(ServerSearchKind kind, const ServerSearchOptions& options)
{
    m_running.store(true);
    m_done.store(false);
    m_error.store(0);
    // A bound of 0 would hold query until a stop, since 0 requests in flight already reach it.
    m_max_in_flight = options.max_in_flight > 0 ? options.max_in_flight : 1;
    switch (kind) {
    case ServerSearchKind::master_server: {
        m_state.store(ServerListState::asking_master);
        std::vector<ListedServer> listed;
        if (!m_master || !m_master->list(listed, options.default_port)) {
            m_state.store(ServerListState::idle);
            m_error.store(kServerSearchMasterFailed);
            break;
        }
        m_state.store(ServerListState::asking_servers);
        // Counted before the hosts are resolved, so servers that come out as address 0 are in the
        // total too.
        m_total.store(static_cast<int32_t>(listed.size()));
        for (const ListedServer& server : listed) {
            // Checked ahead of the name look-up, which can block; query's own check comes after
            // it.
            if (!m_running.load())
                break;
            const platform::NetAddress address = resolve_host_address(server.host, server.port);
            if (address.ipv4 != 0)
                query(address);
        }
        break;
    }
    case ServerSearchKind::local_network: {
        m_state.store(ServerListState::local_search);
        const auto targets = local_search_targets(options.interfaces, options.loopback, options.default_port);
        m_total.store(static_cast<int32_t>(targets.size()));
        for (const platform::NetAddress& target : targets)
            query(target);
        break;
    }
    case ServerSearchKind::favourites:
    case ServerSearchKind::refresh:
    case ServerSearchKind::one:
        m_state.store(ServerListState::asking_servers);
        m_total.store(static_cast<int32_t>(options.addresses.size()));
        for (const std::string& text : options.addresses) {
            if (!m_running.load())
                break;
            query_text(text, options.default_port);
        }
        break;
    }
    // The last answers: until at most one request waits, or the search is stopped.
    while (m_running.load() && m_requester.requests_in_flight() > 1) {
        m_requester.poll();
        server_search_pause();
    }
    // Done is set last: a thread that sees it true also finds this run's final state and error.
    m_running.store(false);
    m_done.store(true);
}

}  // namespace zyn::network
