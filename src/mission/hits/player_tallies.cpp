/*
 * Keeps one process-wide tally of those the player's agent brought down; friendly falls are
 * counted again within the totals.
 */
#include "mission/hits/player_tallies.h"

#include "mission/mission.h"

namespace zyn::mission {

namespace {

constexpr int32_t kRelationFriend = 1;  // Mission::get_agent_relation's friend

PlayerTallies g_tallies;

}  // namespace

PlayerTallies& player_tallies() { return g_tallies; }

void count_player_casualty(const Mission& m, int32_t attacker, int32_t victim, bool knocked_out)
{
    // A negative attacker is turned away even when player_agent holds the same negative value.
    if (attacker < 0 || attacker != m.player_agent)
        return;
    const bool friendly = m.get_agent_relation(attacker, victim) == kRelationFriend;
    if (knocked_out) {
        ++g_tallies.knock_outs;
        if (friendly)
            ++g_tallies.friendly_knock_outs;
    } else {
        ++g_tallies.kills;
        if (friendly)
            ++g_tallies.friendly_kills;
    }
}

}  // namespace zyn::mission
