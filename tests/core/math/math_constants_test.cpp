#include "core/math/math_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace zyn::core {
namespace {

// Replays and stored angles were computed with these exact floats; a
// constant that drifts by one unit in the last place changes battles.
TEST(MathConstantsTest, TheFloatConstantsAreTheValuesTheEngineComputesWith)
{
    struct Case {
        const char* name;
        float value;
        uint32_t bits;
    };
    const Case cases[] = {
        {"pi", kPi, 0x40490fdbu},
        {"two pi", kTwoPi, 0x40c90fdbu},
        {"half pi", kHalfPi, 0x3fc90fdbu},
        {"radians per degree, 0.017453292f", kDegreesToRadians, 0x3c8efa35u},
        {"degrees per radian, 57.29578f", kRadiansToDegrees, 0x42652ee1u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::bit_cast<uint32_t>(c.value), c.bits) << c.name;
    EXPECT_EQ(kDegreesToRadians, 0.017453292f);
    EXPECT_EQ(kRadiansToDegrees, 57.29578f);
}

TEST(MathConstantsTest, TheDoubleConstantsKeepTheFullPrecision)
{
    EXPECT_EQ(kPiDouble, 3.14159265358979323846);
    EXPECT_EQ(kTwoPiDouble, 2.0 * 3.14159265358979323846);
    EXPECT_EQ(kHalfPiDouble, 1.5707963267948966);
    EXPECT_EQ(kDegreesToRadiansDouble, 3.14159265358979323846 / 180.0);
    EXPECT_DOUBLE_EQ(std::sin(kHalfPiDouble), 1.0);
    EXPECT_EQ(static_cast<float>(kPiDouble), kPi);
}

}  // namespace
}  // namespace zyn::core
