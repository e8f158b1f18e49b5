#pragma once
// Masks for packing values into bit fields: mask[n] keeps the low n bits
// (2^n - 1), mask[32] all 32.

#include <cstdint>

namespace zyn::network {

struct LowBitMasks {
    static constexpr int32_t kCount = 33;
    uint32_t mask[kCount] = {};
};

const LowBitMasks& low_bit_masks();

}  // namespace zyn::network
