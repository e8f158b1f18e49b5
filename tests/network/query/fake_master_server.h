/*
 * Runs a small HTTP server on a thread of its own, so that tests can drive real requests over
 * loopback and then check what was asked. The thread takes one connection at a time, records the
 * path, looks up the reply and closes the connection. The test's thread changes replies and reads
 * paths meanwhile, so a mutex guards both containers, and the two flags are atomic.
 */
#pragma once
// A fake master server on 127.0.0.1 for the master-server tests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zyn::network {

// Answers each GET with the reply set for its "type"; while `down` it
// closes connections without an answer. Keeps every request's path.
class FakeMasterServer {
public:
    FakeMasterServer()
    {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
        // reads it back for base_url.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // Once listening, the socket queues connections, so a client may connect before the thread
        // reaches accept.
        listen(m_listener, 64);
        m_thread = std::thread([this] { serve(); });
    }
    ~FakeMasterServer()
    {
        // The flag goes first: shutdown wakes the blocked accept with an error, and the loop then
        // has to see m_stopping to end.
        m_stopping = true;
        shutdown(m_listener, SHUT_RDWR);
        close(m_listener);
        m_thread.join();
    }

    [[nodiscard]] std::string base_url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/ms/"; }
    void set_reply(const std::string& type, const std::string& reply)
    {
        std::lock_guard lock(m_mutex);
        m_replies[type] = reply;
    }
    void set_down(bool down) { m_down = down; }
    // Returns a copy, which the caller can walk while the thread appends.
    std::vector<std::string> paths()
    {
        std::lock_guard lock(m_mutex);
        return m_paths;
    }
    void clear_paths()
    {
        std::lock_guard lock(m_mutex);
        m_paths.clear();
    }

private:
    void serve()
    {
        while (!m_stopping) {
            const int connection = accept(m_listener, nullptr, nullptr);
            if (connection < 0)
                continue;
            std::string request;
            char buffer[2048];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, static_cast<size_t>(got));
            }
            const size_t start = request.find(' ') + 1;
            const std::string path = request.substr(start, request.find(' ', start) - start);
            std::string body;
            {
                std::lock_guard lock(m_mutex);
                m_paths.push_back(path);
                // For "type=ping&port=7300" this cuts out "ping". Without an '&' the length is
                // huge and substr stops at the end of the path.
                const size_t type_at = path.find("type=");
                const std::string type = type_at == std::string::npos
                                             ? std::string()
                                             : path.substr(type_at + 5, path.find('&', type_at) - type_at - 5);
                body = m_replies.count(type) ? m_replies[type] : "OK";
            }
            // The path is already recorded here, so requests made while down still count.
            if (!m_down) {
                const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                                           "\r\nConnection: close\r\n\r\n" + body;
                // MSG_NOSIGNAL turns a client that hung up into an error instead of a SIGPIPE that
                // would end the test program.
                send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            close(connection);
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_down{false};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_replies;
    std::vector<std::string> m_paths;
    std::thread m_thread;
};

}  // namespace zyn::network
