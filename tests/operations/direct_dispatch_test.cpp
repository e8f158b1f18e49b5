// The interpreter runs operations itself when no Lua hook may take them: a
// value form from its two operand values, any other through its handler.
// Each block here runs twice, once that way and once with a hook installed
// that takes nothing (so every statement goes through the executor), and
// both runs must end alike: result, registers, variables, log.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_families.h"
#include "operations/operation_fixture.h"
#include "operations/operation_hook.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/compiled_block.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"
#include "support/script_loop_shapes.h"

namespace zyn::operations {

namespace {

// A hook that takes no opcode but may: the interpreter then leaves every
// operation to the executor.
class IdleHook final : public OperationHook {
public:
    // Notes each opcode it is asked about and then declines it. The notes are the tests' evidence
    // that a statement went past the hook.
    bool is_hooked(uint32_t opcode) override
    {
        consulted.push_back(opcode);
        return false;
    }
    // Leaves its output arguments untouched; the tests rely on is_hooked declining each opcode,
    // not on a result from here.
    bool call(uint32_t, int32_t, const int32_t*, const int64_t*, bool&, bool&, int64_t&) override { return true; }
    // Grows across runs, so a test has to clear it before it can judge the next run by itself.
    std::vector<uint32_t> consulted;
};

// An extension opcode that installs the hook it is given when it runs.
class HookInstaller final : public ExtensionOperations {
public:
    // Accepts whichever extension opcode arrives without looking at the call. Returning true lets
    // the block go on to its next statement.
    bool execute_extension_operation(script::OperationCall&) override
    {
        set_operation_hook(hook);
        return true;
    }
    // Borrowed from the test, not owned. Null is allowed and makes the operation remove the
    // installed hook.
    OperationHook* hook = nullptr;
};

// What a run leaves behind, gathered so that two runs can be compared as one value.
struct RunOutcome {
    bool result = false;
    std::vector<int64_t> registers;
    int64_t global = 0;
    std::vector<std::string> log;

    // The defaulted comparison covers each field, so one added later takes part without further
    // work.
    bool operator==(const RunOutcome&) const = default;
};

// Runs the same block with and without a hook and compares what is left. Such a comparison proves
// only that the two ways agree, so tests that also need the right answer check the numbers
// separately.
class DirectDispatchTest : public OperationTest {
protected:
    // Runs the block from registers 0..3 = `start` and global variable 0 = 0.
    RunOutcome run_from(script::StatementBlock block, const std::vector<int64_t>& start)
    {
        // The machine is reset before the start values go in, so nothing from an earlier run can
        // leak into this one and the reset cannot wipe the start values.
        test_support::reset_script_machine();
        for (size_t i = 0; i < start.size(); ++i)
            context().registers[i] = start[i];
        static_cast<void>(script::set_global_variable(0, 0));
        // Cleared last before the run, so the outcome holds only the lines that the block itself
        // logs.
        clear_log();
        RunOutcome outcome;
        outcome.result = script::run_statement_block(block, 0, 0, 0, nullptr, nullptr);
        // Registers 0 to 5 are kept. The blocks use register 5 as the mark of how far they came,
        // so a smaller copy would lose it.
        outcome.registers.assign(context().registers, context().registers + 6);
        outcome.global = context().get_global_variable(0);
        outcome.log = log_lines();
        return outcome;
    }

    // The block run directly and through the executor.
    void expect_same_both_ways(const script::StatementBlock& block, const std::vector<int64_t>& start, const char* what)
    {
        // With no hook installed, the interpreter is free to run the statements itself.
        set_operation_hook(nullptr);
        const RunOutcome direct = run_from(block, start);
        set_operation_hook(&m_idle);
        const RunOutcome through_executor = run_from(block, start);
        // The hook is taken out before the checks, so later runs in the same test start without it
        // and no pointer to the fixture's member stays behind.
        set_operation_hook(nullptr);
        EXPECT_EQ(direct, through_executor) << what;
        // Guards against an empty success: had the hook not been asked, both runs would have gone
        // the same way and their agreement would mean nothing.
        EXPECT_FALSE(m_idle.consulted.empty()) << what;
        // Emptied so that the next block has to show its own consultations.
        m_idle.consulted.clear();
    }

