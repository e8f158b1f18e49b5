// A server with passwords in this process and a guesser in another, on
// 127.0.0.1: five wrong passwords from the guesser's address, whatever slot
// they were meant to open, and the right administrator's or private slots'
// password is refused there with the wrong-password answer.

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

#include "network/player_process.h"
#include "network/session_world.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// Plays a guesser and a server against each other and compares the outcomes. The parent binds a
// port, forks the guesser, then runs the server frame by frame until the child has ended. The
// child makes its joins one after another, turns each outcome into one int32_t and writes the list
// to the parent, which reads it only after a good exit. Join types are kept as they are, and
// refusal codes are negated.
constexpr uint32_t kPasswordGuessesProcessFrameMs = 5;
constexpr double kAttemptSeconds = 10.0;
// Has to stay apart from the join types and the negated refusal codes, because the wait loop goes
// on for as long as the outcome equals it.
constexpr int32_t kNoAnswer = -1000;  // the attempt neither joined nor was refused in time

constexpr int32_t kPublic = static_cast<int32_t>(wire::JoinType::public_slot);
// A lock-out and a plain wrong guess give this same value, so it takes a refusal of the right
// password to show that the address is locked out.
constexpr int32_t kLockedOut = -kRefusedWrongPassword;

// One join from a fresh socket on 127.0.0.1: the kind of slot it got, or
// minus the code it was refused with.
int32_t attempt_join(uint16_t server_port, const char* name, const char* password)
{
    NetworkSession session(SessionWorld::settings(core::NetworkMode::client), nullptr);
    ClientConnect connect;
    connect.server = platform::NetAddress{platform::kLoopbackIpv4, server_port};
    connect.profile = SessionWorld::profile(name);
    connect.password = password;
    if (!session.start_client(platform::UdpSocket::open({platform::kLoopbackIpv4, 0}), connect,
                              SessionThreads::network))
        return kNoAnswer;
    int32_t outcome = kNoAnswer;
    const auto start = std::chrono::steady_clock::now();
    while (outcome == kNoAnswer && seconds_since(start) < kAttemptSeconds) {
        session.run_frame();
        if (session.last_status() != 0) {
            outcome = -session.last_status();
            break;
        }
        {
            // The session was started with a network thread, so the peers are read under its lock,
            // which is let go before the sleep.
            std::lock_guard<std::recursive_mutex> hold(session.lock());
            const int32_t own = session.peers().local_player_index;
            if (own > 0 && session.peers().peer_at(own).joined)
                outcome = static_cast<int32_t>(session.peers().peer_at(own).join_type);
        }
        if (outcome == kNoAnswer)
            platform::sleep_milliseconds(kPasswordGuessesProcessFrameMs);
    }
    session.stop(0.5);
    return outcome;
}

struct GuessCase {
    const char* what;
    ServerPasswords passwords;
    int32_t guess_outcome;  // each of the five wrong guesses
    const char* right;
};

TEST(PasswordGuessesProcessTest, FiveWrongPasswordsLockTheGuessersAddressOutOfEverySlotPassword)
{
    // In the first two cases guess0 matches no password and still gets a public slot, since the
    // server asks for none; it must count as a failure all the same. Behind the server password
    // the guess itself is refused.
    const GuessCase cases[] = {
        {"administrator, no server password", {"", "friends", "admin"}, kPublic, "admin"},
        {"private slots, no server password", {"", "friends", "admin"}, kPublic, "friends"},
        {"administrator behind a server password", {"open", "friends", "admin"}, kLockedOut, "admin"},
    };
    for (const GuessCase& c : cases) {
        SCOPED_TRACE(c.what);
        wire::release_network_clock();
        FixtureSites sites;
        std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
        ASSERT_TRUE(socket);
        // Read before the socket moves into the server, and before the fork, as the child takes
        // the port by value.
        const uint16_t port = socket->local_address().port;
        const char* right = c.right;
        // Wrong guesses, then the right password; each outcome goes to the parent.
        ChildProcess guesser = fork_child([port, right](int, int to_parent) {
            std::vector<int32_t> outcomes;
            for (int32_t attempt = 0; attempt < kMaxPasswordFailures; ++attempt)
                outcomes.push_back(attempt_join(port, core::EngineString::format("Mallory%d", attempt).c_str(),
                                                core::EngineString::format("guess%d", attempt).c_str()));
            outcomes.push_back(attempt_join(port, "Mallory", right));
            const auto bytes = static_cast<ssize_t>(outcomes.size() * sizeof(int32_t));
            // A short write ends the child with another code, and the parent then does not try to
            // read the outcomes.
            return write(to_parent, outcomes.data(), static_cast<size_t>(bytes)) == bytes ? kPlayerJoined
                                                                                          : kPlayerNoSocket;
        });
        ASSERT_GT(guesser.pid, 0);

        mission::Mission mission;
        NetworkSession server(SessionWorld::settings(core::NetworkMode::hosted_server), &mission);
        ASSERT_TRUE(server.start_server(std::move(socket), SessionWorld::profile("Host"), SessionWorld::mission(),
                                        SessionThreads::none));
        server.set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        // The limits and passwords are in place before the first run_frame, and this server is
        // started without threads that could answer a join earlier.
        server.set_passwords(c.passwords);

        int guesser_exit = -1;
        const auto start = std::chrono::steady_clock::now();
        // Outlasts the guesser's slowest run: five guesses and the right password make 6 attempts,
        // each given 10 s and 1 s more for stopping, so 66 s.
        while (guesser_exit == -1 && seconds_since(start) < (kMaxPasswordFailures + 1) * (kAttemptSeconds + 1.0)) {
            server.run_frame();
            platform::sleep_milliseconds(kPasswordGuessesProcessFrameMs);
            guesser_exit = exit_code_if_ended(guesser);
        }
        std::vector<int32_t> outcomes(static_cast<size_t>(kMaxPasswordFailures + 1), kNoAnswer);
        const auto bytes = static_cast<ssize_t>(outcomes.size() * sizeof(int32_t));
        const bool reported = guesser_exit == kPlayerJoined &&
                              read(guesser.from_child, outcomes.data(), static_cast<size_t>(bytes)) == bytes;
        // Child and server are stopped before the assertion below, which would leave the test at
        // once.
        end_child(guesser, guesser_exit);
        server.stop(0.0);

        ASSERT_TRUE(reported) << "the guesser's exit " << guesser_exit;
        for (int32_t attempt = 0; attempt < kMaxPasswordFailures; ++attempt)
            EXPECT_EQ(outcomes[static_cast<size_t>(attempt)], c.guess_outcome) << "guess " << attempt;
        EXPECT_EQ(outcomes.back(), kLockedOut) << "the right password after the guesses";
    }
}

}  // namespace
}  // namespace zyn::network
