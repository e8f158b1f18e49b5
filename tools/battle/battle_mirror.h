#pragma once
// What the server's battle compares between the server's mission and a
// client's: each side's men and casualties, every way a client's mission
// differs from the server's, and the mirror lines a server writes for a
// client in another process to check itself against (every agent's troop,
// team, kind, life, rider and mount and the item kinds its hands wield,
// who stands on each side and how the battle ended).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zyn::mission {
class Mission;
}

namespace zyn::tools {

inline constexpr int32_t kSides = 2;

struct SideCount {
    int32_t men = 0;
    int32_t alive = 0;
    int32_t killed = 0;
    int32_t wounded = 0;
};

[[nodiscard]] std::array<SideCount, kSides> count_sides(const mission::Mission& m);

// What the server and a client both count: who fell and who stands, of the
// men each side started with (a fallen man's body may since have left the
// mission). Who of the fallen is wounded rather than killed is each side's
// own draw.
using SideMen = std::array<int32_t, kSides>;
[[nodiscard]] SideMen count_men(const mission::Mission& m);
[[nodiscard]] std::string casualties(const mission::Mission& m, const SideMen& men);

// How the battle stands: which side has nobody standing, or that both do.
[[nodiscard]] const char* battle_end(const std::array<SideCount, kSides>& sides);

[[nodiscard]] int32_t count_live_agents(const mission::Mission& m);

// Every way the client's mission differs from the server's: agents by id
// (troop, team, kind, alive, rider and mount, what its hands wield, place),
// missiles by id, the objects added in the mission by id, type and kind. An
// object's kind travels in the kind field (as wide as the module's scene
// prop kinds need): an item kind past it arrives as the largest the field
// carries, so such a kind is not compared (`narrow_kinds` counts them).
[[nodiscard]] std::vector<std::string> compare(const mission::Mission& server, const mission::Mission& client,
                                               int32_t kind_bits, int32_t& narrow_kinds);

// The mission as a client in another process checks it: a line per live
// agent, then who stands on each side and how the battle stands.
[[nodiscard]] std::vector<std::string> mirror_lines(const mission::Mission& m);
// The lines of `mine` that differ from the server's (`theirs`), each said as
// what differs; empty when the two mirror each other.
[[nodiscard]] std::vector<std::string> mirror_differences(const std::vector<std::string>& theirs,
                                                          const std::vector<std::string>& mine);

}  // namespace zyn::tools