    // A member rather than a local, because its address is handed to set_operation_hook and must
    // stay valid while installed.
    IdleHook m_idle;
};

// The two ends of the range bring out overflow: kMax + 1 does not fit in 64 bits, and neither does
// kMin divided by -1.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

TEST_F(DirectDispatchTest, ValueFormsComputeWhatTheirHandlersCompute)
{
    // Registers 0, 1 and 2: a store reads the last two, the others the first
    // two; zero divisors and the smallest value divided by -1 among them.
    const std::vector<std::vector<int64_t>> starts = {{0, 0, 0},   {5, -3, 2},  {kMax, 1, -1}, {kMin, -1, 0},
                                                      {-7, 7, -2}, {12, 12, 5}, {9, kMin, -1}, {3, -8, 3}};
    // Walks the operation tables themselves, so a new entry is tested without a change here. The
    // starts serve both operand layouts: {kMin, -1, 0} divides kMin by -1 in place but -1 by 0 as
    // a store, and {9, kMin, -1} gives the stores kMin by -1.
    for (const auto list : {value_comparison_value_operations(), integer_arithmetic_value_operations()}) {
        for (const ValueOperationEntry& entry : list) {
            ASSERT_NE(entry.value, nullptr) << entry.opcode;
            for (const std::vector<int64_t>& start : starts) {
                // The operation, then a mark that shows the run went on.
                const std::vector<int64_t> operands =
                    entry.form == script::ValueForm::kStore
                        ? std::vector<int64_t>{test_support::reg(0), test_support::reg(1), test_support::reg(2)}
                        : std::vector<int64_t>{test_support::reg(0), test_support::reg(1)};
                // A comparison that fails ends the block before the mark. For example, a
                // greater-or-equal test on -7 and 7 leaves register 5 at 0, while on 5 and -3 it
                // holds and register 5 becomes 1.
                const script::StatementBlock block = test_support::make_block(
                    {{entry.opcode, operands}, {script::kOpAssign, {test_support::reg(5), 1}}});
                expect_same_both_ways(block, start, std::to_string(entry.opcode).c_str());
            }
        }
    }
}

// The lane knows the base executor's everyday value functions and runs them
// without a call; the others keep their call.
TEST_F(DirectDispatchTest, TheEverydayValueOperationsRunInline)
{
    // The store forms share the operator of their in-place counterparts: kOpAdd and kOpStoreSum
    // both map to kAdd. They differ in where the operands are read, not in the arithmetic.
    const std::pair<uint32_t, script::ValueOperator> cases[] = {
        {script::kOpAdd, script::ValueOperator::kAdd},
        {script::kOpSubtract, script::ValueOperator::kSubtract},
        {script::kOpAssign, script::ValueOperator::kAssign},
        {script::kOpGreaterOrEqual, script::ValueOperator::kGreaterOrEqual},
        {script::kOpEqual, script::ValueOperator::kEqual},
        {script::kOpGreater, script::ValueOperator::kGreater},
        {script::kOpMultiply, script::ValueOperator::kMultiply},
        {script::kOpDivide, script::ValueOperator::kDivide},
        {script::kOpRemainder, script::ValueOperator::kRemainder},
        {script::kOpStoreSum, script::ValueOperator::kAdd},
        {script::kOpStoreDifference, script::ValueOperator::kSubtract},
        {script::kOpStoreProduct, script::ValueOperator::kMultiply},
        {script::kOpStoreQuotient, script::ValueOperator::kDivide},
        {script::kOpStoreRemainder, script::ValueOperator::kRemainder},
    };
    for (const auto& [opcode, expected] : cases) {
        // Tells the two layouts apart by opcode range. This needs the five store opcodes to lie
        // between kOpStoreRemainder and kOpStoreQuotient, with none of the table's other opcodes
        // among them.
        const bool store = opcode >= script::kOpStoreRemainder && opcode <= script::kOpStoreQuotient;
        script::StatementBlock block = test_support::make_block(
            {{opcode, store ? std::vector<int64_t>{test_support::reg(0), test_support::reg(1), test_support::reg(2)}
                            : std::vector<int64_t>{test_support::reg(0), test_support::reg(1)}}});
        // The block is compiled in place but not run; the test only looks at the operator chosen
        // for its first statement.
        script::compile_block(block);
        EXPECT_EQ(block.compiled.statements[0].value_operator, expected) << opcode;
    }
}

TEST_F(DirectDispatchTest, FlagsChainsAndFallbacksMatchTheExecutor)
{
    struct Case {
        const char* what;
        script::StatementBlock block;
    };
    // The blocks start with register 0 at 7 and register 1 at 1. In the first or-chain 7 >= 10
    // fails but 7 == 7 holds, so register 5 becomes 1; in the second 7 >= 5 holds, 7 == 99 is
    // skipped and register 5 becomes 2. In the closed try 7 > 100 fails, so register 5 is left
    // alone and register 4 becomes 9. The block with locals doubles 7 and leaves 14 in register 5.
    const Case cases[] = {
        {"a negated test", test_support::make_block({{script::kOpEqual | test_support::kNeg, {test_support::reg(0), 7}},
                                                     {script::kOpAssign, {test_support::reg(5), 3}}})},
        {"an or-chain whose first member fails",
         test_support::make_block({{script::kOpGreaterOrEqual | test_support::kOr, {test_support::reg(0), 10}},
                                   {script::kOpEqual, {test_support::reg(0), 7}},
                                   {script::kOpAssign, {test_support::reg(5), 1}}})},
        {"an or-chain whose first member holds skips the second",
         test_support::make_block({{script::kOpGreaterOrEqual | test_support::kOr, {test_support::reg(0), 5}},
                                   {script::kOpEqual, {test_support::reg(0), 99}},
                                   {script::kOpAssign, {test_support::reg(5), 2}}})},
        {"a negated update fails",
         test_support::make_block({{script::kOpAdd | test_support::kNeg, {test_support::reg(0), 1}},
                                   {script::kOpAssign, {test_support::reg(5), 4}}})},
        {"a false test inside a try left open ends the block",
         test_support::make_block({{script::kOpTryBegin},
                                   {script::kOpGreater, {test_support::reg(0), 100}},
                                   {script::kOpAssign, {test_support::reg(5), 1}}})},
        {"a false test inside a try skips to its end",
         test_support::make_block({{script::kOpTryBegin},
                                   {script::kOpGreater, {test_support::reg(0), 100}},
                                   {script::kOpAssign, {test_support::reg(5), 1}},
                                   {script::kOpTryEnd},
                                   {script::kOpAssign, {test_support::reg(4), 9}}})},
        {"an update into a global variable",
         test_support::make_block({{script::kOpAdd, {test_support::gvar(0), test_support::reg(0)}}})},
        {"an update into a literal", test_support::make_block({{script::kOpAdd, {5, test_support::reg(0)}},
                                                               {script::kOpAssign, {test_support::reg(5), 1}}})},
        {"a bad register read",
         test_support::make_block(
             {{script::kOpAdd, {test_support::reg(1), test_support::reg(script::kRegisterCount)}}})},
        {"a bad register store",
         test_support::make_block({{script::kOpAssign, {test_support::reg(script::kRegisterCount), 4}}})},
        {"a bad local read",
         test_support::make_block(
             {{script::kOpEqual, {test_support::reg(0), test_support::local(script::kLocalVariableCount)}}})},
        {"a third operand",
         test_support::make_block(
             {{script::kOpAdd, {test_support::reg(1), 2, test_support::reg(script::kRegisterCount)}}})},
        {"a single operand", test_support::make_block({{script::kOpGreaterOrEqual, {test_support::reg(0)}},
                                                       {script::kOpAssign, {test_support::reg(5), 1}}})},
        {"locals as both operands",
         test_support::make_block({{script::kOpAssign, {test_support::local(2), test_support::reg(0)}},
                                   {script::kOpAdd, {test_support::local(2), test_support::local(2)}},
                                   {script::kOpAssign, {test_support::reg(5), test_support::local(2)}}})},
    };
    // The bad operands use kRegisterCount and kLocalVariableCount, the first indexes past the end.
    // Because the outcome includes the log, the two ways must also report the errors in the same
    // words and order.
    for (const Case& c : cases)
        expect_same_both_ways(c.block, {7, 1}, c.what);
}

// Counting loops are stepped alike whichever way their statements run; the
// sum each adds up into register 3 shows the rounds.
TEST_F(DirectDispatchTest, CountingLoopsMatchTheExecutor)
{
    // The expected sum stands beside each block because agreement between the two ways would not
    // reveal a mistake they share.
    struct Case {
        const char* what;
        script::StatementBlock block;
        int64_t sum;
    };
    // Register 1 starts at 10 and drops by one each round, so the first loop runs while 0 to 4 are
    // below bounds 10 to 6 and stops when 5 meets 5. Counting down from 6 to 2 gives 5, 4, 3, 2:
    // the upper bound is left out and the lower one included. Of the values 0 to 7, only 5, 6 and
    // 7 pass the test for more than 4, hence 3. The inner loop adds nothing for outer value 0,
    // then 0, then 1 + 0.
    const Case cases[] = {
        {"the bound is read again every round",
         test_support::make_block({{script::kOpLoopCountUp, {test_support::reg(2), 0, test_support::reg(1)}},
                                   {script::kOpAdd, {test_support::reg(3), test_support::reg(2)}},
                                   {script::kOpSubtract, {test_support::reg(1), 1}},
                                   {script::kOpTryEnd}}),
         0 + 1 + 2 + 3 + 4},
        {"writing the loop value does not change the rounds",
         test_support::make_block({{script::kOpLoopCountDown, {test_support::local(0), 2, 6}},
                                   {script::kOpAdd, {test_support::reg(3), test_support::local(0)}},
                                   {script::kOpAssign, {test_support::local(0), 100}},
                                   {script::kOpTryEnd}}),
         5 + 4 + 3 + 2},
        {"a failed test ends only the round",
         test_support::make_block({{script::kOpLoopCountUp, {test_support::reg(2), 0, 8}},
                                   {script::kOpGreater, {test_support::reg(2), 4}},
                                   {script::kOpAdd, {test_support::reg(3), 1}},
                                   {script::kOpTryEnd},
                                   {script::kOpAssign, {test_support::reg(5), 1}}}),
         3},
        {"nested loops",
         test_support::make_block({{script::kOpLoopCountUp, {test_support::reg(2), 0, 3}},
                                   {script::kOpLoopCountDown, {test_support::reg(4), 0, test_support::reg(2)}},
                                   {script::kOpAdd, {test_support::reg(3), test_support::reg(4)}},
                                   {script::kOpTryEnd},
                                   {script::kOpTryEnd}}),
         0 + (1 + 0)},
        {"a bound in a global variable",
         test_support::make_block({{script::kOpLoopCountUp, {test_support::reg(2), 0, test_support::gvar(0)}},
                                   {script::kOpTryEnd},
                                   {script::kOpAssign, {test_support::reg(5), 1}}}),
         0},
        {"a bound that is a bad register",
         test_support::make_block(
             {{script::kOpLoopCountUp, {test_support::reg(2), 0, test_support::reg(script::kRegisterCount)}},
              {script::kOpAdd, {test_support::reg(3), 1}},
              {script::kOpTryEnd},
              {script::kOpAssign, {test_support::reg(5), 1}}}),
         0},
    };
    for (const Case& c : cases) {
        expect_same_both_ways(c.block, {0, 10}, c.what);
        // The hook is already removed at this point, so this further run takes the direct way, and
        // its register 3 is held against the expected sum.
        EXPECT_EQ(run_from(c.block, {0, 10}).registers[3], c.sum) << c.what;
    }
}

// A script that calls itself runs its statements at every nesting level with
// that level's locals: after each call returns, the caller's statements read
// and store its own locals again, and so does its counting loop; a second
// call from the top runs it again from the first level.
TEST_F(DirectDispatchTest, EveryNestingLevelRunsOnItsOwnLocals)
{
    // The file declares a single script without statements. Reading it creates script 0, which the
    // self-call needs as its target, and the real block is put in afterwards.
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(m_home.write_file("scripts.txt", "scriptsfile version 1\n1\nsums 0\n0\n").c_str()));
    script::read_scripts(reader);
    // sums(n): r3 += n; when n > 0, sums(n - 1) then r4 += n; r5 += 0 + .. + n-1.
    script::get_script(0).block = test_support::make_block(
        {{script::kOpStoreFirstParameter, {test_support::local(0)}},
         {script::kOpAssign, {test_support::local(1), test_support::local(0)}},
         {script::kOpAdd, {test_support::reg(3), test_support::local(1)}},
         {script::kOpTryBegin},
         {script::kOpGreater, {test_support::local(0), 0}},
         {script::kOpAssign, {test_support::local(2), test_support::local(0)}},
         {script::kOpSubtract, {test_support::local(2), 1}},
         {script::kOpCallScript, {0, test_support::local(2)}},
         {script::kOpAdd, {test_support::reg(4), test_support::local(1)}},
         {script::kOpTryEnd},
         {script::kOpLoopCountUp, {test_support::local(3), 0, test_support::local(1)}},
         {script::kOpAdd, {test_support::reg(5), test_support::local(3)}},
         {script::kOpTryEnd}});
    // Calling with 4 and then with 2 runs the levels 4, 3, 2, 1, 0 and then 2, 1, 0. The second
    // call begins at the first level again, so locals left over from the deeper run would show up
    // in the sums.
    const script::StatementBlock block = test_support::make_block(
        {{script::kOpCallScript, {0, 4}}, {script::kOpCallScript, {0, 2}}});
    expect_same_both_ways(block, {}, "sums(4), sums(2)");
    const RunOutcome outcome = run_from(block, {});
    // Register 3 adds n on the way in: 4 + 3 + 2 + 1 + 0 = 10, then 2 + 1 + 0 = 3. Register 4 adds
    // the same n after the inner call returns, so it matches only if the caller's local survived.
    // Register 5 adds the loop sums: 6 + 3 + 1 for the first call and 1 for the second.
    EXPECT_EQ(outcome.registers, (std::vector<int64_t>{0, 0, 0, 10 + 3, 10 + 3, 10 + 1}));
    EXPECT_TRUE(outcome.log.empty());

