// The script expression parser over the float and position registers.

#include "core/context/expression_parser.h"

#include "core/math/position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zyn::core {

namespace {

// Test fixture whose parser works directly on two register arrays that the tests can also read and
// write. A test can therefore set a register in C++, evaluate text that uses it, and look at the
// array afterwards.
class ExpressionParserTest : public testing::Test {
protected:
    ExpressionParserTest() : parser(floats, positions)
    {
        // The array is declared without an initializer, so each register is given a definite
        // starting value here.
        for (Position& p : positions)
            p = Position{};
    }

    float eval(const char* expression)
    {
        // An unlikely start value, so that an evaluation which reports success without storing a
        // result fails the comparison in the test.
        float result = -12345.0f;
        EngineString error;
        EXPECT_TRUE(parser.evaluate(EngineString(expression), result, error)) << expression << ": " << error.c_str();
        return result;
    }

    std::string error_of(const char* expression)
    {
        float result = 0.0f;
        EngineString error;
        // The expectation is not fatal, so the error text is still returned and checked when an
        // expression wrongly succeeds.
        EXPECT_FALSE(parser.evaluate(EngineString(expression), result, error)) << expression;
        return error.c_str();
    }

    float floats[128] = {};
    Position positions[128];
    // Declared after the arrays, because members are constructed in declaration order and the
    // parser is handed both of them.
    ExpressionParser parser;
};

TEST_F(ExpressionParserTest, AssignmentWritesTheFloatRegister)
{
    // An assignment also yields the assigned value as its result.
    EXPECT_EQ(eval("fp7 = 2"), 2.0f);
    EXPECT_EQ(floats[7], 2.0f);
    floats[3] = 1.5f;
    // With fp3 at 1.5 and fp7 still at 2 from the first evaluation, 1.5 * 4 + 2 gives 8. Register
    // 127 is the last of the array.
    EXPECT_EQ(eval("fp127 = fp3 * 4 + fp7"), 8.0f);
    EXPECT_EQ(floats[127], 8.0f);
    // Values reach the float register narrowed.
    eval("fp1 = 1/3");
    EXPECT_EQ(floats[1], static_cast<float>(1.0 / 3.0));
}

TEST_F(ExpressionParserTest, PositionVariablesBindTheirCoordinate)
{
    struct Case {
        const char* name;
        int32_t reg;
        int32_t row;   // 0 s, 1 f, 2 u, 3 origin
        int32_t axis;  // 0 x, 1 y, 2 z
    };
    // A row letter s, f or u may stand before the axis, and without one the origin is meant. A
    // missing number means register 0, and a q after the axis changes nothing.
    const Case cases[] = {
        {"pos3fx", 3, 1, 0}, {"pos127z", 127, 3, 2}, {"posx", 0, 3, 0},
        {"pos3xq", 3, 3, 0}, {"pos9sy", 9, 0, 1},    {"pos10uz", 10, 2, 2},
    };
    float value = 1.0f;
    for (const Case& c : cases) {
        // Each case writes a number of its own, starting at 2, so a name bound to the wrong
        // coordinate can't pass on a value left by an earlier case.
        value += 1.0f;
        const std::string expression = std::string(c.name) + " = " + std::to_string(static_cast<int>(value));
        eval(expression.c_str());
        Position& p = positions[c.reg];
        Vec4* rows[4] = {&p.s, &p.f, &p.u, &p.origin};
        const float got = c.axis == 0 ? rows[c.row]->x : c.axis == 1 ? rows[c.row]->y : rows[c.row]->z;
        EXPECT_EQ(got, value) << c.name;
    }
    // Reads see the register as it is at the evaluation, not as it was bound.
    positions[3].f.x = 0.25f;
    EXPECT_EQ(eval("pos3fx * 2"), 0.5f);
    // Two names of one coordinate share it.
    EXPECT_EQ(eval("pos3xq = 6"), 6.0f);
    EXPECT_EQ(eval("pos3x"), 6.0f);
}

TEST_F(ExpressionParserTest, UnknownVariablesFailWithTheirName)
{
    // In turn: a register past 127, a row without an axis, a letter too many, no axis before the
    // q, no coordinate at all, and a name of another kind.
    for (const char* name : {"pos128x", "pos3f", "pos3fxy", "pos3q", "pos", "speed"}) {
        const std::string error = error_of(name);
        EXPECT_NE(error.find(std::string("Unrecognized variable: ") + name), std::string::npos) << error;
    }
    EXPECT_FALSE(error_of("1 +").empty());
    // A failed evaluation leaves the parser usable.
    EXPECT_EQ(eval("1 + 1"), 2.0f);
}

TEST_F(ExpressionParserTest, AddedFunctions)
{
    struct Case {
        const char* expression;
        float expected;
    };
    // The two bounds of clamp may come in either order: with 10 and 0, 5 stays 5 and -1 becomes 0.
    // The negative floor case tells rounding down from cutting off the fraction, which would give
    // -1.
    const Case cases[] = {
        {"clamp(5, 10, 0)", 5.0f},
        {"clamp(-1, 10, 0)", 0.0f},
        {"clamp(11, 0, 10)", 10.0f},
        {"floor(-1.5)", -2.0f},
        {"ceil(1.25)", 2.0f},
        {"fmod(7, 3)", 1.0f},
        {"deg2rad(180)", 180.0f * 0.017453292f},
        {"rad2deg(1)", 57.29578f},
        {"atan2(1, 0)", static_cast<float>(std::atan2(1.0, 0.0))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

}  // namespace

}  // namespace zyn::core
