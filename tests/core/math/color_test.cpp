/*
 * Checks the conversion between four float channels and a packed word that holds alpha in the top
 * byte, then red, green and blue. Unpacking divides a byte by 255, while packing scales by 256 and
 * truncates, yet the pair still returns the original byte. For example 0x80 becomes 0.50196, which
 * scales to 128.5 and truncates back to 128.
 */
#include "core/math/color.h"

#include <gtest/gtest.h>

namespace zyn::core {

TEST(Color, ThreeChannelConstructorIsOpaque)
{
    const Color c(0.25f, 0.5f, 0.75f);
    EXPECT_EQ(c, Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(Color(), Color(0, 0, 0, 0));
}

TEST(Color, FromArgbSplitsTheChannels)
{
    const Color c = Color::from_argb(0x80FF0000u);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_NEAR(c.a, 0.50196f, 1e-5f);
    EXPECT_EQ(c.to_argb(), 0x80FF0000u);

    const Color d = Color::from_argb(0x01020304u);
    EXPECT_FLOAT_EQ(d.a, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.r, 2.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.g, 3.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.b, 4.0f / 255.0f);
}

TEST(Color, EveryByteSurvivesTheRoundTripInEveryChannel)
{
    // With value 0x12 and shift 0 the word is 0x0000ED12; at shift 24 the modulo brings the
    // complement round to the lowest byte.
    for (uint32_t value = 0; value < 256; ++value) {
        for (int shift : {0, 8, 16, 24}) {
            // The other channels carry other values so that a mixed-up channel shows.
            const uint32_t word = (value << shift) | (((255 - value) << ((shift + 8) % 32)));
            ASSERT_EQ(Color::from_argb(word).to_argb(), word) << std::hex << word;
        }
    }
}

TEST(Color, ToArgbTruncatesSaturatesHighAndWrapsNegative)
{
    struct Case {
        Color color;
        uint32_t argb;
    };
    // 0.999 scales to 255.7 and truncates to 0xFF, but 1.0 scales to 256 and has to saturate, or
    // the byte would wrap to 0.
    const Case cases[] = {
        {{1.0f, 0.999f, 0.5f, 0.0f}, 0x00FFFF80u},      {{2.0f, 0.0f, 0.0f, 1.0f}, 0xFFFF0000u},  // above 1 saturates
        {{0.0f, 0.0f, -0.5f, 1.0f}, 0xFF000080u},        // -128 keeps its low byte
        {{0.0f, 0.0f, -1e20f, 1.0f}, 0xFF000000u},       // far out of range: no undefined conversion
        {{0.00390625f, 0.0f, 0.0f, 0.0f}, 0x00010000u},  // exactly 1/256
        {{0.0039f, 0.0f, 0.0f, 0.0f}, 0x00000000u},      // just below it
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.to_argb(), c.argb) << std::hex << c.argb;
}

}  // namespace zyn::core
