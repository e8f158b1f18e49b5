// Who commands a command group's divisions. An agent takes a division when
// the division's commander is gone or clearly ranks below it; the rank is
// the troop's level and heroism in single player and the player's score in
// network games, and whoever is not driven by the AI outranks every soldier.

#include <algorithm>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/network/network_players.h"
#include "mission/teams/division.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/teams/order_message.h"
#include "mission/teams/team.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Added on top of the troop or score part of the rank, so a level 20 hero the AI does not drive
// ranks 1000 + 20 + 50 = 1070.
constexpr int32_t kCommandedRank = 1000;  // any agent the AI does not drive
constexpr int32_t kHeroRank = 50;
constexpr int32_t kSinglePlayerLead = 10;  // a new commander must rank this much higher
constexpr int32_t kNetworkLead = 5;
constexpr int32_t kNetworkElectedDivisions = 3;
constexpr int32_t kFirstPlayerDivision = kTeamDivisionCount;  // those the player forms

// The divisions a commander is elected to and that "all" means.
int32_t elected_division_count(const Team& team)
{
    // The cap by the real size matters because get_division does no bounds check and callers loop
    // up to this count.
    const int32_t elected = core::game_context().is_single_player() ? kTeamDivisionCount : kNetworkElectedDivisions;
    return std::min(elected, static_cast<int32_t>(team.divisions.size()));
}

// In network games the rank is the player's score alone, or nothing extra for an agent without a
// player; troop level and heroism count only in single player. A troop number that finds no record
// adds nothing either.
int32_t rank_of(const Agent& agent)
{
    int32_t rank = agent.controller == kControllerAi ? 0 : kCommandedRank;
    if (!core::game_context().is_single_player()) {
        if (agent.network_player >= 0)
            rank += network_players().player_score(agent.network_player);
        return rank;
    }
    if (const script::Troop* troop = script::find_troop(agent.troop)) {
        rank += troop->level;
        if (troop->is_hero())
            rank += kHeroRank;
    }
    return rank;
}

}  // namespace

// Decides whether the agent may take this division from its present commander; the division itself
// is not changed. An agent that already commands it gets false while alive, since no rank exceeds
// itself plus the lead.
bool Division::prefers_leader(int32_t agent) const
{
    const Mission* m = mission();
    if (m == nullptr || !m->is_live_agent(agent))
        return false;
    // The commander's record is read only once is_live_agent has accepted its number. A commander
    // whose status is no longer kAgentAlive loses the division whatever the ranks.
    if (!m->is_live_agent(commander) || m->get_agent(commander).status != kAgentAlive)
        return true;
    const int32_t lead = core::game_context().is_single_player() ? kSinglePlayerLead : kNetworkLead;
    // The lead must be exceeded, not just reached, which keeps command from flipping between near
    // equals. In single player, against an AI-led level 20 commander who is no hero, level 30
    // fails (30 > 30) and level 31 succeeds.
    return rank_of(m->get_agent(agent)) > rank_of(m->get_agent(commander)) + lead;
}

void Team::update_commander(int32_t agent, bool keep_others)
{
    const bool single_player = core::game_context().is_single_player();
    const int32_t elected = elected_division_count(*this);
    for (int32_t d = 0; d < elected; ++d) {
        if (get_division(d).prefers_leader(agent))
            set_division_commander(d, agent);
    }
    if (!single_player || keep_others)
        return;
    // These divisions are never offered through prefers_leader here, only given up. The field is
    // written directly, so no event goes out, and last_commander still names the agent.
    for (int32_t d = kFirstPlayerDivision; d < static_cast<int32_t>(divisions.size()); ++d) {
        if (get_division(d).commander == agent)
            get_division(d).commander = -1;
    }
}

// The number must lie inside the divisions, as nothing here checks it.
void Team::set_division_commander(int32_t division, int32_t agent)
{
    Division& record = get_division(division);
    // Repeating the present commander stops here, so clients are not sent an event that changes
    // nothing.
    if (record.commander == agent)
        return;
    record.commander = agent;
    // Clearing with -1 leaves last_commander alone, so the division still knows who led it last.
    if (agent != -1)
        record.last_commander = agent;
    // The record's index doubles as the network player number, which is why it serves both the
    // connection test and the event's player field.
    if (!core::game_context().is_server() || !network_players().is_peer_connected(index))
        return;
    MissionEvent event;
    event.kind = MissionEventKind::division_commander;
    event.player = index;
    event.division = division;
    event.agent = agent;
    mission_network().send_event(event);
}

void Team::select_division(int32_t agent, int32_t division, bool keep_others)
{
    if (division < 0) {
        clear_commander(agent);
        return;
    }
    if (division >= kFirstPlayerDivision) {
        update_commander(agent, false);
        return;
    }
    // Giving up comes before the prefers_leader test below, so an agent that then fails the test
    // is left without any division.
    if (!keep_others)
        clear_commander(agent);
    if (division < static_cast<int32_t>(divisions.size()) && get_division(division).prefers_leader(agent))
        set_division_commander(division, agent);
}

void Team::clear_commander(int32_t agent)
{
    for (int32_t d = 0; d < static_cast<int32_t>(divisions.size()); ++d) {
        if (get_division(d).commander == agent)
            set_division_commander(d, -1);
    }
}

void Team::list_commanded_divisions(int32_t agent, OrderMessage& message) const
{
    const int32_t elected = elected_division_count(*this);
    // Without the test for more than zero, a record with no divisions would count as fully
    // commanded and send -1.
    bool commands_all = elected > 0;
    for (int32_t d = 0; d < elected; ++d)
        commands_all = commands_all && get_division(d).commander == agent;
    if (commands_all) {
        message.add_value(-1);
        return;
    }
    // In single player the divisions past the ninth are listed too, but only when the -1 shorthand
    // did not apply. An agent leading 0, 2 and 9 sends 0, 2, 9; one leading 0..9 sends just -1.
    const int32_t considered = core::game_context().is_single_player() ? static_cast<int32_t>(divisions.size())
                                                                       : elected;
    for (int32_t d = 0; d < considered; ++d) {
        if (get_division(d).commander == agent)
            message.add_value(d);
    }
}

}  // namespace zyn::mission
