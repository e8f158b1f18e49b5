#pragma once
// zyn_battle --join: a client in a process of its own joins the server of
// `zyn_battle --server --players <K>` on its address and port, as a player
// joins a game. The process loads the Sample as the server does, joins,
// and applies to its mission whatever the server tells it. Once the server
// has written its mirror lines to the file (its battle over), the client
// checks its mission against them (every agent's troop, team, kind, life,
// rider and mount and the item kinds in its hands, who stands on each
// side, how the battle ended), leaves the game and prints whether it
// mirrors the server.
//
//   zyn_battle --join <a.b.c.d:port> --mirror-file <path> [--pictures <folder> [--every <K>]]
//
// With --pictures the client draws its own mission (offscreen, as --pictures
// of a battle does) every K session frames (2,000 unless given) and once at
// the end, into <folder>/join_NNNN.png and join_end_0000.png.
//
// The helpers below are what the server's runner shares with it: the
// mission a client starts with, a player's profile, and the mirror file.

#include <cstdint>
#include <string>
#include <vector>

#include "network/join/join_messages.h"

namespace zyn::mission {
class Mission;
}

namespace zyn::tools {

[[nodiscard]] bool is_join_battle(int argc, char** argv);

// The whole run: the command line read (the usage and code 2 when it is
// refused), the program started on the Sample, the game joined and played
// to the server's end. 0 when the client mirrors the server.
int join_battle_main(int argc, char** argv);

// A client's mission before it joins: the battle's site and the teams a
// game of this many players has.
void prepare_client_mission(mission::Mission& m, int32_t site, int32_t player_limit);
[[nodiscard]] network::JoinProfile join_profile(const char* name);

// The mirror lines, one a line, written whole (to a neighbour first, then
// renamed) so that a reader never sees half of them; false when the file
// cannot be written. Reading gives false while the file does not exist.
[[nodiscard]] bool write_mirror_file(const std::string& path, const std::vector<std::string>& lines);
[[nodiscard]] bool read_mirror_file(const std::string& path, std::vector<std::string>& lines);

}  // namespace zyn::tools
