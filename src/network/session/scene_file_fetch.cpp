/*
 * Runs one HTTP GET on its own thread and hands the result to a caller that polls for it. The
 * thread and the object share a State block: the thread fills it under its lock and sets done, and
 * take_result() moves the bytes out once done is set. start(), take_result() and the destructor
 * all go through cancel(), which joins the thread, so one object never has two fetches.
 * scene_fetch_url() builds the address and yields an empty string for a name it rejects.
 */
#include "network/session/scene_file_fetch.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "network/session/scene_download.h"
#include "platform/http/http.h"

namespace zyn::network {
namespace {

constexpr size_t kSceneFetchStackBytes = 479232;
constexpr int32_t kSceneFetchConnectMs = 5000;
constexpr int32_t kSceneFetchStallMs = 10000;  // a transfer under 1 byte/s for this long fails

bool is_plain_scene_name(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    // The allowed set leaves out '/', '%' and '?', so the name stays a single path segment. The
    // cast is needed because isalnum is undefined for negative char values.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

struct SceneFileFetch::State {
    std::mutex lock;
    bool done = false;
    bool succeeded = false;
    std::string bytes;
};

SceneFileFetch::SceneFileFetch() = default;
SceneFileFetch::~SceneFileFetch() { cancel(); }

void SceneFileFetch::start(const std::string& url)
{
    cancel();
    auto state = std::make_shared<State>();
    m_state = state;
    m_started = m_thread.start(
        [state, url] {
            platform::set_current_thread_name("Scene Fetch");
            platform::HttpRequestArguments request;
            request.url = url;
            request.fail_on_error_status = true;
            request.max_reply_bytes = kMaxSceneFileBytes;
            request.timeouts.connect_ms = kSceneFetchConnectMs;
            request.timeouts.receive_ms = kSceneFetchStallMs;
            std::string reply;
            const bool succeeded = platform::http_request(request, reply) == platform::kHttpOk;
            // Locked only after the request has returned, so take_result() never waits on the
            // transfer itself.
            std::lock_guard<std::mutex> hold(state->lock);
            state->succeeded = succeeded;
            // A failed request may have left part of a reply; it is dropped.
            state->bytes = succeeded ? std::move(reply) : std::string();
            state->done = true;
        },
        kSceneFetchStackBytes);
    if (!m_started) {
        // No thread: the fetch has failed at once.
        std::lock_guard<std::mutex> hold(state->lock);
        state->done = true;
        // Marked as started so that the next take_result() reports the failure in the ordinary
        // way, with succeeded still false.
        m_started = true;
    }
}

bool SceneFileFetch::take_result(bool& succeeded, std::string& bytes)
{
    if (!m_started || m_state == nullptr)
        return false;
    {
        // The inner scope releases the lock before cancel() drops the State, which would otherwise
        // destroy a mutex that is still held.
        std::lock_guard<std::mutex> hold(m_state->lock);
        if (!m_state->done)
            return false;
        succeeded = m_state->succeeded;
        bytes = std::move(m_state->bytes);
    }
    cancel();
    return true;
}

// Blocks until the request returns; nothing here interrupts it. After take_result() the wait is
// short, since the thread has already set done.
void SceneFileFetch::cancel()
{
    if (m_thread.joinable())
        m_thread.join();
    m_state.reset();
    m_started = false;
}

std::string scene_fetch_url(const std::string& base, const std::string& site_name)
{
    if (base.empty() || !is_plain_scene_name(site_name))
        return {};
    std::string url = base;
    // Removes one trailing slash, so "base" and "base/" both give "base/name.sco".
    if (url.back() == '/')
        url.pop_back();
    return url + "/" + site_name + ".sco";
}

}  // namespace zyn::network
