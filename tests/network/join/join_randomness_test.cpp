// A listen server in this process and a player in another, on 127.0.0.1:
// the player's joining draws nothing from the random sequence the missions
// draw their battles from, on either side, and the player's shot draws
// start at the same place on both.

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "core/random/crt_random.h"
#include "network/player_process.h"
#include "network/session_world.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// Forks a player process that joins a hosted server running in the test's own process, and checks
// that the shared C random sequence stands still on both sides. Each process seeds its own copy of
// the sequence and compares the state before and after the join. The player sends its slot and
// shot draw position back through a pipe, and the parent compares them with what it saw in the
// server's peer table while running frames.
constexpr uint32_t kServerSeed = 4242;
constexpr uint32_t kPlayerSeed = 777;
constexpr uint32_t kFrameMs = 5;
constexpr int32_t kFramesAfterJoin = 40;
constexpr double kJoinSeconds = 15.0;

// Shares the exit code with the kPlayer... results of join_as_player, so it must differ from all
// of them.
constexpr int kSequenceMoved = 10;  // the player's exit when its join drew from the sequence

// Crosses the pipe as raw bytes between two processes of the same program, so it has to stay
// trivially copyable. The -1 values remain when the player never joined.
struct PlayerReport {
    int32_t slot = -1;
    int32_t shot_draws_start = -1;
};

// The player's process: joins, stays a few frames, reports its slot and
// where its shot draws start, and whether its sequence stayed put.
int run_player(int to_parent, uint16_t server_port)
{
    core::crt_srand(kPlayerSeed);
    const uint32_t before = core::crt_rand_state();
    PlayerReport report;
    int32_t frames_joined = 0;
    const int joined = join_as_player(SessionWorld::settings(core::NetworkMode::client), server_port, "Alice",
                                      kJoinSeconds, [&](NetworkSession& session, bool has_joined) {
                                          if (!has_joined)
                                              return true;
                                          // The session's lock guards the peer table against the
                                          // network thread while the slot and position are read.
                                          std::lock_guard<std::recursive_mutex> hold(session.lock());
                                          report.slot = session.peers().local_player_index;
                                          report.shot_draws_start =
                                              session.peers().peer_at(report.slot).random_sequence.position;
                                          // Returning false ends the join loop: joined frames 1 to
                                          // 39 go on, the 40th stops. The frames after the join
                                          // would expose draws made a little late.
                                          return ++frames_joined < kFramesAfterJoin;
                                      });
    // The report is written before the join result is looked at, so the parent receives one even
    // from a player that failed to join.
    if (write(to_parent, &report, sizeof report) != static_cast<ssize_t>(sizeof report))
        return kPlayerNoSocket;
    if (joined != kPlayerJoined)
        return joined;
    return core::crt_rand_state() == before ? kPlayerJoined : kSequenceMoved;
}

TEST(JoinRandomnessTest, APlayerJoiningLeavesTheMissionsRandomSequenceOnBothSides)
{
    wire::release_network_clock();
    FixtureSites sites;
    // Port 0 lets the system choose a free port. The socket is bound before the fork, so the child
    // already knows where to connect although the server session starts later.
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_TRUE(socket);
    const uint16_t port = socket->local_address().port;
    // The fork comes before the server session exists, so the child inherits neither its threads
    // nor a lock one of them might hold.
    ChildProcess player = fork_child([port](int, int to_parent) { return run_player(to_parent, port); });
    ASSERT_GT(player.pid, 0);

    mission::Mission mission;
    NetworkSession server(SessionWorld::settings(core::NetworkMode::hosted_server), &mission);
    const uint32_t saved_state = core::crt_rand_state();
    core::crt_srand(kServerSeed);
    const uint32_t seeded = core::crt_rand_state();
    ASSERT_TRUE(server.start_server(std::move(socket), SessionWorld::profile("Host"), SessionWorld::mission(),
                                    SessionThreads::network));
    server.set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    const uint32_t after_start = core::crt_rand_state();

    // Where the server starts each joined player's shot draws, by slot.
    std::map<int32_t, int32_t> server_draw_starts;
    int player_exit = -1;
    const auto start = std::chrono::steady_clock::now();
    // The player gives up by itself after kJoinSeconds; the extra 5 seconds let its own exit code
    // arrive before this loop ends.
    while (player_exit == -1 && seconds_since(start) < kJoinSeconds + 5.0) {
        server.run_frame();
        {
            std::lock_guard<std::recursive_mutex> hold(server.lock());
            // Entries are overwritten each frame but never erased, so the player's position is
            // still there after it has left. Slot 0 is skipped.
            for (int32_t slot = 1; slot < server.peers().slot_count(); ++slot)
                if (server.peers().peer_at(slot).joined)
                    server_draw_starts[slot] = server.peers().peer_at(slot).random_sequence.position;
        }
        platform::sleep_milliseconds(kFrameMs);
        player_exit = exit_code_if_ended(player);
    }
    PlayerReport report;
    // Read only once the player has ended: the small report is waiting in the pipe by then, and a
    // player that hangs cannot block the test here.
    const bool reported = player_exit != -1 &&
                          read(player.from_child, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    end_child(player, player_exit);
    // Taken before the server stops, so that only the start and the join are measured. The state
    // saved earlier is then put back for other tests in this process.
    const uint32_t after_join = core::crt_rand_state();
    server.stop(0.0);
    core::crt_set_rand_state(saved_state);

    EXPECT_EQ(player_exit, kPlayerJoined) << "the player's side";
    EXPECT_EQ(server.mission_side().count(Told::Kind::joined), 2) << "the host and the player";
    EXPECT_EQ(after_start, seeded) << "the host's own join";
    EXPECT_EQ(after_join, seeded) << "the player's join";
    ASSERT_TRUE(reported);
    // The count is checked first because the lookup with [] below would insert a 0 for a missing
    // slot.
    ASSERT_EQ(server_draw_starts.count(report.slot), 1u) << "the server has the player in the slot it was told";
    EXPECT_EQ(report.shot_draws_start, server_draw_starts[report.slot]) << "the player's shot draws start alike";
}

}  // namespace
}  // namespace zyn::network
