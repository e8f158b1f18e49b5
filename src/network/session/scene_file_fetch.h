#pragma once
// The fetch of a scene-object file from a server's fast-download address:
// one HTTP GET on a thread of its own, its bytes kept in memory until the
// main thread takes them (nothing is written by the fetch itself). An
// error status, a reply longer than the largest scene-object file and a
// stalled transfer all fail the fetch.

#include <memory>
#include <string>

#include "platform/threads/threads.h"

namespace zyn::network {

class SceneFileFetch {
public:
    SceneFileFetch();
    ~SceneFileFetch();  // waits for a fetch that still runs
    SceneFileFetch(const SceneFileFetch&) = delete;
    SceneFileFetch& operator=(const SceneFileFetch&) = delete;

    // Starts fetching the URL (a fetch still running is waited for and forgotten).
    void start(const std::string& url);
    [[nodiscard]] bool running() const { return m_started; }
    // When the fetch has ended: true, with whether it succeeded and its
    // bytes; the fetch is then over. False while it runs or when none runs.
    bool take_result(bool& succeeded, std::string& bytes);
    // Forgets the fetch, waiting for its thread.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> m_state;
    platform::Thread m_thread;
    bool m_started = false;
};

// "<base>/<site name>.sco"; empty when the site's name is not a plain file
// name (letters, digits, '_', '-' and '.', no "..") or the base is empty.
[[nodiscard]] std::string scene_fetch_url(const std::string& base, const std::string& site_name);

}  // namespace zyn::network
