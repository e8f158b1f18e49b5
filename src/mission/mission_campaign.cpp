#include "mission/mission_campaign.h"

#include "core/seam.h"

namespace zyn::mission {

core::Seam<MissionCampaign>& mission_campaign_seam()
{
    static MissionCampaign no_campaign;
    static core::Seam<MissionCampaign> seam("mission: campaign", no_campaign);
    return seam;
}
MissionCampaign& mission_campaign() { return mission_campaign_seam().get(); }
void set_mission_campaign(MissionCampaign* campaign) { mission_campaign_seam().set(campaign); }

void collect_party_ids(int32_t party, std::vector<int32_t>& ids, int32_t limit)
{
    const MissionCampaign& campaign = mission_campaign();
    if (!campaign.is_party_in_use(party) || static_cast<int32_t>(ids.size()) >= limit)
        return;
    ids.push_back(party);
    for (int32_t attached : campaign.attached_parties(party))
        collect_party_ids(attached, ids, limit);
}

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] const bool g_seams_made = (mission_campaign_seam(), true);

}  // namespace

}  // namespace zyn::mission
