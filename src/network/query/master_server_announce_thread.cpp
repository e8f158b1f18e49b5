/*
 * Runs the announcer on its own thread, one step per round, with a pause that stop() can cut
 * short. A round reads the switch, fetches bans only while announcing, and stores the registration
 * state and a round count. After the loop one more step runs with announcing off, and stop() waits
 * for it. The master server client is built here too, from the HTTP and network settings.
 */
#include "network/query/master_server_announce_thread.h"

#include <chrono>
#include <utility>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "platform/http/http_client.h"
#include "platform/threads/threads.h"

namespace zyn::network {

namespace {

double announce_clock_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

MasterServerAnnounceThread::MasterServerAnnounceThread(MasterServerClient client, int32_t game_port,
                                                       std::string game_type_code, BanSource bans)
    : m_client(std::move(client))
    , m_announcer(m_client)
    , m_game_port(game_port)
    , m_game_type_code(std::move(game_type_code))
    , m_bans(std::move(bans))
{
}

// Destroying a std::thread that is still joinable ends the program, so the thread is joined first.
MasterServerAnnounceThread::~MasterServerAnnounceThread() { stop(); }

void MasterServerAnnounceThread::start(bool announcing)
{
    // A start while the thread runs is ignored, its announcing value included.
    if (m_thread.joinable())
        return;
    m_announcing = announcing;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = false;
    }
    m_thread = std::thread([this] { run(); });
}

void MasterServerAnnounceThread::stop()
{
    if (!m_thread.joinable())
        return;
    {
        // Set under the mutex, so that the wake cannot fall between the thread's test of the flag
        // and its wait.
        std::lock_guard<std::mutex> hold(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Waits for the round under way and for the last step, so it can take as long as their
    // requests do.
    m_thread.join();
}

void MasterServerAnnounceThread::run()
{
    platform::set_current_thread_name("Network Announce Thread");
    std::unique_lock<std::mutex> hold(m_mutex);
    while (!m_stopping) {
        // The lock is not held during the step, so stop() can set the flag while a request is
        // under way.
        hold.unlock();
        const bool announcing = m_announcing;
        std::vector<MasterServerBan> bans;
        if (announcing && m_bans)
            bans = m_bans();
        m_announcer.step(announce_clock_seconds(), announcing, std::move(bans), m_game_port, m_game_type_code);
        m_registered = m_announcer.registered();
        ++m_rounds;
        hold.lock();
        // The predicate keeps a spurious wake from shortening the pause.
        m_wake.wait_for(hold, std::chrono::milliseconds(kRoundMilliseconds), [this] { return m_stopping; });
    }
    hold.unlock();
    m_announcer.step(announce_clock_seconds(), false, {}, m_game_port, m_game_type_code);
    m_registered = m_announcer.registered();
}

MasterServerClient program_master_server_client()
{
    const config::settings::HttpSettings& http = config::settings::http;
    platform::HttpClientOptions options;
    options.user_agent = http.sUserAgent.c_str();
    options.connect_timeout_ms = http.iConnectTimeout;
    // The total covers all three phases: 1000, 2000 and 3000 ms give 6000, while connecting keeps
    // its own limit of 1000.
    options.total_timeout_ms = http.iConnectTimeout + http.iSendTimeout + http.iReceiveTimeout;
    platform::HttpClient client(std::move(options));
    const core::EngineString& configured = config::settings::network.sMasterServerUrl;
    const core::EngineString& address = configured.empty() ? core::game_context().addresses.master_server_url
                                                           : configured;
    // The callback holds its own copy of the HTTP client, since the local one ends with this
    // function.
    return MasterServerClient(address.c_str(), config::settings::network.bSecureMasterServerConnection,
                              http.iMaxNumRetries,
                              [client](const std::string& url, std::string& reply) { return client.get(url, reply); });
}

}  // namespace zyn::network
