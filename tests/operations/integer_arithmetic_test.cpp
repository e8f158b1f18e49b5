/*
 * Runs integer script opcodes by number and checks the 64-bit value each leaves in register 0,
 * along with what it logs. Each row loads registers 1 and 2, runs one statement through compute,
 * then compares the result and the log. The rows pin down the edges: wrapping at the 64-bit
 * limits, truncation toward zero, how many bits of a shift count matter, and which opcodes read
 * their operands as 32-bit ints.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "operations/operation_fixture.h"

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

class IntegerArithmeticTest : public OperationTest {};

// op0 starts in register 0; op1 and op2 come from registers 1 and 2 so that
// any 64-bit value can be given.
TEST_F(IntegerArithmeticTest, Results)
{
    struct Case {
        uint32_t opcode;
        int64_t op0, op1, op2;
        // Value of register 0 afterwards. Division by zero writes 40000000, while modulo by zero
        // leaves 9 as 9 and 99 as 99.
        int64_t expected;
        const char* error;  // the script error reported, or null
    };
    // Rows without a use for op2 carry 0. Opcode 2112 limits op0 to op1 through op2 - 1, so 10
    // with bounds 0 and 10 gives 9. It also reads 32 bits: 0xFFFFFFFF becomes -1 and is raised to
    // 0.
    const Case cases[] = {
        {2105, 5, 7, 0, 12, nullptr},
        {2105, kMax, 1, 0, kMin, nullptr},
        {2106, kMin, 1, 0, kMax, nullptr},
        {2107, int64_t{1} << 62, 4, 0, 0, nullptr},
        {2108, -7, 2, 0, -3, nullptr},
        {2108, kMin, -1, 0, kMin, nullptr},
        {2108, 5, 0, 0, 40000000, "Division by zero"},
        {2109, -7, 2, 0, -1, nullptr},
        {2109, kMin, -1, 0, 0, nullptr},
        {2109, 9, 0, 0, 9, "Modulo by zero"},
        {2100, 3, 1, 0, 6, nullptr},
        {2100, 3, 64, 0, 0, nullptr},
        {2100, 3, 65, 0, 0, nullptr},
        {2100, 3, 0x100000001, 0, 6, nullptr},       // the count is the low 32 bits
        {2100, 1, 63, 0, kMin, nullptr},
        {2101, -8, 1, 0, -4, nullptr},
        {2101, -8, 70, 0, -1, nullptr},
        {2101, 8, 64, 0, 0, nullptr},
        {2101, -8, 257, 0, -4, nullptr},            // the count is the low 8 bits
        {2110, 0x100000005, 3, 0, 3, nullptr},       // both read as 32-bit ints
        {2111, 0x100000005, 3, 0, 5, nullptr},
        {2111, 0xFFFFFFFF, -5, 0, -1, nullptr},
        // Values past 32 bits whose low halves order otherwise than the whole values.
        {2110, 0x100000001, 5, 0, 1, nullptr},
        {2110, 0xFFFFFFFF, 3, 0, -1, nullptr},
        {2110, 7, 0x200000002, 0, 2, nullptr},
        {2111, 0x100000001, 5, 0, 5, nullptr},
        {2111, -0x100000000 + 7, 3, 0, 7, nullptr},
        {2112, 0x100000004, 0, 10, 4, nullptr},
        {2112, 0xFFFFFFFF, 0, 10, 0, nullptr},
        {2112, 10, 0, 10, 9, nullptr},
        {2112, -3, 0, 10, 0, nullptr},
        {2112, 4, 0, 10, 4, nullptr},
        {2113, -9, 0, 0, 9, nullptr},
        {2113, kMin, 0, 0, kMin, nullptr},
        {2114, 0x0F, 0xF0, 0, 0xFF, nullptr},
        {2115, 0x3C, 0xF0, 0, 0x30, nullptr},
        {2116, 99, 0x0F, 0xF0, 0xFF, nullptr},
        {2117, 99, 0x3C, 0xF0, 0x30, nullptr},
        {2119, 99, -7, 2, -1, nullptr},
        {2119, 99, 7, 0, 99, "Modulo by zero"},
        {2120, 99, kMax, 1, kMin, nullptr},
        {2121, 99, 3, 10, -7, nullptr},
        {2122, 99, -3, 10, -30, nullptr},
        {2123, 99, -7, 2, -3, nullptr},
        {2123, 99, kMin, -1, kMin, nullptr},
        {2123, 99, 7, 0, 40000000, "Division by zero"},
        {2130, 7, 0, 0, 700, nullptr},
        {2131, -250, 0, 0, -2, nullptr},
        {2133, 99, -12, 0, -12, nullptr},
    };
    for (const Case& c : cases) {
        // Without this, the division by zero line would still be there for the next row, which
        // expects an empty log.
        clear_log();
        context().registers[1] = c.op1;
        context().registers[2] = c.op2;
        EXPECT_EQ(compute(c.opcode, c.op0, {reg(1), reg(2)}), c.expected)
            << c.opcode << " " << c.op0 << " " << c.op1 << " " << c.op2;
        // A row without an error demands an entirely empty log, so a line of any kind fails it.
        if (c.error != nullptr)
            EXPECT_TRUE(logged(std::string("SCRIPT ERROR: ") + c.error)) << c.opcode;
        else
            EXPECT_TRUE(log_lines().empty()) << c.opcode << ": " << (log_lines().empty() ? "" : log_lines()[0]);
    }
}

TEST_F(IntegerArithmeticTest, ArithmeticSucceedsEvenWhenItReportsAnError)
{
    // The second operand is a literal 0, so both statements take the error path. The true result
    // shows that the error does not make the statement fail.
    EXPECT_TRUE(run(2108, {reg(0), 0}));
    EXPECT_TRUE(run(2109, {reg(0), 0}));
}

}  // namespace
