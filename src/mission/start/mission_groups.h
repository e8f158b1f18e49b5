#pragma once
// What a template group's troop choice hands to spawning, what kinds of
// soldier a group's parties still have, and how the battle-size setting and
// the advantage scale the counts the groups are given.

#include <cstdint>

namespace zyn::mission {

struct GroupTroopChoice {
    int32_t party = -1;
    int32_t stack = -1;
    int32_t troop = -1;  // -1: no troop could be chosen
    int32_t team = -1;
    int32_t command_group = -1;
    int32_t seed = -1;  // the party member: face and equipment; -1 for heroes
};

// Which kinds of soldier the group's parties still have to send.
struct StackAvailability {
    bool foot = false;
    bool of_class = false;  // troop flag 0x4000000
    bool mounted = false;
};

// ([Battle] fBattleSize x 4 + 1.25) x clamp((advantage + 15) / 15, 0.2, 2.5).
[[nodiscard]] float battle_size_factor(float advantage);

}  // namespace zyn::mission
