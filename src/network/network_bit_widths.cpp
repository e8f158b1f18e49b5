#include "network/network_bit_widths.h"

NetworkBitWidths& network_bit_widths()
{
    static NetworkBitWidths widths;
    return widths;
}

// The network events are not built yet, so there are no widths to compute.
void NetworkBitWidths::compute_network_bit_widths() {}
