#pragma once
// Blocking HTTP requests over libcurl, in place of the original platform's
// HTTP client. Only "http://" and "https://" are spoken (a URL without a
// scheme is taken as plain HTTP, or HTTPS when the request asks for a secure
// one); redirects stay within those two schemes. HTTPS verifies the server's
// certificate and its name against the system's trusted authorities and
// sends no client certificate. Any answered request succeeds with its body,
// whatever its status code.

#include <cstddef>
#include <cstdint>
#include <string>

namespace zyn::platform {

// Milliseconds; 0 or less: no limit of that kind.
struct HttpTimeouts {
    int32_t resolve_ms = 0;
    int32_t connect_ms = 0;
    int32_t send_ms = 0;
    int32_t receive_ms = 0;
    int32_t total_ms = 0;  // the whole transfer
};

struct HttpRequestArguments {
    std::string url;
    bool post = false;       // POST with `post_data` as a form body, else GET
    std::string post_data;   // sent only with POST
    bool secure = false;     // a URL without a scheme goes over HTTPS
    std::string user_agent;  // empty: no User-Agent header
    HttpTimeouts timeouts;
    size_t max_reply_bytes = 0;         // a longer answer fails with kHttpReplyTooLong; 0: no bound
    bool fail_on_error_status = false;  // a status of 400 or above fails (a file fetch), else it is a reply
};

// The result code of a request: 0 when it was answered and its body read.
inline constexpr int32_t kHttpOk = 0;
inline constexpr int32_t kHttpSchemeRefused = -1;  // a scheme other than http:// and https://
inline constexpr int32_t kHttpReplyTooLong = -2;   // the answer passed max_reply_bytes (nothing is kept)

// Runs the request on the calling thread and appends the answer's body to
// `reply`; kHttpOk, kHttpSchemeRefused, kHttpReplyTooLong, or libcurl's
// error code (above 0).
int32_t http_request(const HttpRequestArguments& request, std::string& reply);

// The URL as the request sends it: "http://" (or "https://" when secure) put
// before a URL without "//", a URL with any other scheme refused (empty).
[[nodiscard]] std::string http_request_url(const std::string& url, bool secure);

}  // namespace zyn::platform
