// Who commands a command group's divisions. An agent takes a division when
// the division's commander is gone or clearly ranks below it; the rank is
// the troop's level and heroism in single player and the player's score in
// network games, and whoever is not driven by the AI outranks every soldier.

#include <algorithm>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/teams/division.h"
#include "mission/mission.h"
#include "mission/mission_network.h"
#include "mission/teams/team.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kCommandedRank = 1000;  // any agent the AI does not drive
constexpr int32_t kHeroRank = 50;
constexpr int32_t kSinglePlayerLead = 10;  // a new commander must rank this much higher
constexpr int32_t kNetworkLead = 5;
constexpr int32_t kNetworkElectedDivisions = 3;
constexpr int32_t kFirstPlayerDivision = kTeamDivisionCount;  // those the player forms

int32_t rank_of(const Agent& agent)
{
    int32_t rank = agent.controller == kControllerAi ? 0 : kCommandedRank;
    if (!core::game_context().is_single_player()) {
        if (agent.network_player >= 0)
            rank += mission_network().player_score(agent.network_player);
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

bool Division::prefers_leader(int32_t agent) const
{
    const Mission* m = mission();
    if (m == nullptr || !m->is_live_agent(agent))
        return false;
    if (!m->is_live_agent(commander) || m->get_agent(commander).status != kAgentAlive)
        return true;
    const int32_t lead = core::game_context().is_single_player() ? kSinglePlayerLead : kNetworkLead;
    return rank_of(m->get_agent(agent)) > rank_of(m->get_agent(commander)) + lead;
}

void Team::update_commander(int32_t agent, bool keep_others)
{
    const bool single_player = core::game_context().is_single_player();
    const int32_t elected = std::min(single_player ? kTeamDivisionCount : kNetworkElectedDivisions,
                                     static_cast<int32_t>(divisions.size()));
    for (int32_t d = 0; d < elected; ++d) {
        if (get_division(d).prefers_leader(agent))
            set_division_commander(d, agent);
    }
    if (!single_player || keep_others)
        return;
    for (int32_t d = kFirstPlayerDivision; d < static_cast<int32_t>(divisions.size()); ++d) {
        if (get_division(d).commander == agent)
            get_division(d).commander = -1;
    }
}

void Team::set_division_commander(int32_t division, int32_t agent)
{
    Division& record = get_division(division);
    if (record.commander == agent)
        return;
    record.commander = agent;
    if (agent != -1)
        record.last_commander = agent;
    if (!core::game_context().is_server() || !mission_network().is_peer_connected(index))
        return;
    MissionEvent event;
    event.kind = MissionEventKind::division_commander;
    event.player = index;
    event.division = division;
    event.agent = agent;
    mission_network().send_event(event);
}

}  // namespace zyn::mission
