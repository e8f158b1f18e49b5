/*
 * Looks up parties, stacks, skills and seeds in the campaign data, answering null or 0 for what is
 * not there. It also gathers a party with its attached ones, and keeps a stack's seed row in step
 * as members fall.
 */
#include "mission/mission_campaign.h"

#include <algorithm>

#include "core/random/crt_random.h"

namespace zyn::mission {

const CampaignParty* MissionCampaign::find_party(int32_t party) const
{
    auto it = parties.find(party);
    return it == parties.end() ? nullptr : &it->second;
}

CampaignParty* MissionCampaign::find_party(int32_t party)
{
    auto it = parties.find(party);
    return it == parties.end() ? nullptr : &it->second;
}

PartyStack* MissionCampaign::find_stack(int32_t party, int32_t stack)
{
    CampaignParty* record = find_party(party);
    if (!record || stack < 0 || stack >= static_cast<int32_t>(record->stacks.size()))
        return nullptr;
    // Points into the party's vector, so it holds only until stacks are added or removed.
    return &record->stacks[static_cast<size_t>(stack)];
}

int32_t MissionCampaign::party_skill_level(int32_t party, int32_t skill) const
{
    const CampaignParty* record = find_party(party);
    if (!record || !script::is_valid_skill(skill))
        return 0;
    return record->skill_levels[static_cast<size_t>(skill)];
}

int32_t MissionCampaign::main_party_member_seed(int32_t stack, int32_t member) const
{
    if (stack < 0 || stack >= kSeededStacks || member < 0 || member >= kSeedsPerStack)
        return 0;
    return main_party_seeds[static_cast<size_t>(stack)][static_cast<size_t>(member)];
}

void collect_party_ids(const MissionCampaign& campaign, int32_t party, std::vector<int32_t>& ids, int32_t limit)
{
    const CampaignParty* record = campaign.find_party(party);
    if (!record || static_cast<int32_t>(ids.size()) >= limit)
        return;
    ids.push_back(party);
    // Ids are not checked for repeats; should attachments form a loop, only the limit ends the
    // recursion.
    for (int32_t attached : record->attached)
        collect_party_ids(campaign, attached, ids, limit);
}

void update_soldier_seeds(SoldierSeedRow& row, int32_t member_count, int32_t seed, bool keep)
{
    const auto searched = row.begin() + std::clamp(member_count, 0, kSeedsPerStack);
    const auto found = std::find(row.begin(), searched, seed);
    if (found == searched)
        return;
    // With member_count 3 and seed b, {a, b, c, d, ...} becomes {a, c, d, ...}; with keep, b then
    // overwrites the third place: {a, c, b, ...}. The random sequence advances only when the seed
    // was found.
    std::copy(found + 1, row.end(), found);
    row.back() = core::crt_rand();
    // Found among the first member_count, so the stack has at least one member.
    if (keep && member_count <= kSeedsPerStack)
        row[static_cast<size_t>(member_count - 1)] = seed;
}

}  // namespace zyn::mission
