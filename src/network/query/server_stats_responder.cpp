/*
 * Answers each TCP connection with a text built from the server's state or supplied by the module.
 * poll drives it all from the caller's clock: it fills free slots from the listener, sends each
 * open connection the answer and drops those that are finished or too old. The answer is built at
 * most once per round and shared by the round's connections. start has to succeed before poll does
 * anything, and stop closes the connections along with the listener.
 */
#include "network/query/server_stats_responder.h"

#include <tinyxml2.h>

#include <cstdio>

namespace zyn::network {
namespace {

constexpr double kServerStatsPollSeconds = 1.0;
constexpr double kServerStatsConnectionSeconds = 10.0;
constexpr int32_t kServerStatsReceiveBytes = 4096;
constexpr const char* kServerStatsEngineVersion = "5.1136.0";
// Ends in the middle of the Content-Length line; build_answer adds the size and the blank line
// that closes the header.
constexpr const char* kServerStatsHttpHead =
    "HTTP/1.1 200 OK\r\nVersion: HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: ";

void server_stats_child(tinyxml2::XMLElement* root, const char* name, const std::string& text)
{
    tinyxml2::XMLElement* child = root->InsertNewChildElement(name);
    child->SetText(text.c_str());
}

}  // namespace

std::string server_stats_document(const ServerStats& stats)
{
    // The document owns every element made below, so none is freed by hand.
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("ServerStats");
    document.InsertEndChild(root);
    const auto number = [](int64_t value) { return std::to_string(value); };
    server_stats_child(root, "Name", stats.name);
    server_stats_child(root, "ModuleName", stats.module_name);
    server_stats_child(root, "MultiplayerVersionNo", number(stats.multiplayer_version));
    server_stats_child(root, "ModuleVersionNo", number(stats.module_version));
    server_stats_child(root, "MapID", number(stats.map_id));
    server_stats_child(root, "MapName", stats.map_name);
    server_stats_child(root, "MapTypeID", number(stats.map_type_id));
    server_stats_child(root, "MapTypeName", stats.map_type_name);
    server_stats_child(root, "NumberOfActivePlayers", number(stats.active_players));
    server_stats_child(root, "MaxNumberOfPlayers", number(stats.max_players));
    server_stats_child(root, "HasPassword", stats.has_password ? "Yes" : "No");
    server_stats_child(root, "IsDedicated", "No");
    server_stats_child(root, "HasSteamAntiCheat", "No");
    server_stats_child(root, "ZYN", kServerStatsEngineVersion);
    // The settings beyond the limit are left out; the others become ModuleSetting0, ModuleSetting1
    // and so on.
    const size_t settings = std::min(stats.module_settings.size(), size_t{kServerStatsMaxModuleSettings});
    for (size_t i = 0; i < settings; ++i)
        server_stats_child(root, ("ModuleSetting" + std::to_string(i)).c_str(), number(stats.module_settings[i]));
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero, which must not be sent or counted in the content
    // length.
    return std::string(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

bool ServerStatsResponder::start(const platform::NetAddress& bind_address)
{
    m_listener = platform::TcpListener::open(bind_address);
    return m_listener != nullptr;
}

void ServerStatsResponder::stop()
{
    for (Slot& slot : m_slots)
        slot.connection.reset();
    m_listener.reset();
}

int ServerStatsResponder::open_connections() const
{
    int open = 0;
    for (const Slot& slot : m_slots)
        open += slot.connection ? 1 : 0;
    return open;
}

std::string ServerStatsResponder::build_answer()
{
    // Stays valid until poll clears the flag, so a call between two rounds gets the text of the
    // earlier one.
    if (m_answer_valid)
        return m_answer;
    std::string module_text;
    // The module writes into a local string, so whatever it leaves there when it returns false
    // never reaches the answer.
    if (m_source.module_answer && m_source.module_answer(module_text)) {
        m_answer = module_text;
    } else {
        const std::string document = server_stats_document(m_source.stats ? m_source.stats() : ServerStats{});
        m_answer = kServerStatsHttpHead + std::to_string(document.size()) + "\r\n\r\n" + document;
    }
    m_answer_valid = true;
    return m_answer;
}

void ServerStatsResponder::poll(double now_seconds)
{
    // The last poll starts at -1e9, so a clock that begins at 0 passes at once. After a round at
    // 5.0, a call at 6.0 still returns and one at 6.1 runs.
    if (!m_listener || now_seconds - m_last_poll <= kServerStatsPollSeconds)
        return;
    m_last_poll = now_seconds;
    m_answer_valid = false;

    for (Slot& slot : m_slots) {
        if (slot.connection)
            continue;
        // No connection means nobody is waiting, so the remaining free slots need not be tried.
        slot.connection = m_listener->accept();
        if (!slot.connection)
            break;
        slot.accepted_at = now_seconds;
    }
    char request[kServerStatsReceiveBytes];
    for (Slot& slot : m_slots) {
        if (!slot.connection)
            continue;
        // Success with 0 bytes means the other end has closed, and that frees the slot, as does
        // any error except would_block. With would_block nothing has arrived yet, and the answer
        // is sent all the same.
        const auto got = slot.connection->receive(request, sizeof request);
        // The request itself is not read: whatever was asked, the answer is
        // the same document.
        if ((got.status == platform::NetStatus::ok && got.byte_count == 0) ||
            (got.status != platform::NetStatus::ok && got.status != platform::NetStatus::would_block)) {
            slot.connection.reset();
            continue;
        }
        const std::string answer = build_answer();
        if (slot.connection->send_all(answer.data(), static_cast<int32_t>(answer.size())) != platform::NetStatus::ok) {
            slot.connection.reset();
            continue;
        }
        // Ends only the sending half. The slot stays taken until a later round finds the
        // connection closed or failing, or the age limit below removes it.
        slot.connection->shut_down_sending();
    }
    // Age counts from acceptance, not from the last traffic, so a client that never closes cannot
    // keep a slot for good.
    for (Slot& slot : m_slots)
        if (slot.connection && now_seconds - slot.accepted_at > kServerStatsConnectionSeconds)
            slot.connection.reset();
}

}  // namespace zyn::network
