#pragma once
// Module scripts' web requests: each request runs on a short-lived thread of
// its own, so a slow server never stalls a frame; finished requests wait in
// a queue under its lock, in the order they finished, until the main thread
// hands them to their scripts (once a frame from the application's tick, or
// when a script asks). The success script gets the reply in the registers
// and string registers, the failure script nothing but its call.

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/threads/threads.h"

namespace zyn::network {

enum class HttpMethod : int32_t { kGet = 0, kPost = 1 };

inline constexpr int32_t kNoHttpScript = -1;
inline constexpr int32_t kHttpSettingsTimeout = -1;  // the [Http] time-outs
// Requests running at once; one more fails at once (its failure script runs
// at the next delivery) rather than start a thread without bound.
inline constexpr int32_t kMaxRunningHttpRequests = 32;
// Registers and string registers a split reply fills at most.
inline constexpr int32_t kHttpReplyValueLimit = 128;

struct HttpRequest {
    std::string url;
    std::string reply;
    bool raw = false;  // the whole reply to string register 0, else split at '|'
    bool succeeded = false;
    int32_t success_script = kNoHttpScript;
    int32_t failure_script = kNoHttpScript;
    int32_t timeout_ms = kHttpSettingsTimeout;
    std::string user_agent;  // empty: [Http] sUserAgent
    HttpMethod method = HttpMethod::kGet;
    std::string post_data;  // sent only with POST
    platform::Thread thread;
};

// What a split reply put where: integers (and empty pieces) into registers
// 0.., texts into string registers 0.., at most 128 of each.
struct HttpReplyCounts {
    int32_t integers = 0;
    int32_t texts = 0;
};
HttpReplyCounts store_http_reply_values(const std::string& reply);

class HttpRequestQueue {
public:
    // Starts the request's thread; a request that cannot start is queued as failed.
    void start_request(const std::string& url, int32_t success_script, int32_t failure_script, bool raw,
                       int32_t timeout_ms, const std::string& user_agent, HttpMethod method,
                       const std::string& post_data);
    // Main thread: every finished request to its script, oldest first, then freed.
    void deliver_results();
    // Requests finished and not yet delivered, and those still running.
    [[nodiscard]] size_t finished_count();
    [[nodiscard]] int32_t running_count();

private:
    void finish(HttpRequest* request);

    // Taken for the whole delivery; recursive, so that a script run by the
    // delivery may ask for a delivery itself.
    std::recursive_mutex m_lock;
    std::deque<std::unique_ptr<HttpRequest>> m_finished;
    std::mutex m_running_lock;
    std::deque<std::unique_ptr<HttpRequest>> m_running;
};

// The program's queue. It is never destroyed: requests still running at exit
// are not waited for, and their threads may still reach it.
HttpRequestQueue& http_request_queue();

}  // namespace zyn::network