    // Reads a file that declares no scripts, so the self-calling script does not stay loaded for
    // later tests.
    core::TextFileReader none;
    ASSERT_TRUE(none.open(m_home.write_file("none.txt", "scriptsfile version 1\n0\n").c_str()));
    script::read_scripts(none);
}

// The loop shapes of the benchmark, with the base executor: the fast lane
// and the general path leave the same registers, variables, positions and
// log. (The text operations belong to the extension set, which is not
// installed here: both report them alike.)
TEST_F(DirectDispatchTest, LoopShapesRunAlikeInTheFastLaneAndTheGeneralPath)
{
    // Wider than RunOutcome: it holds the complete register set, the global variables and the x of
    // position register 1, because the shapes write to more than the first six registers' worth of
    // state.
    struct Outcome {
        bool result = false;
        std::vector<int64_t> registers;
        std::vector<int64_t> globals;
        float position_x = 0.0f;
        std::vector<std::string> log;
    };
    // The lambda runs one shape with the fast lane on or off. The scripts are read anew each time,
    // so both runs start from a freshly loaded block.
    const auto run_shape = [this](const test_support::LoopShape& shape, bool lane) {
        core::TextFileReader reader;
        // EXPECT_TRUE is used because ASSERT_TRUE returns without a value, which a lambda that
        // returns an Outcome cannot do.
        EXPECT_TRUE(
            reader.open(m_home.write_file("scripts.txt", test_support::loop_shape_scripts_text(shape)).c_str()));
        script::read_scripts(reader);
        test_support::reset_script_machine();
        // Set after the reset, so the reset cannot undo it.
        static_cast<void>(script::set_global_variable(0, test_support::kShapeThreshold));
        clear_log();
        script::set_interpreter_fast_lane(lane);
        Outcome outcome;
        outcome.result = script::run_statement_block(script::get_script(0).block, 0, 0, 0, nullptr, nullptr);
        // The switch outlasts this run, so the lane is turned on again at once, before anything is
        // checked.
        script::set_interpreter_fast_lane(true);
        outcome.registers.assign(context().registers, context().registers + script::kRegisterCount);
        outcome.globals = context().global_variables;
        outcome.position_x = context().position_registers[1].origin.x;
        outcome.log = log_lines();
        return outcome;
    };
    for (const test_support::LoopShape& shape : test_support::script_loop_shapes(30)) {
        const Outcome general = run_shape(shape, false);
        const Outcome lane = run_shape(shape, true);
        // The parts are compared one by one, so a failure names the part that differs as well as
        // the shape.
        EXPECT_EQ(general.result, lane.result) << shape.name;
        EXPECT_EQ(general.registers, lane.registers) << shape.name;
        EXPECT_EQ(general.globals, lane.globals) << shape.name;
        EXPECT_EQ(general.position_x, lane.position_x) << shape.name;
        EXPECT_EQ(general.log, lane.log) << shape.name;
        // Two runs that did nothing would also be equal. A nonzero last result register rules that
        // out.
        EXPECT_NE(general.registers[shape.result_registers.back()], 0) << shape.name << ": the loop ran";
    }

    // As above, an empty script list replaces the last shape's scripts.
    core::TextFileReader none;
    ASSERT_TRUE(none.open(m_home.write_file("none.txt", "scriptsfile version 1\n0\n").c_str()));
    script::read_scripts(none);
}

// A hook put in place by a statement is asked about the very next ones.
TEST_F(DirectDispatchTest, AHookInstalledDuringARunIsConsultedFromTheNextStatement)
{
    HookInstaller installer;
    installer.hook = &m_idle;
    set_extension_operations(&installer);
    // The extension opcode stands between two identical additions, so the only difference between
    // them is whether the hook is already in place. The closing test holds for a register value of
    // 2 and keeps the block's result true.
    script::StatementBlock block = test_support::make_block({{script::kOpAdd, {test_support::reg(1), 1}},
                                                             {script::kOpExtensionFalse},
                                                             {script::kOpAdd, {test_support::reg(1), 1}},
                                                             {script::kOpGreaterOrEqual, {test_support::reg(1), 0}}});
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(context().registers[1], 2);
    // The first addition and the extension opcode are absent, since both were already on their way
    // when the hook appeared. The list also shows the order in which the later statements asked.
    EXPECT_EQ(m_idle.consulted, (std::vector<uint32_t>{script::kOpAdd, script::kOpGreaterOrEqual}));

    // Without it the same block runs directly again.
    installer.hook = nullptr;
    // The installer's pointer is null by now as well; otherwise the extension statement would put
    // the hook back in the middle of the second run.
    set_operation_hook(nullptr);
    m_idle.consulted.clear();
    EXPECT_TRUE(script::run_statement_block(block, 0, 0, 0, nullptr, nullptr));
    // The registers are not reset between the runs, so the two additions carry on from 2 and reach
    // 4.
    EXPECT_EQ(context().registers[1], 4);
    // The same block object ran with a hook before, so this also shows that the earlier choice of
    // path does not stick to the block.
    EXPECT_TRUE(m_idle.consulted.empty());
}

}  // namespace

}  // namespace zyn::operations
