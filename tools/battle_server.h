#pragma once
// zyn_battle --server: the pitched battle fought on a server's mission while
// two clients, each with a mission of its own, play it over UDP on
// 127.0.0.1, all in this one process (the host is a listen server). The
// armies are 20 a side. The server fights the battle to its end (a side
// without a man alive, or the cap); the clients only apply what the server
// tells them. The runner prints each side's casualties as the server and
// each client count them, and whether each client mirrors the server's
// agents (ids, troops, teams, who is alive), missiles and added objects.
//
//   zyn_battle --server [--seed <N>] [--cap-seconds <S>]

#include <cstdint>

namespace zyn::tools {

// Whether the command line asks for the server's battle.
[[nodiscard]] bool is_server_battle(int argc, char** argv);

// The whole run: the command line read (the usage and code 2 when it is
// refused), the program started on the Sample, the battle fought. 0 when
// every client mirrored the server to the end.
int server_battle_main(int argc, char** argv);

}  // namespace zyn::tools
