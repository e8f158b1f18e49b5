/*
 * Builds the mask table once, on first use, and shares it read-only.
 */
#include "network/memory/low_bit_masks.h"

namespace zyn::network {

const LowBitMasks& low_bit_masks()
{
    static const LowBitMasks masks = [] {
        LowBitMasks built;
        for (int32_t n = 0; n < LowBitMasks::kCount - 1; ++n)
            built.mask[n] = (1u << n) - 1u;
        // Set apart because shifting a 32-bit value by 32 is undefined.
        built.mask[LowBitMasks::kCount - 1] = 0xFFFFFFFFu;
        return built;
    }();
    return masks;
}

}  // namespace zyn::network
