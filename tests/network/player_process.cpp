/*
 * Forks a child process for a test and lets the parent follow it to its end. fork_child gives the
 * parent a ChildProcess, exit_code_if_ended polls it, and end_child takes the polled code, killing
 * the child only when that is -1. join_as_player is work for such a child: it drives a client
 * session frame by frame and returns how the join went as an exit code.
 */
#include "network/player_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "network/session_world.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"

namespace zyn::network {

namespace {

constexpr uint32_t kPlayerFrameMs = 5;

}  // namespace

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

ChildProcess fork_child(const std::function<int(int from_parent, int to_parent)>& body)
{
    int down[2] = {-1, -1};
    int up[2] = {-1, -1};
    if (pipe(down) != 0 || pipe(up) != 0)
        return ChildProcess{};
    const pid_t pid = fork();
    if (pid == 0) {
        // If the child kept this write end, it would never see end of file on its own read end.
        close(down[1]);
        close(up[0]);
        // _exit skips static destructors and stdio flushing, so the child does not run the test
        // program's own shutdown.
        _exit(body(down[0], up[1]));
    }
    close(down[0]);
    close(up[1]);
    return ChildProcess{pid, down[1], up[0]};
}

int exit_code_if_ended(ChildProcess& child)
{
    int status = 0;
    if (child.pid <= 0 || waitpid(child.pid, &status, WNOHANG) != child.pid)
        return -1;
    // The child is reaped now and its number may be reused, so it is forgotten; a later call
    // returns -1.
    child.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

void end_child(ChildProcess& child, int exit_code)
{
    if (exit_code == -1 && child.pid > 0) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
    child.pid = -1;
    for (int* fd : {&child.to_child, &child.from_child}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}

int join_as_player(const SessionSettings& settings, uint16_t port, const char* name, double seconds,
                   const std::function<bool(NetworkSession& session, bool joined)>& go_on)
{
    NetworkSession session(settings, nullptr);
    ClientConnect connect;
    connect.server = platform::NetAddress{platform::kLoopbackIpv4, port};
    connect.profile = SessionWorld::profile(name);
    connect.player_id = 0xA11CE;
    if (!session.start_client(platform::UdpSocket::open({platform::kLoopbackIpv4, 0}), connect,
                              SessionThreads::network))
        return kPlayerNoSocket;
    const auto start = std::chrono::steady_clock::now();
    bool joined = false;
    bool going = true;
    while (going && seconds_since(start) < seconds) {
        session.run_frame();
        if (session.last_status() != 0)
            return kPlayerEndedEarly;
        {
            std::lock_guard<std::recursive_mutex> hold(session.lock());
            const int32_t own = session.peers().local_player_index;
            joined = own > 0 && session.peers().peer_at(own).joined;
        }
        going = go_on(session, joined);
        if (going)
            platform::sleep_milliseconds(kPlayerFrameMs);
    }
    session.stop(0.5);
    // Running out of time leaves going true, so even a player who had joined then counts as
    // kPlayerNeverJoined.
    return joined && !going ? kPlayerJoined : kPlayerNeverJoined;
}

}  // namespace zyn::network
