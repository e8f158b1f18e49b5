/*
 * Talks to the master server in single GETs and keeps a hosting server registered there. The
 * client builds a URL and runs it through the fetch function it was given; a failed request comes
 * back as the text ERROR, which list, ping, add_ban and remove test for. The announcer adds the
 * timing: a round either leaves the master server, or sends the bans and then renews the
 * registration when it is due. The announcer's two times are the only state kept between rounds,
 * so its rounds need one steadily growing clock.
 */
#include "network/query/master_server_client.h"

#include <algorithm>

#include "core/log/log.h"

namespace zyn::network {
namespace {

constexpr int kMasterServerListTries = 3;
constexpr int kMasterServerBanFailuresInARow = 10;
constexpr double kMasterServerRegistrationSeconds = 300.0;
// Far enough below zero that now minus this exceeds 300 for any clock from 0 up, so the first
// announcing round registers at once: at 5 s the difference is 1005. It must also stay at or below
// 0, which registered() reads as not registered.
constexpr double kMasterServerUnregistered = -1000.0;
// A master server that refused or missed a registration is asked again
// after this long, not every round of the announce thread.
constexpr double kMasterServerPingRetrySeconds = 10.0;
constexpr size_t kMasterServerMinSinglePiece = 2;
constexpr size_t kMasterServerMaxSinglePiece = 30;
constexpr const char* kMasterServerHandler = "handlerservers.ashx?type=";

bool master_server_parse_port(const std::string& text, uint16_t& port)
{
    // Five digits keep the value at 99999 or less, so it cannot overflow before the range check; 0
    // and 70000 are refused there and port stays untouched.
    if (text.empty() || text.size() > 5)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value == 0 || value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

MasterServerClient::MasterServerClient(std::string base_url, bool secure, int32_t retries, MasterServerFetch fetch)
    : m_base_url(std::move(base_url)), m_secure(secure), m_retries(retries < 0 ? 0 : retries), m_fetch(std::move(fetch))
{
    if (m_secure && m_base_url.rfind("http://", 0) == 0)
        m_base_url = "https://" + m_base_url.substr(7);
}

std::string MasterServerClient::request_url(const std::string& type, const std::string& extra) const
{
    return m_base_url + kMasterServerHandler + type + extra;
}

std::string MasterServerClient::request(const std::string& type, const std::string& extra) const
{
    const std::string url = request_url(type, extra);
    int32_t code = 0;
    for (int32_t attempt = 0; attempt <= m_retries; ++attempt) {
        std::string reply;
        code = m_fetch ? m_fetch(url, reply) : -1;
        if (code == 0)
            return reply;
    }
    core::log_warning("Failed to open %s URL %s (%d)", m_secure ? "HTTPS" : "HTTP", url.c_str(), code);
    return kMasterServerError;
}

std::string master_server_port_text(int32_t game_port)
{
    if (game_port <= 0 || game_port == kMasterServerDefaultGamePort)
        return {};
    return "&port=" + std::to_string(game_port);
}

std::vector<ListedServer> parse_master_server_list(const std::string& reply, uint16_t default_port)
{
    std::vector<ListedServer> servers;
    if (reply.find('|') == std::string::npos &&
        (reply.size() < kMasterServerMinSinglePiece || reply.size() > kMasterServerMaxSinglePiece))
        return servers;
    size_t begin = 0;
    // The limit counts accepted servers, not pieces. A reply ending in a separator gives one more,
    // empty piece at begin == size, which is skipped below.
    while (begin <= reply.size() && servers.size() < kMasterServerMaxListed) {
        size_t end = reply.find('|', begin);
        if (end == std::string::npos)
            end = reply.size();
        std::string piece = reply.substr(begin, end - begin);
        begin = end + 1;
        while (!piece.empty() && (piece.back() == '\r' || piece.back() == '\n' || piece.back() == ' '))
            piece.pop_back();
        if (piece.empty() || piece.size() > kMasterServerMaxAddressText)
            continue;
        ListedServer server{piece, default_port};
        const size_t colon = piece.find(':');
        if (colon != std::string::npos) {
            server.host = piece.substr(0, colon);
            if (server.host.empty() || !master_server_parse_port(piece.substr(colon + 1), server.port))
                continue;
        }
        servers.push_back(std::move(server));
    }
    return servers;
}

bool MasterServerClient::list(std::vector<ListedServer>& servers, uint16_t default_port) const
{
    servers.clear();
    std::string reply = kMasterServerError;
    // These tries multiply with those inside request(): with 2 retries a dead master server costs
    // nine GETs before list() gives up.
    for (int attempt = 0; attempt < kMasterServerListTries && reply == kMasterServerError; ++attempt)
        reply = request("list", "");
    if (reply == kMasterServerError)
        return false;
    servers = parse_master_server_list(reply, default_port);
    return true;
}

bool MasterServerClient::ping(const std::string& game_type_code, int32_t game_port) const
{
    const std::string extra = (game_type_code.empty() ? std::string() : "&gametype=" + game_type_code) +
                              master_server_port_text(game_port);
    const std::string reply = request("ping", extra);
    if (reply == kMasterServerError) {
        core::log_warning("Error while trying to ping master server: %s", reply.c_str());
        return false;
    }
    return true;
}

bool MasterServerClient::add_ban(const MasterServerBan& ban) const
{
    const std::string extra = "&key=" + std::to_string(ban.unique_id) + "&temp=" + (ban.temporary ? "1" : "0");
    return request("addban", extra) != kMasterServerError;
}

bool MasterServerClient::remove(int32_t game_port) const
{
    if (request("remove", master_server_port_text(game_port)) == kMasterServerError) {
        core::log_warning("Error while trying to remove from master server");
        return false;
    }
    return true;
}

void MasterServerAnnouncer::step(double now_seconds, bool announcing, std::vector<MasterServerBan> bans,
                                 int32_t game_port, const std::string& game_type_code)
{
    if (!announcing) {
        // A failed removal keeps the registration time, so the next round that is not announcing
        // asks again.
        if (registered() && m_client.remove(game_port))
            m_registered_at = kMasterServerUnregistered;
        return;
    }
    int failures = 0;
    // A ban that fails is sent again at the same index, and a success resets the count. The limit
    // ends the loop when the master server is down, which would otherwise hold this round forever.
    for (size_t i = 0; i < bans.size() && failures < kMasterServerBanFailuresInARow;) {
        if (m_client.add_ban(bans[i])) {
            failures = 0;
            ++i;
        } else {
            ++failures;
        }
    }
    // Registered at 100 s, the server is pinged again just after 400 s. If a ping fails at 401 s
    // the next one waits until 411 s, and registered() stays true meanwhile because the old time
    // is kept.
    if (now_seconds - m_registered_at <= kMasterServerRegistrationSeconds || now_seconds < m_next_ping_at)
        return;
    if (m_client.ping(game_type_code, game_port))
        m_registered_at = now_seconds;
    else
        m_next_ping_at = now_seconds + kMasterServerPingRetrySeconds;
}

}  // namespace zyn::network
