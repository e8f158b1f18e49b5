// The bit-packing masks: each keeps exactly the low n bits.

#include "network/memory/low_bit_masks.h"

#include <gtest/gtest.h>

namespace zyn::network {

namespace {

TEST(LowBitMasksTest, EachMaskKeepsTheLowBits)
{
    struct Case {
        int32_t bits;
        uint32_t mask;
    };
    const Case cases[] = {{0, 0u}, {1, 1u}, {5, 31u}, {16, 0xFFFFu}, {31, 0x7FFFFFFFu}, {32, 0xFFFFFFFFu}};
    const zyn::network::LowBitMasks& masks = zyn::network::low_bit_masks();
    for (const Case& c : cases)
        EXPECT_EQ(masks.mask[c.bits], c.mask) << c.bits;
}

}  // namespace

}  // namespace zyn::network
