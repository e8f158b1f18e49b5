#include "network/network_bit_widths.h"

namespace zyn::network {

NetworkBitWidths& network_bit_widths()
{
    static NetworkBitWidths widths;
    return widths;
}

// compute_event_bit_widths (event_bit_widths.h) gives the widths from the
// module's record counts; factions, skins and party templates, three of the
// records it counts, are not loaded yet.
void NetworkBitWidths::compute_network_bit_widths() {}

}  // namespace zyn::network
