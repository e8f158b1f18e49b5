/*
 * Both builders only choose a family and leave the encoding to build_campaign_family_event, with a
 * default context.
 */
#include "network/join/join_offers.h"

#include "network/events/extended_event_forms.h"
#include "wire/events/network_event.h"

namespace zyn::network {

void build_fov_lock_event(wire::NetworkEvent& event)
{
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(CampaignFamily::fov_lock);
    (void)build_campaign_family_event(values, EventContext{}, event);
}

bool build_fast_download_url_event(wire::NetworkEvent& event, const core::EngineString& url)
{
    ExtendedEventValues values;
    values.family = static_cast<int32_t>(CampaignFamily::fast_download_url);
    values.text = url;
    // The address is not tested for emptiness here; the result is the shared builder's.
    return build_campaign_family_event(values, EventContext{}, event);
}

}  // namespace zyn::network
