#pragma once
// Answers server-query datagrams (ping and the default query) from the cached
// server information, with a challenge per sender address that keeps forged
// senders from drawing large answers, and long answers split to the size the
// requester accepts.

#include <cstdint>
#include <functional>
#include <span>

#include "network/query/ogp_server_info.h"
#include "platform/net/datagram_socket.h"

namespace zyn::network {

constexpr size_t kOgpMaxRequestBytes = 500;
constexpr size_t kOgpAnswerHeaderRoom = 22;
// The largest datagram UDP carries over IPv4; no answer is longer.
constexpr size_t kOgpMaxAnswerDatagram = 65507;

enum class OgpQueryType : uint8_t {
    ping = 0,
    query = 1,
    error = 255,
};

enum class OgpError : uint8_t {
    unknown_type = 1,
    answer_size_too_small = 2,
    bad_challenge = 3,
    body_too_long = 4,
};

struct OgpResponderClock {
    std::function<int64_t()> wall_seconds;    // seconds of the calendar clock
    std::function<uint16_t()> random_secret;  // a fresh 16-bit secret
};

class OgpResponder {
public:
    using FillServerInfo = std::function<void(OgpServerInfo&)>;

    OgpResponder(FillServerInfo fill, OgpResponderClock clock);

    // Whether the datagram was a server query; its answer (if any) is sent to
    // the sender from the socket.
    bool handle_datagram(std::span<const uint8_t> bytes, const platform::NetAddress& from,
                         platform::DatagramSocket& socket);

    // The challenge that a request from this address must carry.
    [[nodiscard]] uint32_t challenge_for(const platform::NetAddress& from);

    [[nodiscard]] const OgpServerInfo& server_info() const { return m_info; }

private:
    struct Request;

    void build_query_answer(const Request& request, OgpWriter& body, OgpError& error);
    void refresh_server_info();
    void send_answer(const Request& request, OgpQueryType type, std::span<const uint8_t> body,
                     const platform::NetAddress& to, platform::DatagramSocket& socket);

    FillServerInfo m_fill;
    OgpResponderClock m_clock;
    OgpServerInfo m_info;
    int64_t m_info_second = INT64_MIN;
    bool m_have_secrets = false;
    int64_t m_secrets_second = 0;
    uint16_t m_secrets[2] = {};
    uint32_t m_next_request_id = 1;
};

}  // namespace zyn::network
