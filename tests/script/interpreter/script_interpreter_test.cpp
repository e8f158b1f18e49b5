/*
 * Runs small statement blocks through the interpreter and compares what they leave behind. The
 * fixture's test operations go to m_executor, which records traced values, the number of
 * operations run and trigger codes, while m_host plays the walks over game objects and the hook
 * before a block. A test builds a block in memory or loads scripts as text, calls run_block, then
 * checks the result, the trace, the registers and the log. Registers and global variables are
 * shared by nested runs, whereas locals belong to one run. Records pile up, so loops over cases
 * clear them first.
 */
#include <gtest/gtest.h>

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_interpreter.h"
#include "script/script_fixture.h"

namespace zyn::script {

namespace {

class InterpreterTest : public ScriptTest {
protected:
    // Loads scripts.txt made of the named blocks, in order.
    void load_scripts(std::initializer_list<std::pair<const char*, std::string>> scripts)
    {
        // The header is a version line and the number of scripts. A script's position is the id
        // that call_script takes, so the first one listed is script 0.
        std::string text = "scriptsfile version 1\n" + std::to_string(scripts.size()) + "\n";
        for (const auto& [name, block] : scripts)
            text += std::string(name) + " 0\n" + block;
        core::TextFileReader reader;
        open_text(reader, text);
        read_scripts(reader);
        clear_log();  // the hook scripts the test module lacks
    }

