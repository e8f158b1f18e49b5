#pragma once
// zyn_battle --server: the pitched battle fought on the program's server
// (the network manager's, listening on 127.0.0.1 at the port, any free one
// by default) while two clients, each with a mission of its own, play it
// over UDP in this same process, and K more players may join from other
// processes (zyn_battle --join, battle_join.h). The armies are 20 a side.
// The battle starts once every client has joined; the server fights it to
// its end (a side without a man alive, or the cap) and every 10 s of battle
// waits until the clients of this process mirror it. The runner prints the
// port it listens on, each side's casualties as the server and each client
// count them, whether each client mirrored the server at every check and
// at the end (ids, troops, teams, who is alive, riders and mounts, what
// each agent's hands wield, places, missiles and added objects). With K
// players it then writes its mirror lines to the file, for them to check
// themselves against, and waits for them to leave. With a pace of S seconds
// the battle runs at most S seconds of battle for each packet the slowest
// of those players has sent since it began, so that a player whose frames
// are slow still sees the battle it joined.
//
//   zyn_battle --server [--seed <N>] [--cap-seconds <S>] [--port <P>]
//              [--players <K> --mirror-file <path> [--pace-seconds <S>]] [--real-time]

#include <cstdint>

namespace zyn::tools {

// Whether the command line asks for the server's battle.
[[nodiscard]] bool is_server_battle(int argc, char** argv);

// The whole run: the command line read (the usage and code 2 when it is
// refused), the program started on the Sample, the battle fought. 0 when
// every client mirrored the server to the end.
int server_battle_main(int argc, char** argv);

}  // namespace zyn::tools
