#include "campaign/campaign_events.h"

namespace zyn::campaign {

core::Seam<CampaignEvents>& campaign_events_seam()
{
    static CampaignEvents silent;
    static core::Seam<CampaignEvents> seam("campaign: campaign events", silent);
    return seam;
}

CampaignEvents& campaign_events() { return campaign_events_seam().get(); }

void set_campaign_events(CampaignEvents* events) { campaign_events_seam().set(events); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<CampaignEvents>& g_campaign_events_seam_made = campaign_events_seam();

}  // namespace

}  // namespace zyn::campaign
