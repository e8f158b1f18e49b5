#pragma once
// What module loading asks of the network: the bit widths of the network
// events, which follow the module's record counts.

#include "app/module_load_services.h"

class NetworkBitWidths final : public NetworkLoadServices {
public:
    void compute_network_bit_widths() override;
};

NetworkBitWidths& network_bit_widths();
