/*
 * Runs single statements and small blocks through the script executor and checks how hook,
 * built-in handler and extension set share the work. One recording object plays the hook, which is
 * consulted before the built-in handler, and another plays the extension set, which receives
 * opcodes that have no base handler. What they record shows which statements were evaluated and
 * with which operands, while the registers, the returned result and the log show the outcome. The
 * or-chain flag is global and outlives a statement, so tests that run statements one at a time
 * must mind its state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_families.h"
#include "operations/operation_fixture.h"
#include "operations/operation_hook.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::operations {

namespace {

// Records every statement it is consulted on; what it answers is set by the test.
class RecordingHook final : public OperationHook {
public:
    // The opcode is recorded before the answer is worked out, so an empty list proves that the
    // hook was never asked, not merely that it said no.
    bool is_hooked(uint32_t opcode) override
    {
        consulted.push_back(opcode);
        return hook_all || opcode == hooked;
    }
    // The condition and the value are left alone unless the test asked for a change. Returning
    // true lets the built-in operation run afterwards; returning false declines it.
    bool call(uint32_t opcode, int32_t, const int32_t*, const int64_t* values, bool& condition, bool& value_given,
              int64_t& value) override
    {
        called.push_back(values[1]);
        if (set_condition_false)
            condition = false;
        if (give_value) {
            value_given = true;
            value = given_value;
        }
        return run_built_in;
    }

    uint32_t hooked = 0;
    bool hook_all = false;
    bool run_built_in = true;
    bool set_condition_false = false;
    bool give_value = false;
    int64_t given_value = 0;
    std::vector<uint32_t> consulted;
    std::vector<int64_t> called;  // op1 of each hooked statement
};

// Records what reaches the extension set.
class RecordingExtension final : public ExtensionOperations {
public:
    // Copies the five operand values, so a test can still compare them once the call is over.
    bool execute_extension_operation(script::OperationCall& call) override
    {
        opcodes.push_back(call.opcode());
        values.assign(call.values, call.values + 5);
        return answer;
    }
    bool answer = false;
    std::vector<uint32_t> opcodes;
    std::vector<int64_t> values;
};

class BaseExecutorTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        set_operation_hook(&m_hook);
    }
    RecordingHook m_hook;
};

// A, B (both this_or_next) and C compare registers 1, 2, 3 with 10, 20 and
// 30; the hook sees which statements were evaluated (by their op1). The
// block's last statement assigns 1 to register 9 when the chain succeeded.
TEST_F(BaseExecutorTest, OrChainEvaluatesMembersUntilOneSucceeds)
{
    // Hooking all opcodes turns the hook into a trace of the evaluated statements. It goes on
    // returning true, so the real comparisons still decide.
    m_hook.hook_all = true;
    struct Case {
        int64_t a, b, c;
        std::vector<int64_t> evaluated;
        bool block_result;
    };
    // With 10, 0, 0 the first member succeeds, the other two are skipped and the assignment runs,
    // which leaves the trace 10, 1. With 0, 0, 0 each member is tried and the block stops before
    // the assignment. In the last case the later members would match as well, but they are still
    // not evaluated.
    const Case cases[] = {
        {10, 0, 0, {10, 1}, true},      {0, 20, 0, {10, 20, 1}, true}, {0, 0, 30, {10, 20, 30, 1}, true},
        {0, 0, 0, {10, 20, 30}, false}, {10, 20, 30, {10, 1}, true},
    };
    for (const Case& c : cases) {
        script::StatementBlock block = test_support::make_block({
            {script::kOpEqual | test_support::kOr, {test_support::reg(1), 10}},
            {script::kOpEqual | test_support::kOr, {test_support::reg(2), 20}},
            {script::kOpEqual, {test_support::reg(3), 30}},
            {script::kOpAssign, {test_support::reg(9), 1}},
        });
        context().registers[1] = c.a;
        context().registers[2] = c.b;
        context().registers[3] = c.c;
        // Cleared because the register would otherwise keep the 1 of an earlier case and hide a
        // block that stopped early.
        context().registers[9] = 0;
        m_hook.called.clear();
        const bool result = script::run_statement_block(block, 0, 0, 0, nullptr, nullptr);
        EXPECT_EQ(m_hook.called, c.evaluated) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(result, c.block_result);
        EXPECT_EQ(context().registers[9], c.block_result ? 1 : 0);
    }
}

// Negate turns the succeeding member false, and this_or_next turns that false
// into true without starting the skip: the next member still decides.
TEST_F(BaseExecutorTest, NegatedChainMemberThatSucceedsLeavesTheChainOpen)
{
    m_hook.hook_all = true;
    context().registers[1] = 10;
    EXPECT_TRUE(run(script::kOpEqual | test_support::kNeg | test_support::kOr, {test_support::reg(1), 10}));
    EXPECT_FALSE(script::g_or_chain_flag);
    // The trace must hold this member's 30 as well. Had the first statement started the skip, this
    // one would not have been evaluated and its false would not be the result.
    EXPECT_FALSE(run(script::kOpEqual, {test_support::reg(3), 30}));
    EXPECT_EQ(m_hook.called, (std::vector<int64_t>{10, 30}));

    struct Case {
        uint32_t word;
        int64_t value;
        bool result;
        bool chain_flag;
    };
    // Register 1 still holds 10. The flag is set only if the member is true after negation: 11
    // with negate is true and sets it, while 11 without negate is false and is merely returned as
    // true by this_or_next.
    const Case cases[] = {
        {script::kOpEqual | test_support::kNeg, 10, false, false},
        {script::kOpEqual | test_support::kNeg, 11, true, false},
        {script::kOpEqual | test_support::kNeg | test_support::kOr, 11, true, true},
        {script::kOpEqual | test_support::kOr, 11, true, false},
        {script::kOpEqual | test_support::kOr, 10, true, true},
    };
    for (const Case& c : cases) {
        // Two of the cases leave the flag set, and a set flag would make the next statement be
        // skipped instead of evaluated.
        script::g_or_chain_flag = false;
        EXPECT_EQ(run(c.word, {test_support::reg(1), c.value}), c.result) << c.word << " " << c.value;
        EXPECT_EQ(script::g_or_chain_flag, c.chain_flag) << c.word << " " << c.value;
    }
}

// Operands a statement leaves out read 0 even when the record holds more.
TEST_F(BaseExecutorTest, OperandsBeyondTheCountReadZero)
{
    script::Statement statement = test_support::make_statement(script::kOpInRange, {5, -10});
    // Written straight into the record without raising its operand count, which stays at 2.
    statement.operands[2] = 1000;  // not part of the statement
    EXPECT_FALSE(script::execute_operation(statement, m_locals, 0, false))
        << "5 lies in [-10, 0) only if op2 read 1000";
    // The counterpart: -5 does lie in [-10, 0), so the statement is evaluated properly and does
    // not simply fail whenever an operand is left out.
    script::Statement negative = test_support::make_statement(script::kOpInRange, {-5, -10});
    negative.operands[2] = 1000;
    EXPECT_TRUE(script::execute_operation(negative, m_locals, 0, false));
}

// When the hook declines, the built-in assignment of 5 does not run. Register 4 receives the
// hook's 77 and the statement fails.
TEST_F(BaseExecutorTest, DeclinedHookStoresOnlyItsValueAndFails)
{
    m_hook.hooked = script::kOpAssign;
    m_hook.run_built_in = false;
    m_hook.give_value = true;
    m_hook.given_value = 77;
    EXPECT_FALSE(run(script::kOpAssign, {test_support::reg(4), 5}));
    EXPECT_EQ(context().registers[4], 77);
    EXPECT_FALSE(run(script::kOpAssign | test_support::kNeg, {test_support::reg(4), 5}))
        << "neither flag applies after a decline";
    EXPECT_FALSE(script::g_or_chain_flag);

    // With no value offered and a different opcode, the hook plays no part, and 3 + 5 gives 8.
    m_hook.give_value = false;
    context().registers[4] = 3;
    EXPECT_TRUE(run(script::kOpAdd, {test_support::reg(4), 5})) << "another opcode is not hooked";
    EXPECT_EQ(context().registers[4], 8);
}

// Assignment does not set the condition itself, so the false left by the hook survives to become
// the result even though the register was written.
TEST_F(BaseExecutorTest, HookConditionStaysWhenTheBuiltInKeepsIt)
{
    m_hook.hooked = script::kOpAssign;
    m_hook.set_condition_false = true;
    EXPECT_FALSE(run(script::kOpAssign, {test_support::reg(4), 5}));
    EXPECT_EQ(context().registers[4], 5) << "the built-in operation still ran";
}

TEST_F(BaseExecutorTest, HookIsSkippedWhenBypassedOrAboveItsTable)
{
    m_hook.hook_all = true;
    // The final argument is the bypass: the hook is not even consulted, although it would accept
    // any opcode.
    EXPECT_TRUE(run(script::kOpAssign, {test_support::reg(4), 5}, true));
    EXPECT_TRUE(m_hook.consulted.empty());
    // This is the first opcode past the hookable range, so it goes by the hook and ends up
    // reported as unrecognized.
    EXPECT_TRUE(run(kHookableOpcodeEnd, {}));
    EXPECT_TRUE(m_hook.consulted.empty());
    EXPECT_TRUE(logged("SCRIPT ERROR: Unrecognized opcode 5300"));
}

TEST_F(BaseExecutorTest, OpcodesWithoutBaseHandlerReachTheExtensionSetEvaluated)
{
    RecordingExtension extension;
    set_extension_operations(&extension);
    // The extension must see 42, the content of register 6, and not the register reference. The
    // three operands left out arrive as 0.
    context().registers[6] = 42;
    const uint32_t opcodes[] = {script::kOpExtensionFalse, 29, 2768, 2118, 30000};
    for (uint32_t opcode : opcodes) {
        // Emptied so that an opcode which never reaches the extension fails the comparison instead
        // of matching the values of the one before.
        extension.values.clear();
        EXPECT_FALSE(run(opcode, {test_support::reg(6), 7}));
        EXPECT_EQ(extension.values, (std::vector<int64_t>{42, 7, 0, 0, 0})) << opcode;
    }
    EXPECT_EQ(extension.opcodes, std::vector<uint32_t>(std::begin(opcodes), std::end(opcodes)));
    extension.answer = true;
    // The extension now answers true and negate turns that into false, so the statement's flags
    // apply to its answer as well.
    EXPECT_FALSE(run(script::kOpExtensionFalse | test_support::kNeg, {}));
}

// The error is logged but the statement counts as true, so an unknown opcode does not end the
// block it stands in.
TEST_F(BaseExecutorTest, UnknownOpcodeWithoutExtensionSetIsReportedAndTrue)
{
    EXPECT_TRUE(run(script::kOpExtensionFalse, {}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Unrecognized opcode 1004"));
}

// The registry the executor is built from holds every named family, with the
// handlers of exactly its opcodes.
TEST_F(BaseExecutorTest, EveryBaseOpcodeBelongsToOneFamily)
{
    expect_families_registered(base_operation_families(), kBaseFamilyOpcodes, base_operation_executor());
}

// The destination is the plain number 5 and no register, so there is nowhere to store the 6. This
// is reported, and the statement still returns true.
TEST_F(BaseExecutorTest, StoringIntoALiteralIsAnIllegalLvalue)
{
    EXPECT_TRUE(run(script::kOpAssign, {5, 6}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Illegal lvalue in statement"));
}

}  // namespace

}  // namespace zyn::operations
