/*
 * Exercises reading and writing script operands, 64-bit words whose top byte can carry a tag that
 * selects a register, a global or local variable, or some other kind of id. Reads go through a
 * one-operand statement built by the fixture, stores through store_operand, and both work on the
 * shared script context plus the fixture's own array of locals. Bad indices are reported through
 * the log and g_script_error_flag instead of stopping the run, so the tests compare the log lines
 * after the call.
 */
#include <gtest/gtest.h>

#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

class OperandTest : public ScriptTest {
protected:
    // Wraps the word as the sole operand of a statement and evaluates operand 0 against m_locals;
    // the tag comes back through the reference.
    int64_t evaluate(int64_t word, int32_t& tag)
    {
        Statement statement;
        statement.operand_count = 1;
        statement.operands[0] = word;
        return evaluate_operand(statement, m_locals, 0, tag);
    }

    int64_t m_locals[kLocalVariableCount] = {};
};

TEST_F(OperandTest, EvaluatesByTag)
{
    script_context().registers[5] = -77;
    script_context().registers[127] = 9;
    ASSERT_TRUE(set_global_variable(7, 1234));
    m_locals[2] = 55;
    m_locals[1023] = 56;

    struct Case {
        int64_t word;
        int64_t value;
        int32_t tag;
    };
    // The top byte is the tag: 0x0100000000000005 is tag 1 with index 5, so it reads register 5
    // and gives -77. Words with the sign bit set, such as -12 and INT64_MIN, are literals as a
    // whole, which leaves 0x7F as the highest tag. Tags that name no variable hand back the value
    // part, which may exceed 32 bits as 0x123456789 shows.
    const Case cases[] = {
        {0, 0, kTagLiteral},
        {-12, -12, kTagLiteral},
        {INT64_MIN, INT64_MIN, kTagLiteral},
        {42, 42, kTagLiteral},
        {0x0100000000000005, -77, kTagRegister},
        {test_support::reg(127), 9, kTagRegister},
        {0x0200000000000007, 1234, kTagGlobalVariable},
        {test_support::gvar(8), 0, kTagGlobalVariable},           // within the vector, never set
        {test_support::gvar(100000), 0, kTagGlobalVariable},      // beyond the vector
        {test_support::gvar(0xFFFFFFFF), 0, kTagGlobalVariable},  // index -1
        {0x1100000000000002, 55, kTagLocalVariable},
        {test_support::local(1023), 56, kTagLocalVariable},
        {make_operand(kTagModuleString, 3), 3, kTagModuleString},
        {make_operand(kTagQuickString, 4), 4, kTagQuickString},
        {make_operand(5, 0x123456789), 0x123456789, 5},  // a troop id, say
        {make_operand(0x7F, 1), 1, 0x7F},
    };
    for (const Case& c : cases) {
        int32_t tag = -1;
        EXPECT_EQ(evaluate(c.word, tag), c.value) << std::hex << c.word;
        EXPECT_EQ(tag, c.tag) << std::hex << c.word;
    }
    // Reading a global variable outside the vector, even at index -1, is a quiet zero, unlike
    // registers and locals.
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(OperandTest, IndicesOutsideTheirFilesReadZeroWithAScriptError)
{
    struct Case {
        int64_t word;
        const char* message;
    };
    // Indices are taken as signed 32-bit numbers, so 0xFFFFFFFF is reported as -1 and 0x80000000
    // as -2147483648.
    const Case cases[] = {
        {test_support::reg(128), "SCRIPT ERROR: Invalid Register ID: 128"},
        {test_support::reg(0xFFFFFFFF), "SCRIPT ERROR: Invalid Register ID: -1"},
        {test_support::local(1024), "SCRIPT ERROR: Invalid Local Variable ID: 1024"},
        {test_support::local(0x80000000), "SCRIPT ERROR: Invalid Local Variable ID: -2147483648"},
    };
    for (const Case& c : cases) {
        clear_log();
        // Cleared so that the flag seen below comes from this case and not from the one before.
        g_script_error_flag = false;
        int32_t tag = 0;
        EXPECT_EQ(evaluate(c.word, tag), 0);
        EXPECT_EQ(log_lines(), std::vector<std::string>{c.message});
        EXPECT_TRUE(g_script_error_flag);
    }
}

TEST_F(OperandTest, StoresIntoRegistersGlobalsAndLocals)
{
    store_operand(test_support::reg(3), m_locals, 31);
    store_operand(test_support::gvar(20), m_locals, 2020);
    store_operand(test_support::local(9), m_locals, -9);

    EXPECT_EQ(script_context().registers[3], 31);
    EXPECT_EQ(m_locals[9], -9);
    // Growing an empty vector to hold index 20 makes it 32 long.
    const std::vector<int64_t>& globals = script_context().global_variables;
    ASSERT_EQ(globals.size(), 32u);
    for (size_t i = 0; i < globals.size(); ++i)
        EXPECT_EQ(globals[i], i == 20 ? 2020 : 0) << i;
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(OperandTest, GlobalVariablesGrowByPowersOfTwoUpTo65536)
{
    struct Case {
        int64_t index;
        size_t size;
    };
    // The new size is the smallest power of two above index + 1, at least 16: index 14 needs 15
    // entries and gets 16, index 15 needs 16 and gets 32. The power stops at 65536, so 65535 still
    // fits exactly and 70000 gets just the 70001 entries it needs.
    const Case cases[] = {{0, 16}, {14, 16}, {15, 32}, {1000, 1024}, {65534, 65536}, {65535, 65536}, {70000, 70001}};
    for (const Case& c : cases) {
        script_context().global_variables.clear();
        ASSERT_TRUE(set_global_variable(c.index, 1));
        EXPECT_EQ(script_context().global_variables.size(), c.size) << c.index;
    }
    // The vector keeps its size once grown.
    ASSERT_TRUE(set_global_variable(3, 1));
    EXPECT_EQ(script_context().global_variables.size(), 70001u);
}

TEST_F(OperandTest, RejectedStoresChangeNothing)
{
    struct Case {
        int64_t word;
        const char* message;
    };
    const Case cases[] = {
        {42, "SCRIPT ERROR: Illegal lvalue in statement"},
        {make_operand(kTagModuleString, 1), "SCRIPT ERROR: Illegal lvalue in statement"},
        {test_support::reg(128), "SCRIPT ERROR: Invalid Register ID: 128"},
        {test_support::local(1024), "SCRIPT ERROR: Invalid Local Variable ID: 1024"},
        {test_support::local(0xFFFFFFFF), "SCRIPT ERROR: Invalid Local Variable ID: -1"},
        {test_support::gvar(0xFFFFFFFF), "SCRIPT ERROR: Invalid Global Variable ID: -1"},
        {test_support::gvar(0x7FFFFFFF), "SCRIPT ERROR: Invalid Global Variable ID: 2147483647"},
    };
    for (const Case& c : cases) {
        clear_log();
        store_operand(c.word, m_locals, 5);
        EXPECT_EQ(log_lines(), std::vector<std::string>{c.message});
    }
    // A refused index must not have grown the vector on its way to the error.
    EXPECT_TRUE(script_context().global_variables.empty());
    for (int64_t value : m_locals)
        ASSERT_EQ(value, 0);
    for (int64_t value : script_context().registers)
        ASSERT_EQ(value, 0);
}

TEST_F(OperandTest, SuppressedErrorsNeitherShowNorSetTheFlag)
{
    core::log_settings().suppress_script_errors = true;
    // Storing to a literal is an error that RejectedStoresChangeNothing sees reported.
    store_operand(42, m_locals, 5);
    EXPECT_TRUE(log_lines().empty());
    EXPECT_TRUE(screen_lines().empty());
    EXPECT_FALSE(g_script_error_flag);
}

}  // namespace

}  // namespace zyn::script
