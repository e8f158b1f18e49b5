#pragma once
// A blocking HTTP GET for the master-server exchanges, through http_request:
// HTTPS checks the server's certificate and name against the system's
// authorities, only URLs that name http:// or https:// are asked, and a
// reply longer than the caller's bound fails instead of growing without end.

#include <cstdint>
#include <string>

#include "platform/http/http.h"

namespace zyn::platform {

struct HttpClientOptions {
    std::string user_agent;
    int32_t connect_timeout_ms = 10000;
    int32_t total_timeout_ms = 30000;
    size_t max_reply_bytes = 1 << 20;
};

class HttpClient {
public:
    static constexpr int32_t kOk = kHttpOk;
    static constexpr int32_t kRefusedScheme = kHttpSchemeRefused;
    static constexpr int32_t kReplyTooLong = kHttpReplyTooLong;

    explicit HttpClient(HttpClientOptions options) : m_options(std::move(options)) {}

    // The body of the answer (whatever its status) replaces `reply`; kOk,
    // one of the codes above, or libcurl's error code.
    int32_t get(const std::string& url, std::string& reply) const;

private:
    HttpClientOptions m_options;
};

}  // namespace zyn::platform
