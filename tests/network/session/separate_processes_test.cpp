// A listen server and two clients in three processes, on 127.0.0.1 with
// real sockets, network threads and the real clock: both clients join and
// each sees the host and the other client as players.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "network/session_world.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// The test pairs each client with the other one as 1 - i, which works for exactly two.
constexpr int32_t kClientProcesses = 2;
constexpr uint32_t kSeparateProcessesFrameMs = 5;
// Limits each client's wait for the others, and is also the main part of the time the server's
// process allows.
constexpr double kSeparateProcessesJoinSeconds = 15.0;
constexpr double kLingerSeconds = 1.0;

// A child can report to the test only through its exit status, so each outcome has a number of its
// own.
enum ChildExit : int { kJoinedAndSawEveryone = 0, kNeverJoined = 1, kNoSocket = 2, kEndedEarly = 3 };

// The steady clock never goes backwards, so a change of the system's time cannot cut a wait short
// or stretch it.
double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The client's process: joins, waits until the host and the other client
// are players it knows, stays a little so the other sees it too.
int run_client_process(uint16_t server_port, const char* name, const char* other)
{
    NetworkSession session(SessionWorld::settings(core::NetworkMode::client), nullptr);
    ClientConnect connect;
    connect.server = platform::NetAddress{platform::kLoopbackIpv4, server_port};
    connect.profile = SessionWorld::profile(name);
    // The two names are separate literals at different addresses, and a fork keeps addresses as
    // they are, so the low 24 bits serve to give each client its own number.
    connect.player_id = reinterpret_cast<uintptr_t>(name) & 0xFFFFFF;
    // Port 0 lets the system pick a free port, so the processes cannot collide.
    if (!session.start_client(platform::UdpSocket::open({platform::kLoopbackIpv4, 0}), connect,
                              SessionThreads::network))
        return kNoSocket;
    const auto start = std::chrono::steady_clock::now();
    bool saw_everyone = false;
    while (seconds_since(start) < kSeparateProcessesJoinSeconds && !saw_everyone) {
        session.run_frame();
        if (session.last_status() != 0)
            return kEndedEarly;
        // The network threads work beside this loop, so the peers are read under the session's
        // lock.
        std::lock_guard<std::recursive_mutex> hold(session.lock());
        const wire::PeerTable& peers = session.peers();
        const int32_t own = peers.local_player_index;
        bool other_seen = false;
        // Starts at 1 because slot 0 is the host, which is checked by name below.
        for (int32_t slot = 1; slot < peers.slot_count(); ++slot)
            other_seen = other_seen || (slot != own && peers.peer_at(slot).joined &&
                                        peers.peer_at(slot).name == core::EngineString(other));
        // The test of `own` comes first so that no peer is looked up before the server has given
        // this client a slot.
        saw_everyone = own > 0 && peers.peer_at(own).joined && peers.peer_at(0).name == core::EngineString("Host") &&
                       other_seen;
        if (!saw_everyone)
            platform::sleep_milliseconds(kSeparateProcessesFrameMs);
    }
    if (!saw_everyone)
        return kNeverJoined;
    const auto linger = std::chrono::steady_clock::now();
    while (seconds_since(linger) < kLingerSeconds) {
        session.run_frame();
        platform::sleep_milliseconds(kSeparateProcessesFrameMs);
    }
    session.stop(0.5);
    return kJoinedAndSawEveryone;
}

TEST(SeparateProcessesTest, TwoClientProcessesJoinAServerProcess)
{
    wire::release_network_clock();
    FixtureSites sites;
    // Opened before the fork so that the children know the port. Packets they send before the
    // server is started wait in the bound socket.
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_TRUE(socket);
    const uint16_t port = socket->local_address().port;
    const char* names[kClientProcesses] = {"Alice", "Bob"};
    pid_t children[kClientProcesses] = {};
    // The children are forked before the server starts its network threads, because a fork copies
    // only the calling thread and could leave locks held by the others.
    for (int32_t i = 0; i < kClientProcesses; ++i) {
        children[i] = fork();
        ASSERT_GE(children[i], 0);
        // `_exit` ends the child at once, without running the test framework's remaining work or
        // flushing output buffers copied from the parent.
        if (children[i] == 0)
            _exit(run_client_process(port, names[i], names[1 - i]));
    }

    mission::Mission mission;
    NetworkSession server(SessionWorld::settings(core::NetworkMode::hosted_server), &mission);
    ASSERT_TRUE(server.start_server(std::move(socket), SessionWorld::profile("Host"), SessionWorld::mission(),
                                    SessionThreads::network));
    server.set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    int exit_codes[kClientProcesses] = {-1, -1};
    int32_t running = kClientProcesses;
    const auto start = std::chrono::steady_clock::now();
    // 15 + 1 + 5 = 21 s: a client's longest wait, its linger and some room for starting and
    // stopping.
    while (running > 0 && seconds_since(start) < kSeparateProcessesJoinSeconds + kLingerSeconds + 5.0) {
        server.run_frame();
        platform::sleep_milliseconds(kSeparateProcessesFrameMs);
        for (int32_t i = 0; i < kClientProcesses; ++i) {
            int status = 0;
            // A child already collected is skipped, since it cannot be waited for twice. WNOHANG
            // returns at once for one still running, so the server's frames go on.
            if (exit_codes[i] != -1 || waitpid(children[i], &status, WNOHANG) != children[i])
                continue;
            // A child ended by a signal gets 100 plus its number, such as 111 for signal 11, which
            // keeps it apart from the ChildExit values.
            exit_codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
            --running;
        }
    }
    for (int32_t i = 0; i < kClientProcesses; ++i) {
        if (exit_codes[i] == -1) {
            // A child that outlasts the limit is killed and collected so that none is left behind.
            // Its code stays -1, so the check below fails for it.
            kill(children[i], SIGKILL);
            waitpid(children[i], nullptr, 0);
        }
        EXPECT_EQ(exit_codes[i], kJoinedAndSawEveryone) << names[i];
    }
    // The host counts as a joined player too, so 3 are expected, even though both clients have
    // exited by now.
    EXPECT_EQ(server.mission_side().count(Told::Kind::joined), 1 + kClientProcesses);
    server.stop(0.0);
}

}  // namespace
}  // namespace zyn::network
