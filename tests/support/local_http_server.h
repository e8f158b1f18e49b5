#pragma once
// A tiny HTTP server on 127.0.0.1 for tests of the engine's web requests: it
// answers each connection with the status and body it is given, keeps every
// request it read (request line, headers and body), and can hold an answer
// back until the test releases it.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyn::test_support {

class LocalHttpServer {
public:
    // Listens on a free port; answers `status` ("200 OK") with `body`.
    explicit LocalHttpServer(std::string body, std::string status = "200 OK");
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    [[nodiscard]] int32_t port() const { return m_port; }
    // "127.0.0.1:<port>/<path>" (no scheme) and the same after "http://".
    [[nodiscard]] std::string address(const std::string& path = "") const;
    [[nodiscard]] std::string url(const std::string& path = "") const { return "http://" + address(path); }

    // Answers wait until release() (requests are still read and kept).
    void hold_answers();
    void release();
    // The requests read so far, each whole.
    [[nodiscard]] std::vector<std::string> requests();
    // Waits (at most 10 s) until `count` requests have been read.
    bool wait_for_requests(size_t count);

private:
    void serve();
    void answer(int connection);

    std::string m_body;
    std::string m_status;
    int m_listener = -1;
    int32_t m_port = 0;
    bool m_stopping = false;
    bool m_holding = false;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_requests;
    std::thread m_thread;
    std::vector<std::thread> m_answers;
};

}  // namespace zyn::test_support
