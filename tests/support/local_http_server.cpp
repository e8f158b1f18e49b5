/*
 * Serves canned HTTP replies from background threads. The constructor opens the listening socket
 * and starts serve(), which accepts connections and hands each to a thread running answer(). That
 * thread reads one request, records it, waits while answers are held, then replies and closes.
 * m_mutex guards the requests and the two flags, and m_changed wakes both tests waiting for
 * requests and answers waiting for release.
 */
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>

namespace zyn::test_support {

namespace {

constexpr int kPollMs = 50;
constexpr auto kRequestWait = std::chrono::seconds(10);

// The Content-Length header's value, 0 without one.
size_t content_length(const std::string& head)
{
    const std::string name = "content-length:";
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Lowering the case keeps every position, so an offset found in the copy is valid in the
    // original; strtoul skips the blank after the colon.
    const size_t at = lower.find(name);
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + name.size(), nullptr, 10);
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::string body, std::string status)
    : m_body(std::move(body)), m_status(std::move(status))
{
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname() below reads back which.
    address.sin_port = 0;
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 16);
    socklen_t length = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_stopping = true;
        // A held answer would otherwise wait for ever and block the join below.
        m_holding = false;
    }
    m_changed.notify_all();
    // The serving thread goes first, as it alone adds to m_answers; once it has ended the list can
    // be walked without a lock.
    m_thread.join();
    for (std::thread& answer : m_answers)
        answer.join();
    close(m_listener);
}

std::string LocalHttpServer::address(const std::string& path) const
{
    return "127.0.0.1:" + std::to_string(m_port) + "/" + path;
}

void LocalHttpServer::hold_answers()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_holding = true;
}

void LocalHttpServer::release()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_holding = false;
    }
    m_changed.notify_all();
}

std::vector<std::string> LocalHttpServer::requests()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_requests;
}

bool LocalHttpServer::wait_for_requests(size_t count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, kRequestWait, [&] { return m_requests.size() >= count; });
}

void LocalHttpServer::serve()
{
    while (true) {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_stopping)
                return;
        }
        pollfd waiting{m_listener, POLLIN, 0};
        // The timeout brings the loop back to the m_stopping check every 50 ms, where a blocking
        // accept() could wait for ever.
        if (poll(&waiting, 1, kPollMs) <= 0)
            continue;
        const int connection = accept(m_listener, nullptr, nullptr);
        if (connection >= 0)
            m_answers.emplace_back([this, connection] { answer(connection); });
    }
}

void LocalHttpServer::answer(int connection)
{
    std::string request;
    char buffer[4096];
    size_t head_end = std::string::npos;
    while (true) {
        // Searches the whole text again after each read, because the blank line may arrive split
        // over two. With a head end at 100 and a 5-byte body, the request is complete at 109
        // bytes.
        head_end = request.find("\r\n\r\n");
        if (head_end != std::string::npos &&
            request.size() >= head_end + 4 + content_length(request.substr(0, head_end)))
            break;
        const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        request.append(buffer, static_cast<size_t>(got));
    }
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
        // Recorded and announced before the wait, so wait_for_requests() succeeds even while
        // answers are held.
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holding; });
    }
    const std::string reply = "HTTP/1.1 " + m_status + "\r\nContent-Length: " + std::to_string(m_body.size()) +
                              "\r\nConnection: close\r\n\r\n" + m_body;
    send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(connection);
}

}  // namespace zyn::test_support
