/*
 * Runs web requests for scripts on a thread each and turns the replies into script calls on the
 * thread that delivers them. start_request puts a record in m_running and starts its thread, which
 * fetches the reply and calls finish; finish moves the record to m_finished, where deliver_results
 * takes it, runs its success or failure script, joins the thread and frees the record. Requests
 * refused before a thread exists go straight to m_finished, so they reach their failure script by
 * the same path. Where both locks are held at once, m_lock is taken before m_running_lock.
 */
#include "network/http/http_request_queue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "config/application_settings.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "platform/http/http.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::network {

namespace {

constexpr size_t kRequestThreadStack = 0x75000;
constexpr char kReplySeparator = '|';

std::string_view trimmed(std::string_view piece)
{
    while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.front())))
        piece.remove_prefix(1);
    while (!piece.empty() && std::isspace(static_cast<unsigned char>(piece.back())))
        piece.remove_suffix(1);
    return piece;
}

// An optional '-' and at least one decimal digit.
bool is_integer_text(std::string_view text)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The piece's 32-bit value (beyond the range: the nearest end), sign-extended.
int64_t integer_value(std::string_view text)
{
    int64_t value = 0;
    const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars leaves value unchanged when the digits pass 64 bits, so the sign picks the end
    // here. Smaller overruns are caught by the clamp: "3000000000" parses and becomes 2147483647.
    if (read.ec == std::errc::result_out_of_range)
        value = text.front() == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    return std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

platform::HttpTimeouts timeouts_of(int32_t timeout_ms)
{
    if (timeout_ms != kHttpSettingsTimeout)
        return {timeout_ms, timeout_ms, timeout_ms, timeout_ms};
    const config::settings::HttpSettings& http = config::settings::http;
    return {http.iResolveTimeout, http.iConnectTimeout, http.iSendTimeout, http.iReceiveTimeout};
}

void run_script(int32_t script_id, int64_t first, int64_t second)
{
    if (script_id < 0)
        return;
    if (script_id >= script::script_count()) {
        core::log_warning("HTTP request: no script %d to hand the answer to", script_id);
        return;
    }
    const int64_t params[] = {first, second};
    script::run_statement_block(script::get_script(script_id).block, 0, 0, 2, params, nullptr);
}

void hand_to_script(const HttpRequest& request)
{
    if (!request.succeeded) {
        run_script(request.failure_script, 0, 0);
        return;
    }
    // Leaving before the reply is stored keeps the registers as they are when no script would read
    // them.
    if (request.success_script < 0)
        return;
    if (request.raw) {
        core::script_registers().string_registers[0].assign_standard_string(request.reply);
        run_script(request.success_script, 0, 0);
        return;
    }
    const HttpReplyCounts counts = store_http_reply_values(request.reply);
    run_script(request.success_script, counts.integers, counts.texts);
}

}  // namespace

