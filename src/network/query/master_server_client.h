#pragma once
// The master server: hosting servers register with it ("ping"), report bans
// ("addban") and leave it ("remove"); clients ask it for the list of servers
// ("list"). Every exchange is one GET whose plain-text reply is "ERROR" when
// the exchange failed. The list is outside input: its length, the number of
// servers and each address are bounded.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "network/join/ban_list.h"

namespace zyn::network {

constexpr const char* kMasterServerError = "ERROR";
constexpr uint16_t kMasterServerDefaultGamePort = 7240;
constexpr size_t kMasterServerMaxListed = 4096;
constexpr size_t kMasterServerMaxAddressText = 255;

struct ListedServer {
    std::string host;
    uint16_t port = 0;
};

// One GET: fills the reply and returns 0 on success, else an error code.
using MasterServerFetch = std::function<int32_t(const std::string& url, std::string& reply)>;

class MasterServerClient {
public:
    // base_url ends before "handlerservers.ashx"; with secure an http://
    // address is asked over https://.
    MasterServerClient(std::string base_url, bool secure, int32_t retries, MasterServerFetch fetch);

    [[nodiscard]] std::string request_url(const std::string& type, const std::string& extra) const;
    // The reply of the first of 1 + retries tries that succeeded, else "ERROR".
    [[nodiscard]] std::string request(const std::string& type, const std::string& extra) const;

    // The servers listed; false when the master server did not answer three
    // times running.
    bool list(std::vector<ListedServer>& servers, uint16_t default_port) const;
    [[nodiscard]] bool ping(const std::string& game_type_code, int32_t game_port) const;
    [[nodiscard]] bool add_ban(const MasterServerBan& ban) const;
    [[nodiscard]] bool remove(int32_t game_port) const;

private:
    std::string m_base_url;
    bool m_secure;
    int32_t m_retries;
    MasterServerFetch m_fetch;
};

// "&port=<port>", or nothing for no game socket (port 0) and the default port.
[[nodiscard]] std::string master_server_port_text(int32_t game_port);

// Splits a "list" reply: pieces of a host and, after a colon, a port (the
// default port without one); a reply of one piece shorter than 2 or longer
// than 30 characters lists nothing; malformed pieces are skipped.
[[nodiscard]] std::vector<ListedServer> parse_master_server_list(const std::string& reply, uint16_t default_port);

// The hosting side: keeps the server registered while it announces, reports
// the queued bans, and leaves the master server when it stops announcing.
class MasterServerAnnouncer {
public:
    explicit MasterServerAnnouncer(const MasterServerClient& client) : m_client(client) {}

    // One round (the announce thread runs one every 100 ms).
    void step(double now_seconds, bool announcing, std::vector<MasterServerBan> bans, int32_t game_port,
              const std::string& game_type_code);

    [[nodiscard]] bool registered() const { return m_registered_at > 0.0; }

private:
    const MasterServerClient& m_client;
    double m_registered_at = -1000.0;
    double m_next_ping_at = 0.0;  // after a failed registration
};

}  // namespace zyn::network
