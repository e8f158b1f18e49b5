/*
 * Runs one server search on a thread of its own while the main thread's frames serve the network
 * session the search asks through. start() clears the old results, opens the session and launches
 * the thread; tick_frame() then copies new answers into a locked list and closes the session once
 * the thread reports that it is done. Closing joins the thread before the session goes, since the
 * thread reaches the session through the requester. The search object and the list outlive the
 * session, so results stay readable.
 */
#include "network/query/network_search.h"

#include <algorithm>

#include "network/session/network_session.h"
#include "platform/threads/threads.h"

namespace zyn::network {
namespace {

constexpr size_t kNetworkSearchThreadStackBytes = 479232;

}  // namespace

// The search's questions go through the searching session; a request to one
// of the local networks' broadcast addresses asks every server there.
class NetworkSearch::Requester final : public ServerInfoRequester {
public:
    Requester(NetworkSession& session, std::vector<platform::NetAddress> broadcasts)
        : m_session(session), m_broadcasts(std::move(broadcasts))
    {
    }
    void request_info(const platform::NetAddress& address) override
    {
        const bool broadcast = std::find(m_broadcasts.begin(), m_broadcasts.end(), address) != m_broadcasts.end();
        (void)m_session.request_server_info(address, broadcast);
    }
    [[nodiscard]] int32_t requests_in_flight() override { return m_session.search_slots_in_use(); }
    void poll() override { m_session.poll_search(); }

private:
    // Borrowed: valid until close_session() destroys the session, which first waits for the search
    // thread, the user of this reference, to end.
    NetworkSession& m_session;
    std::vector<platform::NetAddress> m_broadcasts;
};

// The two sides name things differently: the game type comes from template_name, the map from
// site_name, the scene id from site and the dedicated flag from second_flag.
ServerEntry server_entry_of_answer(const platform::NetAddress& address, int32_t ping, int32_t multiplayer_version,
                                   const ServerInfo& info)
{
    ServerEntry entry;
    entry.address = format_ipv4_address(address.ipv4);
    entry.port = address.port;
    entry.server_name = info.name.c_str();
    entry.module_name = info.module_name.c_str();
    entry.game_type_name = info.template_name.c_str();
    entry.map_name = info.site_name.c_str();
    entry.player_count = info.players;
    entry.max_players = info.max_players;
    entry.ping = ping;
    entry.multiplayer_version = multiplayer_version;
    entry.module_version = info.module_version;
    entry.mission_template_id = info.mission_template;
    entry.scene_id = info.site;
    entry.dedicated = info.second_flag;
    entry.password = info.password;
    return entry;
}

NetworkSearch::NetworkSearch() = default;

NetworkSearch::~NetworkSearch()
{
    stop();
    close_session();
}

bool NetworkSearch::start(ServerSearchKind kind, const ServerSearchOptions& options, const SessionSettings& settings,
                          std::unique_ptr<platform::DatagramSocket> socket, std::unique_ptr<MasterServerClient> master)
{
    stop();
    close_session();
    {
        // Cleared only after close_session(), which appends the old session's last answers.
        // take_answers() counts from this list's size, so leftovers would make it skip new
        // answers.
        std::lock_guard<std::mutex> hold(m_servers_lock);
        m_servers.clear();
    }
    ++m_serial;
    m_kind = kind;
    m_session = std::make_unique<NetworkSession>(settings, nullptr);
    if (!m_session->start_search(std::move(socket))) {
        m_session.reset();
        return false;
    }
    m_master = std::move(master);
    std::vector<platform::NetAddress> broadcasts;
    if (kind == ServerSearchKind::local_network)
        broadcasts = local_search_targets(options.interfaces, options.loopback, options.default_port);
    m_requester = std::make_unique<Requester>(*m_session, std::move(broadcasts));
    m_search = std::make_unique<ServerSearch>(*m_requester, m_master.get());
    m_thread = std::make_unique<platform::Thread>();
    // Set before the thread starts: set afterwards, it could overwrite the true of a search that
    // ended at once, and tick_frame() would never close the session.
    m_thread_done.store(false);
    // kind and options are captured by copy because the thread outlives this call and the caller's
    // references.
    const bool started = m_thread->start(
        [this, kind, options] {
            platform::set_current_thread_name("Network Search Thread");
            m_search->run(kind, options);
            m_thread_done.store(true);
        },
        kNetworkSearchThreadStackBytes);
    if (!started) {
        m_thread_done.store(true);
        close_session();
        return false;
    }
    return true;
}

void NetworkSearch::stop()
{
    if (m_search)
        m_search->stop();
}

void NetworkSearch::end()
{
    stop();
    close_session();
}

bool NetworkSearch::running() const { return m_session != nullptr; }

ServerListState NetworkSearch::state() const { return m_search ? m_search->state() : ServerListState::idle; }

int32_t NetworkSearch::error() const { return m_search ? m_search->error() : 0; }

int32_t NetworkSearch::total() const { return m_search ? m_search->total() : 0; }

std::vector<ServerEntry> NetworkSearch::servers()
{
    std::lock_guard<std::mutex> hold(m_servers_lock);
    return m_servers;
}

void NetworkSearch::take_answers()
{
    const std::vector<NetworkSession::ServerListEntry> answers = m_session->server_list();
    std::lock_guard<std::mutex> hold(m_servers_lock);
    // The list size serves as the read position: with 3 entries held and 5 answers, indexes 3 and
    // 4 are added. This needs the session to append its answers and keep their order.
    for (size_t i = m_servers.size(); i < answers.size(); ++i) {
        const NetworkSession::ServerListEntry& answer = answers[i];
        m_servers.push_back(server_entry_of_answer(answer.address, answer.ping, answer.version, answer.info));
    }
}

void NetworkSearch::tick_frame()
{
    if (!m_session)
        return;
    m_session->tick_frame();
    take_answers();
    if (m_thread_done.load())
        close_session();
}

void NetworkSearch::send_frame()
{
    if (m_session)
        m_session->send_frame();
}

void NetworkSearch::close_session()
{
    if (m_thread) {
        m_thread->join();
        m_thread.reset();
    }
    if (m_session) {
        // A last look, so that answers received since the previous frame are kept before the
        // session is destroyed.
        take_answers();
        m_session->end_search();
        m_session.reset();
    }
}

}  // namespace zyn::network
