/*
 * Checks the fixed-point operations, in which an integer stands for its value times a multiplier
 * held in the script context. Each case gives compute a starting value for register 0 and compares
 * what is left there afterwards. The multiplier is 100 until a script operation changes it, and
 * the change then applies to the operations that follow.
 */
#include <gtest/gtest.h>

#include "operations/operation_fixture.h"

namespace zyn::operations {

namespace {

class FixedPointTest : public OperationTest {};

TEST_F(FixedPointTest, FunctionsWithTheDefaultMultiplier)
{
    struct Case {
        uint32_t opcode;
        int64_t op1, op2;
        int64_t expected;
    };
    // Angles are scaled degrees too: 3000 is 30 degrees, and its sine 0.5 is stored as 50.
    const Case cases[] = {
        {script::kOpFixedPointSine, 3000, 0, 50},           // sin 30 degrees
        {script::kOpFixedPointArcSine, 50, 0, 3000},        // asin 0.5 = 30.000002 degrees, truncated
        {script::kOpFixedPointCosine, 0, 0, 100},           // cos 0
        {script::kOpFixedPointCosine, 18000, 0, -100},      // cos 180 degrees
        {script::kOpFixedPointSquareRoot, 10000, 0, 1000},  // sqrt 100
        {script::kOpFixedPointSquareRoot, 200, 0, 141},     // sqrt 2 = 1.4142, rounded
        {script::kOpFixedPointPower, 200, 300, 800},        // 2 ^ 3
        {script::kOpFixedPointPower, 400, 50, 200},         // 4 ^ 0.5
        {script::kOpFixedPointArcCosine, 100, 0, 0},        // acos 1
        {script::kOpFixedPointArcTangent2, 0, 100, 0},      // atan2(0, 1)
        {script::kOpFixedPointArcTangent2, 100, 0, 9000},   // atan2(1, 0) = 90 degrees
    };
    // No case expects the starting value -1, so an operation that stores nothing fails.
    for (const Case& c : cases)
        EXPECT_EQ(compute(c.opcode, -1, {c.op1, c.op2}), c.expected) << c.opcode << " " << c.op1 << " " << c.op2;
}

TEST_F(FixedPointTest, SquareRootOfZeroOrLessStoresNothing)
{
    EXPECT_EQ(compute(script::kOpFixedPointSquareRoot, 77, {0}), 77);
    EXPECT_EQ(compute(script::kOpFixedPointSquareRoot, 77, {-400}), 77);
}

TEST_F(FixedPointTest, MultiplierScalesEveryConversion)
{
    EXPECT_TRUE(run(script::kOpSetFixedPointMultiplier, {1000}));
    EXPECT_EQ(context().fixed_point_multiplier, 1000);
    EXPECT_EQ(compute(script::kOpFixedPointSine, 0, {30000}), 500);
    EXPECT_EQ(compute(script::kOpToFixedPoint, 3, {}), 3000);
    // 2999 / 1000 is cut to 2, not rounded to 3.
    EXPECT_EQ(compute(script::kOpFromFixedPoint, 2999, {}), 2);

    // Multipliers of zero or less are accepted without failure but leave 1000 in place.
    for (int64_t ignored : {0, -5}) {
        EXPECT_TRUE(run(script::kOpSetFixedPointMultiplier, {ignored}));
        EXPECT_EQ(context().fixed_point_multiplier, 1000) << ignored;
    }
}

}  // namespace

}  // namespace zyn::operations
