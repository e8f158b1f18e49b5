// The battle's results for the campaign, written when the campaign flow
// ends a mission: the dead and the wounded leave their party stacks, the
// main party's soldiers earn experience from the hits they dealt, and
// heroes keep the health they ended with plus what the party's surgeon
// saves of what they lost.

#include <algorithm>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kSkillFirstAid = 9;
constexpr float kRecoveryBase = 0.1f;
constexpr float kRecoveryPerLevel = 0.05f;
constexpr float kLevelGapWeight = 7.0f;

// The health a hero gets back of what it lost in the battle.
float recovered_health(const Agent& agent, int32_t first_aid_level)
{
    const float lost = std::max(0.0f, agent.spawn_health - agent.health);
    return (kRecoveryBase + kRecoveryPerLevel * static_cast<float>(first_aid_level)) * lost;
}

// The share of its hit total a soldier above the player's level learns from.
float experience_share(const script::Troop& troop, const script::Troop* player)
{
    if (!player || troop.level <= player->level)
        return 1.0f;
    return kLevelGapWeight / (static_cast<float>(troop.level - player->level) + kLevelGapWeight);
}

script::Troop* find_troop_record(int32_t id)
{
    return id >= 0 && id < script::troop_count() ? &script::get_troop(id) : nullptr;
}

}  // namespace

void Mission::apply_casualties()
{
    const int32_t main = campaign.main_party;
    const int32_t player_troop = campaign.player_troop;
    const script::Troop* player = find_troop_record(player_troop);
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = get_agent(id);
        script::Troop* troop = agent.kind == kAgentHuman ? find_troop_record(agent.troop) : nullptr;
        if (!troop)
            continue;
        const int32_t party = agent.party;
        if (party >= 0) {
            if (!troop->is_hero() && party == main && troop->upgrade_troop != 0) {
                const float xp = static_cast<float>(agent.hit_total) * experience_share(*troop, player);
                if (PartyStack* stack = campaign.find_stack(party, agent.party_stack))
                    stack->xp += static_cast<int32_t>(xp);
            }
            if (troop->is_hero())
                troop->hit_points = agent.health +
                                    recovered_health(agent, campaign.party_skill_level(party, kSkillFirstAid));
            if (agent.status == kAgentKilled)
                record_killed(agent);
            else if (agent.status == kAgentWounded)
                record_wounded(agent);
        } else if (troop->is_hero()) {
            troop->hit_points = agent.health;
            if (agent.troop == player_troop)
                troop->hit_points += recovered_health(agent, campaign.main_party_skill_level(kSkillFirstAid));
        }
    }
}

void Mission::record_killed(const Agent& agent)
{
    PartyStack* stack = campaign.find_stack(agent.party, agent.party_stack);
    if (!stack)
        return;
    stack->member_count = std::max(0, stack->member_count - 1);
    if (agent.party == campaign.main_party && agent.party_stack < kSeededStacks)
        update_soldier_seeds(campaign.main_party_seeds[static_cast<size_t>(agent.party_stack)], stack->member_count,
                             agent.party_member, false);
}

void Mission::record_wounded(const Agent& agent)
{
    PartyStack* stack = campaign.find_stack(agent.party, agent.party_stack);
    if (!stack)
        return;
    ++stack->wounded_count;
    if (agent.party == campaign.main_party && agent.party_stack < kSeededStacks)
        update_soldier_seeds(campaign.main_party_seeds[static_cast<size_t>(agent.party_stack)], stack->member_count,
                             agent.party_member, true);
}

}  // namespace zyn::mission
