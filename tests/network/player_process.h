#pragma once
// A player in a process of its own, for tests that run a server in theirs
// on 127.0.0.1: the child is forked before the server starts its threads,
// hears from the parent and answers it over pipes, and ends with an exit
// code that tells how its join went.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>

#include "network/session/network_session.h"

namespace zyn::network {

enum PlayerExit : int { kPlayerJoined = 0, kPlayerNeverJoined = 1, kPlayerNoSocket = 2, kPlayerEndedEarly = 3 };

[[nodiscard]] double seconds_since(std::chrono::steady_clock::time_point start);

struct ChildProcess {
    pid_t pid = -1;
    int to_child = -1;  // the parent's ends of the two pipes
    int from_child = -1;
};

// The child runs the body with its ends of the pipes (from the parent, to
// the parent) and exits with what it returns; the parent gets the child.
[[nodiscard]] ChildProcess fork_child(const std::function<int(int from_parent, int to_parent)>& body);
// The child's exit code (100 + the signal when it was killed) once it has
// ended, -1 while it runs.
[[nodiscard]] int exit_code_if_ended(ChildProcess& child);
// Kills and reaps a child that still runs, and closes the parent's ends.
void end_child(ChildProcess& child, int exit_code);

// A client session joins the server on 127.0.0.1 at the port as the name and
// runs its frames, at most `seconds`, while `go_on` (told whether the player
// has joined yet) says so. kPlayerJoined when it joined and `go_on` ended it.
[[nodiscard]] int join_as_player(const SessionSettings& settings, uint16_t port, const char* name, double seconds,
                                 const std::function<bool(NetworkSession& session, bool joined)>& go_on);

}  // namespace zyn::network
