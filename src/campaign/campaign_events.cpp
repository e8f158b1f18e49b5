#include "campaign/campaign_events.h"

namespace zyn::campaign {

CampaignEvents& campaign_events()
{
    static CampaignEvents silent;
    return silent;
}

}  // namespace zyn::campaign
