// The campaign's real parties handed to the mission as its campaign data,
// and the battle's results taken back into them. The mission's stacks keep
// the campaign's stack order, so a result's stack index is the campaign's.

#include <algorithm>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"
#include "mission/mission_campaign.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

mission::CampaignParty copy_party(const Game& campaign, const Party& party)
{
    mission::CampaignParty copy;
    copy.stacks.reserve(static_cast<size_t>(std::max(party.stack_count, 0)));
    for (int32_t i = 0; i < party.stack_count; ++i) {
        const PartyStack& stack = party.get_stack(i);
        mission::PartyStack into;
        into.troop = stack.troop;
        into.member_count = stack.count;
        into.flags = stack.is_prisoner() ? mission::kPartyStackPrisoners : 0u;
        into.wounded_count = std::clamp(stack.wounded, 0, std::max(stack.count, 0));
        copy.stacks.push_back(into);
    }
    for (const int32_t attached : party.attached_parties) {
        if (campaign.party_exists(attached))
            copy.attached.push_back(attached);
    }
    for (int32_t skill = 0; skill < script::kSkillCount; ++skill)
        copy.skill_levels[static_cast<size_t>(skill)] = party.get_skill_level(skill);
    return copy;
}

// The party and, depth first, every live party attached to it.
void copy_party_tree(const Game& campaign, int32_t party_id, mission::MissionCampaign& into)
{
    if (!campaign.party_exists(party_id) || into.is_party_in_use(party_id))
        return;
    const Party& party = *campaign.get_party(party_id);
    into.parties[party_id] = copy_party(campaign, party);
    for (const int32_t attached : party.attached_parties)
        copy_party_tree(campaign, attached, into);
}

// One stack's results: the killed are gone, the wounded stay wounded (a
// hero's health is its troop's), the experience goes to the stack.
void apply_stack(Game& campaign, Party& party, int32_t index, const mission::PartyStack& result)
{
    PartyStack& stack = party.get_stack(index);
    if (stack.troop != result.troop)
        return;
    const script::Troop* troop = campaign.find_troop(stack.troop);
    const bool hero = troop && troop->is_hero();
    if (!hero) {
        stack.count = std::clamp(result.member_count, 0, stack.count);
        stack.wounded = std::clamp(result.wounded_count, 0, stack.count);
    }
    if (result.xp > 0)
        party.add_stack_xp(index, result.xp);
}

}  // namespace

void fill_mission_campaign(const Game& campaign, const std::array<int32_t, 2>& sides, mission::MissionCampaign& into)
{
    into = mission::MissionCampaign{};
    into.main_party = campaign.party_exists(campaign.main_party) ? campaign.main_party : -1;
    into.player_troop = campaign.find_troop(campaign.player_troop) ? campaign.player_troop : -1;
    into.random_seed = campaign.seed;
    into.daytime = is_daytime(campaign);
    copy_party_tree(campaign, campaign.main_party, into);
    for (const int32_t side : sides)
        copy_party_tree(campaign, side, into);
    if (const Party* main = campaign.get_party(campaign.main_party)) {
        into.main_party_position = core::Vec2(main->position.x, main->position.y);
        // The ground of the battle follows the map around the party: the
        // terrain under it, and the terrains near it by their weight.
        if (main->current_face >= 0 && main->current_terrain >= 0 && main->current_terrain < mission::kRegionTypeCount)
            into.main_party_region = main->current_terrain;
        into.terrain_weights = get_terrain_weights_near_main_party(campaign);
        for (int32_t stack = 0; stack < mission::kSeededStacks; ++stack) {
            for (int32_t member = 0; member < mission::kSeedsPerStack; ++member)
                into.main_party_seeds[static_cast<size_t>(stack)][static_cast<size_t>(member)] =
                    campaign.stack_values[static_cast<size_t>(stack * mission::kSeedsPerStack + member)];
        }
    }
}

void apply_mission_results(Game& campaign, mission::MissionCampaign& from)
{
    for (const auto& [party_id, result] : from.parties) {
        if (!campaign.party_exists(party_id))
            continue;
        Party& party = *campaign.get_party(party_id);
        const int32_t stacks = std::min(party.stack_count, static_cast<int32_t>(result.stacks.size()));
        for (int32_t i = 0; i < stacks; ++i)
            apply_stack(campaign, party, i, result.stacks[static_cast<size_t>(i)]);
    }
    for (const auto& [troop, xp] : from.hero_xp) {
        if (xp > 0 && campaign.find_troop(troop))
            campaign.add_troop_xp(troop, xp);
    }
    from.hero_xp.clear();
    if (campaign.party_exists(from.main_party)) {
        for (int32_t stack = 0; stack < mission::kSeededStacks; ++stack) {
            for (int32_t member = 0; member < mission::kSeedsPerStack; ++member)
                campaign.stack_values[static_cast<size_t>(stack * mission::kSeedsPerStack + member)] =
                    from.main_party_seeds[static_cast<size_t>(stack)][static_cast<size_t>(member)];
        }
    }
    // Stacks the battle emptied leave their parties.
    for (const auto& [party_id, result] : from.parties)
        campaign.tidy_party_stacks(party_id);
}

}  // namespace zyn::campaign
