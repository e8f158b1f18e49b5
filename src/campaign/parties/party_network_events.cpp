#include "campaign/parties/party_network_events.h"

namespace zyn::campaign {

core::Seam<PartyNetworkEvents>& party_network_events_seam()
{
    static PartyNetworkEvents silent;
    static core::Seam<PartyNetworkEvents> seam("campaign: party network events", silent);
    return seam;
}

PartyNetworkEvents& party_network_events() { return party_network_events_seam().get(); }

void set_party_network_events(PartyNetworkEvents* events) { party_network_events_seam().set(events); }

namespace {

// Made now, so all_seams() lists it before any caller reaches it.
[[maybe_unused]] core::Seam<PartyNetworkEvents>& g_party_network_events_seam_made = party_network_events_seam();

}  // namespace

}  // namespace zyn::campaign