HttpReplyCounts store_http_reply_values(const std::string& reply)
{
    core::ScriptRegisters& registers = core::script_registers();
    HttpReplyCounts counts;
    std::string_view rest = reply;
    while (true) {
        const size_t end = rest.find(kReplySeparator);
        const std::string_view piece = rest.substr(0, end);
        const std::string_view number = trimmed(piece);
        // Only an empty piece or a trimmed integer goes to the registers; a piece of blanks alone
        // counts as text and keeps its blanks. For "5|ab c||-7" registers 0 to 2 get 5, 0 and -7,
        // string register 0 gets "ab c", and the counts are 3 and 1. Past the limit a piece is
        // dropped and its count stays at 128.
        if (!piece.empty() && !is_integer_text(number)) {
            if (counts.texts < kHttpReplyValueLimit)
                registers.string_registers[counts.texts++].assign_standard_string(std::string(piece));
        } else if (counts.integers < kHttpReplyValueLimit) {
            registers.registers[counts.integers++] = number.empty() ? 0 : integer_value(number);
        }
        // Tested after the piece is stored, so a reply ending in '|' yields one more empty piece,
        // and an empty reply yields a single 0 in register 0.
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return counts;
}

void HttpRequestQueue::start_request(const std::string& url, int32_t success_script, int32_t failure_script, bool raw,
                                     int32_t timeout_ms, const std::string& user_agent, HttpMethod method,
                                     const std::string& post_data)
{
    auto request = std::make_unique<HttpRequest>();
    request->url = url;
    request->success_script = success_script;
    request->failure_script = failure_script;
    request->raw = raw;
    request->timeout_ms = timeout_ms;
    request->user_agent = user_agent.empty() ? std::string(config::settings::http.sUserAgent.c_str()) : user_agent;
    request->method = method;
    request->post_data = post_data;
    // A URL of another scheme fails at once, without a thread.
    if (platform::http_request_url(url, false).empty()) {
        core::log_warning("HTTP request to %s refused: only http:// and https:// are fetched", url.c_str());
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_finished.push_back(std::move(request));
        return;
    }
    HttpRequest* record = request.get();
    {
        // The count and the insertion share one lock, so two callers can't both take the last
        // place. The record must be in m_running before its thread starts, because finish looks it
        // up there and returns without queuing anything if it is absent.
        std::lock_guard<std::mutex> guard(m_running_lock);
        if (static_cast<int32_t>(m_running.size()) >= kMaxRunningHttpRequests) {
            core::log_warning("HTTP request to %s refused: %d requests are running already", url.c_str(),
                              kMaxRunningHttpRequests);
            record = nullptr;
        } else {
            m_running.push_back(std::move(request));
        }
    }
    // Queued only after m_running_lock is released: finish takes m_lock first and m_running_lock
    // inside it, and the opposite order here could deadlock.
    if (record == nullptr) {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_finished.push_back(std::move(request));
        return;
    }
    const bool started = record->thread.start(
        [this, record] {
            platform::set_current_thread_name("http request");
            platform::HttpRequestArguments arguments;
            arguments.url = record->url;
            arguments.post = record->method == HttpMethod::kPost;
            arguments.post_data = record->post_data;
            arguments.user_agent = record->user_agent;
            arguments.timeouts = timeouts_of(record->timeout_ms);
            record->succeeded = platform::http_request(arguments, record->reply) == platform::kHttpOk;
            finish(record);
        },
        kRequestThreadStack);
    // No thread will call finish, so the caller does; succeeded is still false and the failure
    // script will run.
    if (!started) {
        core::log_warning("HTTP request to %s failed: its thread did not start", url.c_str());
        finish(record);
    }
}

void HttpRequestQueue::finish(HttpRequest* request)
{
    std::unique_ptr<HttpRequest> owned;
    // m_lock covers the whole move, so running_count followed by finished_count can't miss a
    // request between the two queues. A thread that finishes during a delivery waits here until
    // the delivery is over.
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    {
        std::lock_guard<std::mutex> running_guard(m_running_lock);
        auto found = std::find_if(m_running.begin(), m_running.end(),
                                  [request](const std::unique_ptr<HttpRequest>& r) { return r.get() == request; });
        if (found == m_running.end())
            return;
        owned = std::move(*found);
        m_running.erase(found);
    }
    m_finished.push_back(std::move(owned));
}

void HttpRequestQueue::deliver_results()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    while (!m_finished.empty()) {
        // Taken out of the queue before its script runs, so a nested delivery from that script
        // goes on with the next record instead of repeating this one.
        std::unique_ptr<HttpRequest> request = std::move(m_finished.front());
        m_finished.pop_front();
        hand_to_script(*request);
        // The record's thread has queued it and ends without touching it again.
        request->thread.join();
    }
}

size_t HttpRequestQueue::finished_count()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_finished.size();
}

int32_t HttpRequestQueue::running_count()
{
    std::lock_guard<std::mutex> guard(m_running_lock);
    return static_cast<int32_t>(m_running.size());
}

HttpRequestQueue& http_request_queue()
{
    static HttpRequestQueue* queue = new HttpRequestQueue;
    return *queue;
}

}  // namespace zyn::network
