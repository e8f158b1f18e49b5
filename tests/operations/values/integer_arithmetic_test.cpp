/*
 * Pins down the 64-bit integer operations of scripts at their edges: overflow, division by zero,
 * oversized shift counts and operands wider than 32 bits. One table drives them: each row loads
 * three registers, runs one operation through compute, then checks both the value left in register
 * 0 and the log. A second test checks that a reported error does not make the operation fail.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "operations/operation_fixture.h"

namespace zyn::operations {

namespace {

// The magnitude of kMin has no positive 64-bit counterpart, so its absolute value and its quotient
// by -1 are expected to come back as kMin.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class IntegerArithmeticTest : public OperationTest {};

// op0 starts in register 0; op1 and op2 come from registers 1 and 2 so that
// any 64-bit value can be given.
TEST_F(IntegerArithmeticTest, Results)
{
    struct Case {
        uint32_t opcode;
        // For the operations that store a result of op1 and op2, op0 is 99, a value that must
        // disappear unless the operation leaves the register alone.
        int64_t op0, op1, op2;
        int64_t expected;
        const char* error;  // the script error reported, or null
    };
    // Overflow wraps, and quotients are cut toward zero, so -7 / 2 is -3 with remainder -1.
    // Dividing by zero stores 40000000, while a remainder by zero keeps the old value. A left
    // shift by 65 gives 0, but 0x100000001 counts as 1. A right shift fills with the sign, and 257
    // counts as 1. Minimum, maximum and clamp use the signed low half, so 0xFFFFFFFF is -1. The
    // upper bound of clamp is excluded: 10 in 0 to 10 gives 9.
    const Case cases[] = {
        {script::kOpAdd, 5, 7, 0, 12, nullptr},
        {script::kOpAdd, kMax, 1, 0, kMin, nullptr},
        {script::kOpSubtract, kMin, 1, 0, kMax, nullptr},
        {script::kOpMultiply, int64_t{1} << 62, 4, 0, 0, nullptr},
        {script::kOpDivide, -7, 2, 0, -3, nullptr},
        {script::kOpDivide, kMin, -1, 0, kMin, nullptr},
        {script::kOpDivide, 5, 0, 0, 40000000, "Division by zero"},
        {script::kOpRemainder, -7, 2, 0, -1, nullptr},
        {script::kOpRemainder, kMin, -1, 0, 0, nullptr},
        {script::kOpRemainder, 9, 0, 0, 9, "Modulo by zero"},
        {script::kOpShiftLeft, 3, 1, 0, 6, nullptr},
        {script::kOpShiftLeft, 3, 64, 0, 0, nullptr},
        {script::kOpShiftLeft, 3, 65, 0, 0, nullptr},
        {script::kOpShiftLeft, 3, 0x100000001, 0, 6, nullptr},  // the count is the low 32 bits
        {script::kOpShiftLeft, 1, 63, 0, kMin, nullptr},
        {script::kOpShiftRight, -8, 1, 0, -4, nullptr},
        {script::kOpShiftRight, -8, 70, 0, -1, nullptr},
        {script::kOpShiftRight, 8, 64, 0, 0, nullptr},
        {script::kOpShiftRight, -8, 257, 0, -4, nullptr},     // the count is the low 8 bits
        {script::kOpMinimum, 0x100000005, 3, 0, 3, nullptr},  // both read as 32-bit ints
        {script::kOpMaximum, 0x100000005, 3, 0, 5, nullptr},
        {script::kOpMaximum, 0xFFFFFFFF, -5, 0, -1, nullptr},
        // Values past 32 bits whose low halves order otherwise than the whole values.
        {script::kOpMinimum, 0x100000001, 5, 0, 1, nullptr},
        {script::kOpMinimum, 0xFFFFFFFF, 3, 0, -1, nullptr},
        {script::kOpMinimum, 7, 0x200000002, 0, 2, nullptr},
        {script::kOpMaximum, 0x100000001, 5, 0, 5, nullptr},
        {script::kOpMaximum, -0x100000000 + 7, 3, 0, 7, nullptr},
        {script::kOpClamp, 0x100000004, 0, 10, 4, nullptr},
        {script::kOpClamp, 0xFFFFFFFF, 0, 10, 0, nullptr},
        {script::kOpClamp, 10, 0, 10, 9, nullptr},
        {script::kOpClamp, -3, 0, 10, 0, nullptr},
        {script::kOpClamp, 4, 0, 10, 4, nullptr},
        {script::kOpAbsolute, -9, 0, 0, 9, nullptr},
        {script::kOpAbsolute, kMin, 0, 0, kMin, nullptr},
        {script::kOpBitwiseOr, 0x0F, 0xF0, 0, 0xFF, nullptr},
        {script::kOpBitwiseAnd, 0x3C, 0xF0, 0, 0x30, nullptr},
        {script::kOpStoreOr, 99, 0x0F, 0xF0, 0xFF, nullptr},
        {script::kOpStoreAnd, 99, 0x3C, 0xF0, 0x30, nullptr},
        {script::kOpStoreRemainder, 99, -7, 2, -1, nullptr},
        {script::kOpStoreRemainder, 99, 7, 0, 99, "Modulo by zero"},
        {script::kOpStoreSum, 99, kMax, 1, kMin, nullptr},
        {script::kOpStoreDifference, 99, 3, 10, -7, nullptr},
        {script::kOpStoreProduct, 99, -3, 10, -30, nullptr},
        {script::kOpStoreQuotient, 99, -7, 2, -3, nullptr},
        {script::kOpStoreQuotient, 99, kMin, -1, kMin, nullptr},
        {script::kOpStoreQuotient, 99, 7, 0, 40000000, "Division by zero"},
        {script::kOpToFixedPoint, 7, 0, 0, 700, nullptr},
        {script::kOpFromFixedPoint, -250, 0, 0, -2, nullptr},
        {script::kOpAssign, 99, -12, 0, -12, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, an error reported by one row would break the empty-log check of the rows
        // after it.
        clear_log();
        context().registers[1] = c.op1;
        context().registers[2] = c.op2;
        // Both registers are passed even to operations that use one operand or none beyond op0.
        EXPECT_EQ(compute(c.opcode, c.op0, {test_support::reg(1), test_support::reg(2)}), c.expected)
            << c.opcode << " " << c.op0 << " " << c.op1 << " " << c.op2;
        if (c.error != nullptr)
            EXPECT_TRUE(logged(std::string("SCRIPT ERROR: ") + c.error)) << c.opcode;
        else
            EXPECT_TRUE(log_lines().empty()) << c.opcode << ": " << (log_lines().empty() ? "" : log_lines()[0]);
    }
}

TEST_F(IntegerArithmeticTest, ArithmeticSucceedsEvenWhenItReportsAnError)
{
    // Here the zero divisor is a literal operand rather than a register.
    EXPECT_TRUE(run(script::kOpDivide, {test_support::reg(0), 0}));
    EXPECT_TRUE(run(script::kOpRemainder, {test_support::reg(0), 0}));
}

}  // namespace

}  // namespace zyn::operations
