/*
 * Exercises the script operations on floating-point registers: conversions, comparisons,
 * arithmetic, the index check and expressions given as text. A test fills registers through fp,
 * string_registers or pos, runs an operation whose operands are register numbers, and reads the
 * result from a register or from the value run returns. Integers meet these registers as
 * fixed-point numbers with two decimals, so 1234 stands for 12.34. Errors reach the log, which
 * some tests check as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "extension/extension_fixture.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::extension {

namespace {

class FloatRegistersTest : public ExtensionTest {};

TEST_F(FloatRegistersTest, ConversionsWithFixedPointTextAndPositions)
{
    EXPECT_TRUE(run(script::kOpFloatSetFromFixedPoint, {1, 1234}));
    EXPECT_FLOAT_EQ(fp(1), 12.34f);
    EXPECT_EQ(compute(script::kOpFloatStoreFixedPoint, -1, {1}), 1234);
    // 0.125 has an exact binary form, so 100 times it is exactly 12.5 and the rounding of a true
    // half is what gets tested.
    fp(2) = 0.125f;
    EXPECT_EQ(compute(script::kOpFloatStoreFixedPoint, -1, {2}), 12) << "an exact half rounds down";

    struct Case {
        const char* text;
        float value;
    };
    // The longest number at the start of the text counts and the rest is ignored; text without one
    // gives 0 and still succeeds.
    const Case texts[] = {{"3.5abc", 3.5f}, {"  -2e1", -20.0f}, {"abc", 0.0f}, {"", 0.0f}};
    for (const Case& c : texts) {
        context().string_registers[4] = c.text;
        EXPECT_TRUE(run(script::kOpFloatSetFromText, {3, 4}));
        EXPECT_FLOAT_EQ(fp(3), c.value) << c.text;
    }

    pos(7).origin = {1.5f, -2.5f, 3.25f, 0.0f};
    EXPECT_TRUE(run(script::kOpFloatSetFromX, {10, 7}));
    EXPECT_TRUE(run(script::kOpFloatSetFromY, {11, 7}));
    EXPECT_TRUE(run(script::kOpFloatSetFromZ, {12, 7}));
    EXPECT_FLOAT_EQ(fp(10), 1.5f);
    EXPECT_FLOAT_EQ(fp(11), -2.5f);
    EXPECT_FLOAT_EQ(fp(12), 3.25f);
    EXPECT_TRUE(run(script::kOpFloatCopy, {13, 12}));
    EXPECT_FLOAT_EQ(fp(13), 3.25f);
}

TEST_F(FloatRegistersTest, ComparisonsWithTolerance)
{
    struct Case {
        float a, b;
        bool equal, greater, less, greater_or_equal, less_or_equal;
    };
    // Equality has a tolerance somewhere between 1e-20 and 1e-7, but greater and less compare
    // exactly. So 0 and 1e-20 are equal and less at once, and greater-or-equal holds for them
    // through the equality.
    const Case cases[] = {
        {1.0f, 1.0f, true, false, false, true, true},
        {0.0f, 1e-20f, true, false, true, true, true},
        {0.0f, 1e-7f, false, false, true, false, true},
        {2.0f, 1.0f, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        fp(0) = c.a;
        fp(1) = c.b;
        // For a comparison, the value run returns is the answer itself, not a sign of failure.
        EXPECT_EQ(run(script::kOpFloatEqual, {0, 1}), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(run(script::kOpFloatGreater, {0, 1}), c.greater) << c.a << " " << c.b;
        EXPECT_EQ(run(script::kOpFloatLess, {0, 1}), c.less) << c.a << " " << c.b;
        EXPECT_EQ(run(script::kOpFloatGreaterOrEqual, {0, 1}), c.greater_or_equal) << c.a << " " << c.b;
        EXPECT_EQ(run(script::kOpFloatLessOrEqual, {0, 1}), c.less_or_equal) << c.a << " " << c.b;
    }
}

TEST_F(FloatRegistersTest, ArithmeticAndFunctions)
{
    // Registers 1 to 5 are inputs that no case writes to, so the order of the cases does not
    // matter.
    fp(1) = 8.0f;
    fp(2) = 2.0f;
    fp(3) = 5.0f;
    fp(4) = 1.0f;
    fp(5) = -0.5f;
    struct Case {
        uint32_t opcode;
        std::vector<int64_t> operands;  // the destination register 0 first
        float expected;
    };
    // Operands after the destination are register numbers, not values: {0, 1, 3} takes the
    // remainder of 8 by 5, which is 3. The logarithm takes its base from a third operand and uses
    // 10 without one. The arc tangent of two arguments takes y first, here 1 and then -0.5.
    const Case cases[] = {
        {script::kOpFloatAdd, {0, 1, 2}, 10.0f},
        {script::kOpFloatSubtract, {0, 1, 2}, 6.0f},
        {script::kOpFloatMultiply, {0, 1, 2}, 16.0f},
        {script::kOpFloatDivide, {0, 1, 2}, 4.0f},
        {script::kOpFloatMaximum, {0, 1, 2}, 8.0f},
        {script::kOpFloatMinimum, {0, 1, 2}, 2.0f},
        {script::kOpFloatClamp, {0, 1, 3, 4}, 5.0f},  // bounds in reverse order: [1, 5]
        {script::kOpFloatClamp, {0, 5, 3, 4}, 1.0f},
        {script::kOpFloatSquareRoot, {0, 1}, std::sqrt(8.0f)},
        {script::kOpFloatAbsolute, {0, 5}, 0.5f},
        {script::kOpFloatCeiling, {0, 5}, -0.0f},
        {script::kOpFloatFloor, {0, 5}, -1.0f},
        {script::kOpFloatExponential, {0, 4}, static_cast<float>(std::exp(1.0))},
        {script::kOpFloatPower, {0, 1, 2}, 64.0f},
        {script::kOpFloatLog10, {0, 1}, static_cast<float>(std::log10(8.0))},
        {script::kOpFloatLogarithm, {0, 1, 2}, 3.0f},  // log base 2 of 8
        {script::kOpFloatLogarithm, {0, 1}, static_cast<float>(std::log10(8.0))},
        {script::kOpFloatRemainder, {0, 1, 3}, 3.0f},
        {script::kOpFloatSine, {0, 5}, static_cast<float>(std::sin(-0.5))},
        {script::kOpFloatCosine, {0, 5}, static_cast<float>(std::cos(-0.5))},
        {script::kOpFloatTangent, {0, 5}, static_cast<float>(std::tan(-0.5))},
        {script::kOpFloatHyperbolicSine, {0, 5}, static_cast<float>(std::sinh(-0.5))},
        {script::kOpFloatHyperbolicCosine, {0, 5}, static_cast<float>(std::cosh(-0.5))},
        {script::kOpFloatHyperbolicTangent, {0, 5}, static_cast<float>(std::tanh(-0.5))},
        {script::kOpFloatArcSine, {0, 5}, static_cast<float>(std::asin(-0.5))},
        {script::kOpFloatArcCosine, {0, 5}, static_cast<float>(std::acos(-0.5))},
        {script::kOpFloatArcTangent, {0, 5}, static_cast<float>(std::atan(-0.5))},
        {script::kOpFloatArcTangent2, {0, 4, 5}, static_cast<float>(std::atan2(1.0, -0.5))},
    };
    for (const Case& c : cases) {
        // No case expects 99, so an operation that leaves its destination alone fails the check.
        fp(0) = 99.0f;
        // The number of operands differs from case to case, so the statement is made empty and
        // then filled by hand. Both counts must match the operands copied in, since the logarithm
        // chooses its base by how many there are.
        script::Statement statement = test_support::make_statement(c.opcode, {});
        statement.operand_count = static_cast<int32_t>(c.operands.size());
        statement.file_operand_count = statement.operand_count;
        std::copy(c.operands.begin(), c.operands.end(), statement.operands);
        EXPECT_TRUE(script::execute_operation(statement, m_locals, 0, false)) << c.opcode;
        EXPECT_FLOAT_EQ(fp(0), c.expected) << c.opcode;
    }
    // None of the functions may have reported an error along the way.
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(FloatRegistersTest, EveryRegisterIndexIsChecked)
{
    // A bad index, as a source (128) or as a destination (-1), is logged and the operation still
    // returns true, so the script goes on. The destination keeps its 1.
    fp(0) = 1.0f;
    EXPECT_TRUE(run(script::kOpFloatAdd, {0, 1, 128}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
    EXPECT_FLOAT_EQ(fp(0), 1.0f);
    EXPECT_TRUE(run(script::kOpFloatSetFromFixedPoint, {-1, 5}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: -1"));
}

}  // namespace

namespace {

class FloatExpressionTest : public ExtensionTest {};

TEST_F(FloatExpressionTest, AssignsRegistersAndReportsParserErrors)
{
    struct Case {
        const char* expression;
        bool succeeds;
        float fp1;
    };
    // With fp0 at 3 the first expression gives 3 * 2 + 1 = 7 and the clamp gives 1. The unknown
    // name makes the operation fail, and fp1 keeps its -5.
    const Case cases[] = {
        {"fp1 = fp0 * 2 + 1", true, 7.0f},
        {"fp1 = clamp(fp0, 0, 1)", true, 1.0f},
        {"fp1 = rad2deg(deg2rad(fp0))", true, 3.0f},
        {"fp1 = nosuch + 1", false, -5.0f},
    };
    for (const Case& c : cases) {
        // Both registers are set again for each case, so a result left by the one before cannot
        // pass for a new one.
        fp(0) = 3.0f;
        fp(1) = -5.0f;
        context().string_registers[1] = c.expression;
        EXPECT_EQ(run(script::kOpFloatEvaluateExpression, {1}), c.succeeds) << c.expression;
        // The way to radians and back may lose the last digits, hence a tolerance in place of an
        // exact match.
        EXPECT_NEAR(fp(1), c.fp1, 1e-5f) << c.expression;
    }
    EXPECT_TRUE(logged("SCRIPT ERROR: Unrecognized variable: nosuch"));
}

}  // namespace

}  // namespace zyn::extension
