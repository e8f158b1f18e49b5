#include "platform/http/http_client.h"

#include <curl/curl.h>

#include <mutex>

namespace zyn::platform {
namespace {

struct HttpClientSink {
    std::string* reply;
    size_t limit;
    bool overflow = false;
};

size_t http_client_write(char* bytes, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<HttpClientSink*>(user);
    const size_t length = size * count;
    if (sink->reply->size() + length > sink->limit) {
        sink->overflow = true;
        return 0;  // ends the transfer
    }
    sink->reply->append(bytes, length);
    return length;
}

bool http_client_scheme_allowed(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

int32_t HttpClient::get(const std::string& url, std::string& reply) const
{
    reply.clear();
    if (!http_client_scheme_allowed(url))
        return kRefusedScheme;
    static std::once_flag global_setup;
    std::call_once(global_setup, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        return CURLE_FAILED_INIT;
    HttpClientSink sink{&reply, m_options.max_reply_bytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connect_timeout_ms));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(m_options.total_timeout_ms));
    if (!m_options.user_agent.empty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, m_options.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, http_client_write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (sink.overflow) {
        reply.clear();
        return kReplyTooLong;
    }
    return result == CURLE_OK ? kOk : static_cast<int32_t>(result);
}

}  // namespace zyn::platform
