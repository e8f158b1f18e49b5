/*
 * Performs one blocking HTTP request per call through libcurl. The URL is first completed or
 * refused, then a fresh handle is configured with protocols, certificate checks, time-outs and an
 * optional form body. The answer arrives in chunks through a callback that appends to the caller's
 * string and stops the transfer at the size bound. The outcome is folded into one integer: zero, a
 * negative code of this module or libcurl's positive one.
 */
#include "platform/http/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <mutex>

namespace zyn::platform {

namespace {

constexpr const char* kHttpScheme = "http://";
constexpr const char* kHttpsScheme = "https://";
constexpr const char* kAllowedProtocols = "http,https";
constexpr long kMaxRedirects = 10;
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr int32_t kMillisecondsPerSecond = 1000;

// libcurl's global set-up is not safe to race with the first request.
void initialise_curl_once()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the write callback needs to know. The reply is the caller's string and may already hold
// text, so the limit is measured from start, not from zero.
struct ReplySink {
    std::string& reply;
    size_t start;  // the reply's length before this answer
    size_t limit;  // 0: none
    bool overflow = false;
};

// libcurl calls this for each chunk of the body, and a return value other than the chunk's length
// aborts the transfer. With start 20, limit 100 and 110 bytes in the reply, 90 belong to this
// answer; a chunk of 16 would make 106, so it is refused whole.
size_t append_body(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<ReplySink*>(user);
    const size_t length = size * count;
    if (sink->limit > 0 && sink->reply.size() - sink->start + length > sink->limit) {
        sink->overflow = true;
        return 0;  // ends the transfer
    }
    sink->reply.append(data, length);
    return length;
}

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Owns one easy handle, so every return path cleans it up. Copying is disabled because two owners
// would free the same handle twice.
class CurlHandle {
public:
    CurlHandle() : m_handle(curl_easy_init()) {}
    ~CurlHandle()
    {
        if (m_handle)
            curl_easy_cleanup(m_handle);
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    [[nodiscard]] CURL* get() const { return m_handle; }

private:
    CURL* m_handle;
};

// The time-outs as libcurl has them: name resolution and connection under one
// limit, and a stalled send or receive (under a byte a second for that long)
// ending the transfer.
void set_timeouts(CURL* curl, const HttpTimeouts& timeouts)
{
    // libcurl has one limit for both phases, so the two are added, a negative one counting as 0:
    // 5000 and 10000 give 15000 ms.
    const int32_t connect = std::max(timeouts.resolve_ms, 0) + std::max(timeouts.connect_ms, 0);
    if (connect > 0)
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connect));
    const int32_t stall = std::max(timeouts.send_ms, timeouts.receive_ms);
    if (stall > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond);
        // The option takes whole seconds, so the time is rounded up: 1500 ms becomes 2 s. Rounding
        // down would turn 500 ms into 0, which switches the stall check off.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                         static_cast<long>((stall + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond));
    }
    if (timeouts.total_ms > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total_ms));
}

}  // namespace

std::string http_request_url(const std::string& url, bool secure)
{
    if (starts_with(url, kHttpScheme) || starts_with(url, kHttpsScheme))
        return url;
    const char* scheme = secure ? kHttpsScheme : kHttpScheme;
    if (starts_with(url, "//"))
        return scheme + url.substr(2);
    // Any other scheme (letters, digits, '+', '-' or '.' before "://") is refused.
    const size_t separator = url.find("://");
    if (separator != std::string::npos && separator > 0 && std::isalpha(static_cast<unsigned char>(url[0])) &&
        std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(separator), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        }))
        return {};
    return scheme + url;
}

int32_t http_request(const HttpRequestArguments& request, std::string& reply)
{
    const std::string url = http_request_url(request.url, request.secure);
    if (url.empty())
        return kHttpSchemeRefused;
    initialise_curl_once();
    CurlHandle handle;
    CURL* curl = handle.get();
    if (curl == nullptr)
        return CURLE_FAILED_INIT;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to carry the host's name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // No proxy from the environment, as the original client used none.
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    // Request threads must not be interrupted by the time-outs' alarm signals.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    if (!request.user_agent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, request.user_agent.c_str());
    set_timeouts(curl, request.timeouts);
    if (request.fail_on_error_status)
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_slist* headers = nullptr;
    if (request.post) {
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets a body with zero bytes in it go out whole. libcurl does not copy
        // the body, so post_data must stay unchanged until the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.post_data.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.post_data.c_str());
    }
    ReplySink sink{reply, reply.size(), request.max_reply_bytes};
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    // The transfer reads the header list, so it is freed only afterwards; freeing a null list, as
    // with GET, does nothing.
    curl_slist_free_all(headers);
    // Tested before the result, because the callback's abort would otherwise surface as libcurl's
    // general write error. Cutting back to start removes this answer's part and keeps the caller's
    // earlier text.
    if (sink.overflow) {
        reply.resize(sink.start);
        return kHttpReplyTooLong;
    }
    return result == CURLE_OK ? kHttpOk : static_cast<int32_t>(result);
}

}  // namespace zyn::platform
