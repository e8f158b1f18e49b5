#include "platform/http/http_client.h"

#include "platform/http/http.h"

namespace zyn::platform {

int32_t HttpClient::get(const std::string& url, std::string& reply) const
{
    reply.clear();
    // Only a URL that names its scheme: the master server's are always whole.
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return kRefusedScheme;
    HttpRequestArguments request;
    request.url = url;
    request.user_agent = m_options.user_agent;
    request.timeouts.connect_ms = m_options.connect_timeout_ms;
    request.timeouts.total_ms = m_options.total_timeout_ms;
    request.max_reply_bytes = m_options.max_reply_bytes;
    return http_request(request, reply);
}

}  // namespace zyn::platform
