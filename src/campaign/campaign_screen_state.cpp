#include "campaign/campaign_screen_state.h"

CampaignScreenState& campaign_screen_state()
{
    static CampaignScreenState state;
    return state;
}
