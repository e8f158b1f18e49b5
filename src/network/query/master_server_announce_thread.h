#pragma once
// The "Network Announce Thread": beside a hosting server it keeps the
// server registered with the master server and reports the server's bans,
// one round of the announcer every 100 ms. While the announce switch is off
// it leaves the master server; when the thread is stopped it leaves it
// before it ends. Master-server failures never stop the game: the rounds
// try again.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "network/query/master_server_client.h"

namespace zyn::network {

class MasterServerAnnounceThread {
public:
    static constexpr int32_t kRoundMilliseconds = 100;

    // Takes the bans queued since the last round (under the network lock).
    using BanSource = std::function<std::vector<MasterServerBan>()>;

    MasterServerAnnounceThread(MasterServerClient client, int32_t game_port, std::string game_type_code,
                               BanSource bans);
    ~MasterServerAnnounceThread();
    MasterServerAnnounceThread(const MasterServerAnnounceThread&) = delete;
    MasterServerAnnounceThread& operator=(const MasterServerAnnounceThread&) = delete;

    void start(bool announcing);
    void set_announcing(bool announcing) { m_announcing = announcing; }
    // The last round's removal runs, then the thread has ended.
    void stop();

    [[nodiscard]] bool running() const { return m_thread.joinable(); }
    [[nodiscard]] bool registered() const { return m_registered; }
    // The rounds run so far.
    [[nodiscard]] int64_t rounds() const { return m_rounds; }

private:
    void run();

    MasterServerClient m_client;
    MasterServerAnnouncer m_announcer;
    int32_t m_game_port;
    std::string m_game_type_code;
    BanSource m_bans;
    std::atomic<bool> m_announcing{false};
    std::atomic<bool> m_registered{false};
    std::atomic<int64_t> m_rounds{0};
    bool m_stopping = false;  // under m_mutex
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// The client of the master server at [Network] sMasterServerUrl (the game
// context's address when empty), over the program's HTTP settings.
[[nodiscard]] MasterServerClient program_master_server_client();

}  // namespace zyn::network