    // Values recorded by kTestTrace in the order they ran, the main evidence of which statements
    // were reached.
    std::vector<int64_t>& trace() { return m_executor.trace; }
    // A reference, so tests can preset registers as well as read results. The registers are the
    // context's own and keep their values between runs.
    int64_t& r(int32_t index) { return script_context().registers[index]; }
};

// --- try blocks ------------------------------------------------------------

TEST_F(InterpreterTest, RunsTryBranches)
{
    struct Case {
        const char* what;
        StatementBlock block;
        bool result;
        std::vector<int64_t> trace;
    };
    // A false statement skips to the next else_try or try_end of its own try; outside a try it
    // ends the run with false. In the nested case the inner failure leads to 2, then the kTestFail
    // after the inner try_end fails the outer branch, 3 is skipped and the outer else_try runs 4.
    // With no try_end to skip to, a failed branch runs off the end of the block, which counts as
    // success.
    Case cases[] = {
        {"a false statement outside any try ends the run",
         test_support::make_block({{kTestTrace, {1}}, {kTestFail}, {kTestTrace, {2}}}),
         false,
         {1}},
        {"inside a try it only skips to the try_end",
         test_support::make_block({{kOpTryBegin}, {kTestFail}, {kTestTrace, {1}}, {kOpTryEnd}, {kTestTrace, {2}}}),
         true,
         {2}},
        {"a failed first branch runs the second, which skips the third",
         test_support::make_block({{kOpTryBegin},
                                   {kTestFail},
                                   {kTestTrace, {1}},
                                   {kOpElseTry},
                                   {kTestTrace, {2}},
                                   {kTestTrace, {3}},
                                   {kOpElseTry},
                                   {kTestTrace, {4}},
                                   {kOpTryEnd},
                                   {kTestTrace, {5}}}),
         true,
         {2, 3, 5}},
        {"a branch that runs to its end skips the else_try",
         test_support::make_block(
             {{kOpTryBegin}, {kTestSucceed}, {kTestTrace, {1}}, {kOpElseTry}, {kTestTrace, {2}}, {kOpTryEnd}}),
         true,
         {1}},
        {"an inner failure stays inside the inner try",
         test_support::make_block({{kOpTryBegin},
                                   {kOpTryBegin},
                                   {kTestFail},
                                   {kTestTrace, {1}},
                                   {kOpElseTry},
                                   {kTestTrace, {2}},
                                   {kOpTryEnd},
                                   {kTestFail},
                                   {kTestTrace, {3}},
                                   {kOpElseTry},
                                   {kTestTrace, {4}},
                                   {kOpTryEnd}}),
         true,
         {2, 4}},
        {"every branch failing",
         test_support::make_block(
             {{kOpTryBegin}, {kTestFail}, {kOpElseTry}, {kTestFail}, {kOpTryEnd}, {kTestTrace, {9}}}),
         true,
         {9}},
        {"an empty block succeeds", test_support::make_block({}), true, {}},
        {"a try_begin without try_end",
         test_support::make_block({{kOpTryBegin}, {kTestFail}, {kTestTrace, {1}}}),
         true,
         {}},
        {"opcodes 24 to 29 do nothing", test_support::make_block({{24}, {29, {5}}, {kTestTrace, {1}}}), true, {1}},
    };
    for (Case& c : cases) {
        // The trace is kept from run to run, so it must be emptied or the previous case's values
        // would be compared too.
        trace().clear();
        EXPECT_EQ(run_block(c.block), c.result) << c.what;
        EXPECT_EQ(trace(), c.trace) << c.what;
    }
}

// --- loops -------------------------------------------------------------------

TEST_F(InterpreterTest, CountingLoops)
{
    struct Case {
        const char* what;
        test_support::TestStatement opener;
        std::vector<int64_t> trace;
        // Register 0 after the run: the last round's value, or the start value if no round ran.
        int64_t destination_after;
    };
    // The upper bound is left out in both directions: counting down between 3 and 6 starts at 6 -
    // 1 = 5 and ends at 3. The start value is stored even when it is already out of bounds, so a
    // loop without a round still writes the destination: 6 when counting up from 6, and 3 - 1 = 2
    // when counting down between 6 and 3.
    const Case cases[] = {
        {"count up 3..6", {kOpLoopCountUp, {test_support::reg(0), 3, 6}}, {3, 4, 5}, 5},
        {"count up 6..3 runs no round", {kOpLoopCountUp, {test_support::reg(0), 6, 3}}, {}, 6},
        {"count down between 3 and 6", {kOpLoopCountDown, {test_support::reg(0), 3, 6}}, {5, 4, 3}, 3},
        {"count down between 6 and 3 runs no round", {kOpLoopCountDown, {test_support::reg(0), 6, 3}}, {}, 2},
        {"bounds from variables",
         {kOpLoopCountUp, {test_support::reg(0), test_support::reg(5), test_support::gvar(1)}},
         {-2, -1, 0},
         0},
    };
    for (const Case& c : cases) {
        trace().clear();
        // Together with global variable 1 this gives the row with variable bounds its range, from
        // -2 up to but without 1.
        r(5) = -2;
        ASSERT_TRUE(set_global_variable(1, 1));
        // The trace of 100 behind the loop's try_end shows that the run goes on past the loop,
        // with or without rounds.
        StatementBlock block = test_support::make_block(
            {c.opener, {kTestTrace, {test_support::reg(0)}}, {kOpTryEnd}, {kTestTrace, {100}}});
        EXPECT_TRUE(run_block(block)) << c.what;
        std::vector<int64_t> expected = c.trace;
        expected.push_back(100);
        EXPECT_EQ(trace(), expected) << c.what;
        EXPECT_EQ(r(0), c.destination_after) << c.what;
    }
}

TEST_F(InterpreterTest, AFailedConditionInALoopBodyGoesOnWithTheNextRound)
{
    // Rounds 0, 1 and 3 fail the comparison and jump to the closing try_end, which starts the next
    // round instead of ending the loop. So 2 is the one value traced, and the run still succeeds.
    StatementBlock block = test_support::make_block({{kOpLoopCountUp, {test_support::local(0), 0, 4}},
                                                     {kTestEquals, {test_support::local(0), 2}},
                                                     {kTestTrace, {test_support::local(0)}},
                                                     {kOpTryEnd}});
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(trace(), (std::vector<int64_t>{2}));
}

TEST_F(InterpreterTest, BreakAndContinue)
{
    struct Case {
        const char* what;
        StatementBlock block;
        std::vector<int64_t> trace;
    };
    // In the first case rounds 0 and 1 fail the comparison, which the inner try catches, so their
    // values are traced; in round 2 the break drops both the try and the loop, and 100 follows. In
    // the case with two loops the inner one breaks when register 1 reaches 1, and both outer
    // rounds still get to their trace, giving 0 and 1.
    Case cases[] = {
        {"break inside a try inside a loop leaves the loop and the try",
         test_support::make_block({{kOpLoopCountUp, {test_support::reg(0), 0, 5}},
                                   {kOpTryBegin},
                                   {kTestEquals, {test_support::reg(0), 2}},
                                   {kOpBreak},
                                   {kOpTryEnd},
                                   {kTestTrace, {test_support::reg(0)}},
                                   {kOpTryEnd},
                                   {kTestTrace, {100}}}),
         {0, 1, 100}},
        {"continue drops the inner try and advances the loop",
         test_support::make_block({{kOpLoopCountUp, {test_support::reg(0), 0, 4}},
                                   {kOpTryBegin},
                                   {kTestEquals, {test_support::reg(0), 1}},
                                   {kOpContinue},
                                   {kOpTryEnd},
                                   {kTestTrace, {test_support::reg(0)}},
                                   {kOpTryEnd}}),
         {0, 2, 3}},
        {"continue goes to the loop's closing statement, not an enclosing try_end",
         test_support::make_block({{kOpTryBegin},
                                   {kOpLoopCountUp, {test_support::reg(0), 0, 3}},
                                   {kOpContinue},
                                   {kTestTrace, {test_support::reg(0)}},
                                   {kOpTryEnd},
                                   {kTestTrace, {99}},
                                   {kOpTryEnd}}),
         {99}},
        {"break leaves only the innermost loop",
         test_support::make_block({{kOpLoopCountUp, {test_support::reg(0), 0, 2}},
                                   {kOpLoopCountUp, {test_support::reg(1), 0, 9}},
                                   {kTestEquals, {test_support::reg(1), 1}},
                                   {kOpBreak},
                                   {kOpTryEnd},
                                   {kTestTrace, {test_support::reg(0)}},
                                   {kOpTryEnd}}),
         {0, 1}},
        {"break outside any loop does nothing",
         test_support::make_block(
             {{kOpTryBegin}, {kOpBreak}, {kTestTrace, {1}}, {kOpTryEnd}, {kOpBreak}, {kTestTrace, {2}}}),
         {1, 2}},
        {"continue outside any loop does nothing", test_support::make_block({{kOpContinue}, {kTestTrace, {1}}}), {1}},
    };
    for (Case& c : cases) {
        trace().clear();
        // Leaving a loop or a round early is not a failure, so the run succeeds in all of these
        // cases.
        EXPECT_TRUE(run_block(c.block)) << c.what;
        EXPECT_EQ(trace(), c.trace) << c.what;
    }
}

// The loops over the game's objects run the host's walk: a round for each
// value, the value in the destination; a walk without a first value leaves
// its end value there and runs no round. The walks themselves are the
// program's host's (tests/extension/game_world_loops_test.cpp).
TEST_F(InterpreterTest, LoopsOverTheGamesObjectsRunTheHostsWalk)
{
    struct Case {
        const char* what;
        test_support::TestStatement opener;
    };
    // The rows differ in opener and operands, yet one prepared walk serves them all, since the
    // values come from the host and not from the operands.
    const Case cases[] = {
        {"parties", {kOpLoopParties, {test_support::reg(0)}}},
        {"agents", {kOpLoopAgents, {test_support::reg(0)}}},
        {"agents near a position register", {kOpLoopAgents, {test_support::reg(0), 1, 250, 1}}},
        {"scene prop instances", {kOpLoopPropInstances, {test_support::reg(0), 5, 3}}},
        {"players", {kOpLoopPlayers, {test_support::reg(0), 1}}},
    };
    for (const Case& c : cases) {
        m_host.walk = {2, 5, 9};
        // Unlike the walk's own values, so that the traces can tell a finished walk, which leaves
        // 9, from an empty one, which leaves 12.
        m_host.walk_end = 12;
        m_host.walked_openers.clear();
        trace().clear();
        // The second trace stands behind the loop and shows what is left in register 0.
        StatementBlock block = test_support::make_block(
            {c.opener, {kTestTrace, {test_support::reg(0)}}, {kOpTryEnd}, {kTestTrace, {test_support::reg(0)}}});
        EXPECT_TRUE(run_block(block)) << c.what;
        EXPECT_EQ(trace(), (std::vector<int64_t>{2, 5, 9, 9})) << c.what << ": the last round's value stays";
        EXPECT_EQ(m_host.walked_openers, std::vector<uint32_t>{c.opener.word}) << c.what;

        // The same block runs once more over an empty walk, so just the trace behind the loop is
        // reached.
        m_host.walk.clear();
        trace().clear();
        EXPECT_TRUE(run_block(block)) << c.what;
        EXPECT_EQ(trace(), std::vector<int64_t>{12}) << c.what << ": no round, the end value";
    }
    EXPECT_TRUE(log_lines().empty());
}

// A dictionary's walk puts its keys in the string register itself: its
// values never reach the opener's first operand, a string register number.
TEST_F(InterpreterTest, ADictionaryLoopRunsARoundPerKeyAndKeepsItsValueToItself)
{
    m_host.walk = {1, 2, 3};
    m_host.walk_end = -1;
    StatementBlock block = test_support::make_block(
        {{kOpLoopDictionaryKeys, {test_support::reg(4), 7}}, {kTestTrace, {test_support::reg(4)}}, {kOpTryEnd}});
    // A marker that differs from the walk's 1, 2 and 3: if the loop stored its value through the
    // first operand, the trace would show those numbers instead of 40 three times.
    r(4) = 40;
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(trace(), (std::vector<int64_t>{40, 40, 40}));
}

// Loops nest, break and continue over the host's walks as over counting ones.
TEST_F(InterpreterTest, HostWalksNestBreakAndContinue)
{
    m_host.walk = {1, 3, 4};
    m_host.walk_end = 6;
    // The walk starts over in each outer round: 1 is traced, 3 meets the continue, 4 meets the
    // break, and then the outer value is traced. Outer rounds 0 and 1 thus give 1, 0 and 1, 1.
    // Both jumps are made from inside a try, which they have to drop as well.
    StatementBlock block = test_support::make_block({{kOpLoopCountUp, {test_support::reg(0), 0, 2}},
                                                     {kOpLoopAgents, {test_support::reg(1)}},
                                                     {kOpTryBegin},
                                                     {kTestEquals, {test_support::reg(1), 3}},
                                                     {kOpContinue},
                                                     {kOpTryEnd},
                                                     {kOpTryBegin},
                                                     {kTestEquals, {test_support::reg(1), 4}},
                                                     {kOpBreak},
                                                     {kOpTryEnd},
                                                     {kTestTrace, {test_support::reg(1)}},
                                                     {kOpTryEnd},
                                                     {kTestTrace, {test_support::reg(0)}},
                                                     {kOpTryEnd}});
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(trace(), (std::vector<int64_t>{1, 0, 1, 1}));
}

TEST_F(InterpreterTest, UnknownLoopOpcodesAreFatal)
{
    // The threadsafe style starts the test program anew for a death test instead of carrying on in
    // a plain fork, so threads that are already running do not disturb the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        uint32_t word;
        const char* message;
    };
    // The whole word is matched, flags included, so a try_begin with a flag is no longer a known
    // opener. kOpTryBegin is 4; with the negate flag 0x80000000 the word printed as a signed
    // number is -2147483648 + 4 = -2147483644.
    const Case cases[] = {
        {10, "ERROR: Unrecognized loop opcode 10"},
        {0, "ERROR: Unrecognized loop opcode 0"},
        {kOpTryBegin | kNegateFlag, "ERROR: Unrecognized loop opcode -2147483644"},
    };
    for (const Case& c : cases) {
        StatementBlock block = test_support::make_block({{c.word}});
        // EXPECT_EXIT runs the block in a child process, because the fatal error ends the program,
        // and matches the message against the child's error output.
        EXPECT_EXIT(run_block(block), ::testing::ExitedWithCode(core::kFatalErrorExitCode), c.message);
    }
}

// --- conditions ----------------------------------------------------------------

TEST_F(InterpreterTest, OrChainsAndNegation)
{
    load_scripts({{"yes", block_text({{kTestTrace, {50}}})}});
    struct Case {
        const char* what;
        StatementBlock block;
        bool result;
        // Operations that reached m_executor, traces among them. A call_script is not counted
        // itself, just the operations of the script it runs.
        int32_t runs;
        std::vector<int64_t> trace;
    };
    // kOr links a statement to the next one. A true member makes the rest of the chain be skipped,
    // up to and including the first statement without the flag: in the fourth case kTestFail is
    // skipped that way and the trace runs, so two operations are counted. Negation comes before
    // the chain is considered, so a negated true counts as false and the next member decides. A
    // declined operation ends the run in spite of either flag.
    Case cases[] = {
        {"first member succeeds: the rest is skipped",
         test_support::make_block({{kTestSucceed | test_support::kOr}, {kTestFail | test_support::kOr}, {kTestFail}}),
         true,
         1,
         {}},
        {"the last member decides",
         test_support::make_block({{kTestFail | test_support::kOr}, {kTestFail | test_support::kOr}, {kTestSucceed}}),
         true,
         3,
         {}},
        {"every member fails",
         test_support::make_block({{kTestFail | test_support::kOr}, {kTestFail | test_support::kOr}, {kTestFail}}),
         false,
         3,
         {}},
        {"the chain ends with its last member",
         test_support::make_block({{kTestSucceed | test_support::kOr}, {kTestFail}, {kTestTrace, {1}}}),
         true,
         2,
         {1}},
        {"negate turns true into false", test_support::make_block({{kTestSucceed | test_support::kNeg}}), false, 1, {}},
        {"negate turns false into true",
         test_support::make_block({{kTestFail | test_support::kNeg}, {kTestTrace, {1}}}),
         true,
         2,
         {1}},
        {"negated true with this_or_next goes on without the chain",
         test_support::make_block({{kTestSucceed | test_support::kNeg | test_support::kOr}, {kTestFail}}),
         false,
         2,
         {}},
        {"negate on call_script has no effect",
         test_support::make_block({{kOpCallScript | test_support::kNeg, {0}}}),
         true,
         1,
         {50}},
        {"a call_script inside a satisfied chain runs anyway",
         test_support::make_block({{kTestSucceed | test_support::kOr}, {kOpCallScript, {0}}, {kTestFail}}),
         false,
         3,
         {50}},
        {"a declined operation is false whatever its flags",
         test_support::make_block({{kTestDecline | test_support::kNeg}, {kTestTrace, {1}}}),
         false,
         1,
         {}},
        {"a declined member does not start a chain",
         test_support::make_block({{kTestDecline | test_support::kOr}, {kTestTrace, {1}}}),
         false,
         1,
         {}},
    };
    for (Case& c : cases) {
        // The count adds up over runs, so it starts again with the case.
        m_executor.runs = 0;
        trace().clear();
        EXPECT_EQ(run_block(c.block), c.result) << c.what;
        EXPECT_EQ(m_executor.runs, c.runs) << c.what;
        EXPECT_EQ(trace(), c.trace) << c.what;
    }
}

TEST_F(InterpreterTest, EveryRunStartsWithoutAnOrChain)
{
    // Plays the part of a chain left open by an earlier run. If run_block did not clear the flag
    // at its start, kTestFail would be skipped and the run would give true with no operation
    // counted.
    g_or_chain_flag = true;
    StatementBlock block = test_support::make_block({{kTestFail}});
    EXPECT_FALSE(run_block(block));
    EXPECT_EQ(m_executor.runs, 1);
}

// --- scripts and parameters -------------------------------------------------------

TEST_F(InterpreterTest, CallScriptPassesEvaluatedParameters)
{
    // Operand 0 of call_script is the script's id and the operands behind it are the parameters,
    // which store_parameter numbers from 1. Number 3 is the caller's local 5, so register 2 gets
    // 30, and number 1 puts 10 in the script's local 0.
    load_scripts({{"store_all", block_text({{kOpStoreFirstParameter, {test_support::reg(0)}},
                                            {kOpStoreSecondParameter, {test_support::reg(1)}},
                                            {kOpStoreParameter, {test_support::reg(2), 3}},
                                            {kOpStoreParameter, {test_support::local(0), 1}},
                                            {kTestTrace, {test_support::local(0)}}})}});
    r(10) = 20;
    // The register and local operands must be evaluated in the caller, since the script has locals
    // of its own and its local 5 would not hold 30.
    StatementBlock block = test_support::make_block(
        {{kTestAssign, {test_support::local(5), 30}},
         {kOpCallScript, {0, 10, test_support::reg(10), test_support::local(5)}}});
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(r(0), 10);
    EXPECT_EQ(r(1), 20);
    EXPECT_EQ(r(2), 30);
    EXPECT_EQ(trace(), (std::vector<int64_t>{10}));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(InterpreterTest, MissingParametersAreScriptErrorsAndStoreNothing)
{
    // Presets that differ from the one parameter passed, 5, so that a store made in spite of the
    // error would show.
    r(1) = 7;
    r(2) = 8;
    StatementBlock block = test_support::make_block({{kOpStoreSecondParameter, {test_support::reg(1)}},
                                                     {kOpStoreParameter, {test_support::reg(2), 2}},
                                                     {kOpStoreParameter, {test_support::reg(2), 0}},
                                                     {kOpStoreFirstParameter, {test_support::reg(3)}}},
                                                    "params");
    // With one parameter, index 0 is the sole valid one. The errors give the index counted from
    // zero: store_second_parameter asks for 1, store_parameter with 2 becomes 1 and with 0 becomes
    // -1. A missing parameter does not count as a false statement, so the run goes on to the last
    // store and succeeds.
    EXPECT_TRUE(run_block(block, {5}));
    EXPECT_EQ(r(1), 7);
    EXPECT_EQ(r(2), 8);
    EXPECT_EQ(r(3), 5);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{
                               "SCRIPT ERROR: Invalid Script Parameter ID: 1",
                               "- params (line 0, opcode 22, modifier 0x0)",
                               "SCRIPT ERROR: Invalid Script Parameter ID: 1",
                               "- params (line 1, opcode 23, modifier 0x0)",
                               "SCRIPT ERROR: Invalid Script Parameter ID: -1",
                               "- params (line 2, opcode 23, modifier 0x0)",
                           }));
}

