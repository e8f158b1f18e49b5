/*
 * Pins down the blending of frames and of packed colours, where the factor sits between the two
 * operands and runs from 0 for the first to 1 for the second. Frames blend row by row as plain
 * numbers; colours blend byte by byte and drop the fraction.
 */
#include "core/math/interpolation.h"

#include <gtest/gtest.h>

#include "core/math/position.h"

namespace zyn::core {

namespace {

TEST(Interpolation, LerpPositionBlendsEveryRowWithoutReorthonormalising)
{
    const Position a = kIdentityPosition;
    Position b;
    b.s = {3.0f, 0.0f, 0.0f, 0.0f};
    b.u = {0.0f, 0.0f, -1.0f, 0.0f};
    b.origin = {10.0f, 20.0f, 30.0f, 0.0f};

    const Position quarter = lerp_position(a, 0.25f, b);
    // A quarter of the way from 1 to 3 is 1.5, so a blended row need not have unit length.
    EXPECT_EQ(quarter.s.to_vec3(), (Vec3{1.5f, 0.0f, 0.0f}));
    EXPECT_EQ(quarter.f.to_vec3(), (Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(quarter.u.to_vec3(), (Vec3{0.0f, 0.0f, 0.5f}));
    EXPECT_EQ(quarter.origin.to_vec3(), (Vec3{2.5f, 5.0f, 7.5f}));
    EXPECT_TRUE(lerp_position(a, 0.0f, b).equals(a));
    EXPECT_TRUE(lerp_position(a, 1.0f, b).equals(b));
}

TEST(Interpolation, LerpColorWorksPerChannelAndTruncates)
{
    struct Case {
        uint32_t a, b;
        float t;
        uint32_t expected;
    };
    // In the fourth row 0x10 to 0x20 at 0.25 gives 16 + 4 = 20, or 0x14. With t = 2 the plain
    // formula would give 510 and -255, which must not spill into the neighbouring byte.
    const Case cases[] = {
        {0xFF000000, 0x00FFFFFF, 0.0f, 0xFF000000},
        {0xFF000000, 0x00FFFFFF, 1.0f, 0x00FFFFFF},
        {0x00000000, 0xFFFFFFFF, 0.5f, 0x7F7F7F7F},  // 127.5 truncated
        {0x10203040, 0x20406080, 0.25f, 0x14283C50},
        {0x00000000, 0x000000FF, 2.0f, 0x000000FF},  // kept within the channel
        {0x000000FF, 0x00000000, 2.0f, 0x00000000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lerp_color(c.a, c.b, c.t), c.expected) << std::hex << c.a << " " << c.b << " " << c.t;
}

}  // namespace

}  // namespace zyn::core
