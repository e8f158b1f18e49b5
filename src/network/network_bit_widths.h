#pragma once
// What module loading asks of the network: the bit widths of the network
// events, which follow the module's record counts.

namespace zyn::network {

class NetworkBitWidths {
public:
    void compute_network_bit_widths();  // from the module's record counts
};

NetworkBitWidths& network_bit_widths();

}  // namespace zyn::network