TEST_F(InterpreterTest, RecursionStopsAt256BlocksLikeAFalseCondition)
{
    // Nothing in the script ends the recursion, so the depth limit must. The refused call is
    // false, which fails the script that made it, and that failure passes outwards through the
    // callers up to the outer block.
    load_scripts({{"forever", block_text({{kTestTrace, {1}}, {kOpCallScript, {0}}})}});
    StatementBlock block = test_support::make_block({{kOpCallScript, {0}}});
    EXPECT_FALSE(run_block(block));
    // The outer block is the first of the 256; the script holds the other 255.
    EXPECT_EQ(trace().size(), 255u);
    // Unwinding from full depth has to leave no active call stack behind. Reaching the limit is
    // not reported as a script error either.
    EXPECT_EQ(get_active_call_stack(), nullptr);
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(InterpreterTest, RecursionWithABaseCase)
{
    // countdown(n): trace n, then countdown(n - 1) while n > 0.
    load_scripts({{"countdown", block_text({{kOpStoreFirstParameter, {test_support::local(0)}},
                                            {kTestTrace, {test_support::local(0)}},
                                            {kOpLoopCountDown, {test_support::local(1), 0, test_support::local(0)}},
                                            {kOpCallScript, {0, test_support::local(1)}},
                                            {kOpBreak},
                                            {kOpTryEnd}})}});
    // Counting down from n starts at n - 1, which becomes the argument of the next call, and the
    // break stops the loop after that one round. At n = 0 the range from 0 to 0 has no round, so
    // no further call is made. This relies on every depth having its own locals 0 and 1. The 100
    // shows that the whole chain of calls returned true.
    StatementBlock block = test_support::make_block({{kOpCallScript, {0, 4}}, {kTestTrace, {100}}});
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(trace(), (std::vector<int64_t>{4, 3, 2, 1, 0, 100}));
}

TEST_F(InterpreterTest, InvalidCallsFailSilentlyAndKeepTheBranchFlag)
{
    // With one script loaded, ids 1 and -1 are both out of range.
    load_scripts({{"only", block_text({})}});
    // The invalid call leaves the branch flag set, so the else_try ends the try.
    StatementBlock block = test_support::make_block({{kOpTryBegin},
                                                     {kOpCallScript, {1}},
                                                     {kTestTrace, {1}},
                                                     {kOpElseTry},
                                                     {kTestTrace, {2}},
                                                     {kOpTryEnd},
                                                     {kOpCallScript, {-1}},
                                                     {kTestTrace, {3}}});
    // Neither 1 nor 2 is traced: the first bad call skips to the else_try, which then passes over
    // its branch. The second one stands outside any try, so it ends the run with false before 3 is
    // reached.
    EXPECT_FALSE(run_block(block));
    EXPECT_TRUE(trace().empty());
    EXPECT_TRUE(log_lines().empty());

    // A valid call that fails clears it: the else_try branch runs.
    load_scripts({{"fails", block_text({{kTestFail}})}});
    // Script 0 is now the failing one, since loading replaces the scripts read before.
    StatementBlock failing = test_support::make_block(
        {{kOpTryBegin}, {kOpCallScript, {0}}, {kTestTrace, {1}}, {kOpElseTry}, {kTestTrace, {2}}, {kOpTryEnd}});
    EXPECT_TRUE(run_block(failing));
    EXPECT_EQ(trace(), (std::vector<int64_t>{2}));
}

TEST_F(InterpreterTest, LocalsBelongToOneRun)
{
    load_scripts({{"sees_zero",
                   block_text({{kTestTrace, {test_support::local(3)}}, {kTestAssign, {test_support::local(3), 9}}})}});
    // The caller's 5 has to survive the script writing 9 to its own local 3, and the script must
    // see 0 there, not the 5.
    StatementBlock block = test_support::make_block(
        {{kTestAssign, {test_support::local(3), 5}}, {kOpCallScript, {0}}, {kTestTrace, {test_support::local(3)}}});
    EXPECT_TRUE(run_block(block));
    // The repeat checks that the 9 which the first run left at the script's depth is cleared too,
    // so the script traces 0 once more.
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(trace(), (std::vector<int64_t>{0, 5, 0, 5}));
}

TEST_F(InterpreterTest, TriggerCodeReachesOperationsAndNestedScripts)
{
    load_scripts({{"inner", block_text({{kTestSucceed}})}});
    StatementBlock block = test_support::make_block({{kTestSucceed}, {kOpCallScript, {0}}});
    // The trigger code given to run_block is passed on through call_script: one recorded entry is
    // from the block's own kTestSucceed, the other from the one in the script.
    EXPECT_TRUE(run_block(block, {}, -100));
    EXPECT_EQ(m_executor.trigger_codes, (std::vector<int32_t>{-100, -100}));
}

TEST_F(InterpreterTest, LuaBlockHook)
{
    // When the host asks for a skip, the block counts as successful without running a statement,
    // although its kTestFail would have made the result false.
    m_host.skip_blocks = true;
    StatementBlock block = test_support::make_block({{kTestFail}});
    EXPECT_TRUE(run_block(block));
    EXPECT_EQ(m_executor.runs, 0);

    m_host.skip_blocks = false;
    // The host can swap the parameters before the block runs. The call below passes a single
    // parameter, so the store of a second one works because the list became 11, 12.
    m_host.replaced_params = {11, 12};
    StatementBlock params = test_support::make_block({{kOpStoreSecondParameter, {test_support::reg(0)}}});
    EXPECT_TRUE(run_block(params, {1}));
    EXPECT_EQ(r(0), 12);
}

// --- errors and the call stack ----------------------------------------------------

TEST_F(InterpreterTest, PrintsTheCallStackAfterAFailingNestedStatement)
{
    load_scripts(
        {{"outer", block_text({{kTestSucceed}, {kOpCallScript, {1}}, {kTestSucceed}})},
         {"inner",
          block_text({{kTestSucceed}, {kTestSucceed}, {kTestError | test_support::kNeg | test_support::kOr, {7}}})}});
    // kTestError reports an error but answers true. Negated, that is false, and the or flag then
    // lets the run go on, so the inner script and the outer block both succeed in spite of the
    // report.
    EXPECT_TRUE(run_block(get_script(0).block));
    // The stack is printed innermost first, with statements counted from zero. The opcode is shown
    // without its flags, which appear as the modifier: 0x80000000 for negate and 0x40000000 for or
    // make 0xC0000000. The outer frame gives just the line of its call.
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"SCRIPT ERROR: test error 7",
                                                     "- Script [1] inner (line 2, opcode 3005, modifier 0xC0000000)",
                                                     "- Script [0] outer (line 1)"}));
    // The screen gets the message and the innermost frame, the log the full stack.
    EXPECT_EQ(screen_lines(),
              (std::vector<std::string>{"SCRIPT ERROR: test error 7",
                                        "- Script [1] inner (line 2, opcode 3005, modifier 0xC0000000)"}));
    // The flag is cleared once the stack is printed; left set, it would make the error look new to
    // the statements that follow.
    EXPECT_FALSE(g_script_error_flag);
    EXPECT_EQ(get_active_call_stack(), nullptr);
}

