/*
 * Keeps one shared state, built at the first call and returned by reference.
 */
#include "campaign/campaign_screen_state.h"

namespace zyn::campaign {

CampaignScreenState& campaign_screen_state()
{
    static CampaignScreenState state;
    return state;
}

}  // namespace zyn::campaign