TEST_F(InterpreterTest, SuppressedScriptErrorsPrintNoCallStack)
{
    core::log_settings().suppress_script_errors = true;
    StatementBlock block = test_support::make_block({{kTestError, {1}}});
    // A suppressed error does not set g_script_error_flag, so neither the message nor a frame
    // appears, and the statement still counts as true.
    EXPECT_TRUE(run_block(block));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(InterpreterTest, AnInnerTopLevelRunGivesTheActiveCallStackBack)
{
    StatementBlock inner = test_support::make_block({{kTestSucceed}}, "inner");
    // m_executor runs this block when it meets kTestRunNested, so a second top-level run starts
    // while the outer one is in the middle of a statement.
    m_executor.nested = &inner;
    StatementBlock outer = test_support::make_block({{kTestRunNested}}, "outer");
    EXPECT_TRUE(run_block(outer));
    ASSERT_NE(m_executor.active_before_nested, nullptr);
    // The inner run has to put back the pointer it found rather than clear it, or an error later
    // in the outer block would have no stack to print.
    EXPECT_EQ(m_executor.active_after_nested, m_executor.active_before_nested);
    EXPECT_EQ(get_active_call_stack(), nullptr);
}

TEST_F(InterpreterTest, OverlongStatementsReportAndDoNothing)
{
    // Seven statements follow, each given as opcode, operand count and operands.
    std::string text = "7\n"
                       "3000 0\n";
    std::string operands;
    // One more than the 32 operands a statement may have.
    for (int i = 0; i < 33; ++i)
        operands += " 1";
    text += "3002 33" + operands + "\n";  // an operation: fails
    text += "4 0\n";
    text += "6 33" + operands + "\n";  // a loop opener: no round
    text += "3003 1 2\n";
    text += "3 0\n";
    text += "3 0\n";
    core::TextFileReader reader;
    open_text(reader, text);
    StatementBlock block;
    block.name = "long";
    read_statement_block(block, reader);

    // Statement 1 is refused before it reaches the executor and counts as false, which ends the
    // run as no try surrounds it. The one operation counted is statement 0.
    EXPECT_FALSE(run_block(block));
    EXPECT_EQ(m_executor.runs, 1);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"SCRIPT ERROR: Statement with 33 operands, at most 32 allowed",
                                                     "- long (line 1, opcode 3002, modifier 0x0)"}));

    // The malformed loop runs no round, and its closing statement closes it
    // rather than the try block around it.
    block.statements[1].opcode_word = kTestSucceed;
    // The count read from the file is what marks a statement as overlong. Made equal to the stored
    // count, it lets statement 1 run, so the block gets as far as the loop.
    block.statements[1].file_operand_count = block.statements[1].operand_count;
    clear_log();
    // The first closing statement belongs to the loop and the second to the try. The trace inside
    // the loop is passed over with it, and unlike the overlong operation the loop does not make
    // the run false.
    EXPECT_TRUE(run_block(block));
    EXPECT_TRUE(trace().empty());
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"SCRIPT ERROR: Statement with 33 operands, at most 32 allowed",
                                                     "- long (line 3, opcode 6, modifier 0x0)"}));
}

TEST_F(InterpreterTest, LocalsStartAtZeroOnlyWhenConfigured)
{
    StatementBlock write = test_support::make_block({{kTestAssign, {test_support::local(8), 77}}});
    StatementBlock read = test_support::make_block({{kTestTrace, {test_support::local(8)}}});
    // Both blocks run at the outermost depth and so use the same place for local 8. With the fill
    // on, the read finds 0 in spite of the 77 written just before.
    EXPECT_TRUE(run_block(write));
    EXPECT_TRUE(run_block(read));
    // With this off, a script has to assign a local before it reads it to get a defined value.
    config::settings::general.bLocalVariablesZeroInitialization = false;
    EXPECT_TRUE(run_block(write));
    EXPECT_TRUE(run_block(read));
    // Without the fill a run sees what the last run at its depth left.
    EXPECT_EQ(trace(), (std::vector<int64_t>{0, 77}));
}

}  // namespace

}  // namespace zyn::script
