// The interpreter's fast lane against its general path: every case runs its
// scripts with the lane off (every statement through the general loop) and
// on, twice (the second run on the block compiled by the first), and each
// time with the executor's direct operations (value forms and handlers the
// lane calls) and without them (every operation through the executor). All
// runs must end alike: the result, every register, the global variables,
// the string and position registers the operations touch, what the trace
// statements recorded (locals included) and the log with its call stacks.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/log/profiler.h"
#include "core/seam.h"
#include "script/interpreter/compiled_block.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_interpreter.h"
#include "script/interpreter/value_functions.h"
#include "script/script_fixture.h"
#include "support/script_loop_shapes.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"

namespace zyn::script {

namespace {

using Scripts = std::vector<std::vector<test_support::TestStatement>>;

// The shared fixture's test opcodes sit beside these in kOperations. An opcode without a row there
// is reported as unrecognized, which one case wants of 3999, so that number has to stay free when
// the enum grows.
enum LaneTestOpcode : uint32_t {
    kTestTraceLocals = 3100,  // records locals 0..5 of the running block
    kTestLess = 3101,         // a < b, a test whose value function the lane calls
    kTestSwapDirect = 3102,   // the executor stops or starts offering direct operations (op0 0 or 1)
    kTestRunScript = 3103,    // runs script op0 with parameter op1 as a top-level run
    kTestTraceCall = 3104,    // records every slot of the call its handler is given
};

// trace_locals copies this many values straight from the running block's locals, so it may not
// exceed kLocalVariableCount. A case that uses a local from 6 on gets no comparison of it through
// kTestTraceLocals.
constexpr int32_t kTracedLocals = 6;

// The executor of the opcodes the cases use: the arithmetic and comparisons
// as the base set defines them, with their value forms; stand-ins for the
// position and text operations of the shapes, with their id checks; the
// test opcodes. Handlers keep no state of their own, so the executor they
// trace into is a global of the test.
class LaneExecutor final : public OperationExecutor {
public:
    // The general path for one statement: it evaluates the operands, finds the table row and runs
    // the row's handler. The unnamed last argument is not used by the opcodes of this test.
    OperationResult run_operation(const Statement& statement, int64_t* locals, int32_t trigger_code, bool) override;
    // Offers the handler and value form of an opcode to the lane, or an empty answer while direct
    // is false, which leaves the operation to run_operation.
    DirectOperation find_direct_operation(uint32_t opcode) override;

    // Read each time find_direct_operation is asked, so changing it has no effect on an answer
    // already given. Both expect_lane_matches_general and the kTestSwapDirect handler write it.
    bool direct = true;
    // One row per trace statement that ran, in run order. Rows differ in length: one value from
    // trace_value, kTracedLocals from trace_locals, and three per operand slot from trace_call.
    // Comparing the rows therefore also compares which statements ran and how often.
    std::vector<std::vector<int64_t>> trace;
};

// Points to the fixture's m_lane_executor without owning it. SetUp sets it and TearDown clears it,
// so the tracing handlers and swap_direct may run only between the two.
LaneExecutor* g_executor = nullptr;

// Serves both as the value function of kOpMultiply and, through update, as its handler, so both
// ways of running the opcode share one result.
int64_t multiply(int64_t a, int64_t b)
{
    // Overflow of a signed product is undefined in C++, while an unsigned one wraps modulo 2^64.
    // The largest int64_t times 2 becomes 2^64 - 2, which converts back to -2.
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Answers 1 or 0 rather than a bool because it has to fit the ValueFunction signature. The test
// handler turns any nonzero answer into a true condition.
int64_t is_less(int64_t a, int64_t b) { return a < b ? 1 : 0; }

// Builds the handler of an operation of the form op0 = F(op0, op1). With F as a template argument
// each operation gets a plain function of its own that fits OperationHandler; with second_value as
// F the same shape is an assignment.
template <ValueFunction F>
void update(OperationCall& call)
{
    // The condition stays as the call began with it, so an update by itself does not fail the run.
    call.store(F(call.values[0], call.values[1]));
}

// Builds the handler of a comparison: F's answer on op0 and op1 becomes the condition and nothing
// is stored. With is_less, operands 3 and 5 give 1 and so true, 5 and 3 give 0 and so false.
template <ValueFunction F>
void test(OperationCall& call)
{
    call.condition = F(call.values[0], call.values[1]) != 0;
}

// Computes op0 = op1 % op2, so the divisor is in slot 2 and the old op0 takes no part.
void store_remainder(OperationCall& call)
{
    if (call.values[2] == 0) {
        // The message is part of what is compared, since the log belongs to the Outcome. It
        // differs from the text that update_by_divisor reports for kOpRemainder, and both ways of
        // running must give the same one. Returning here leaves op0 as it was.
        report_script_error("Modulo by zero");
        return;
    }
    // The smallest int64_t % -1 is undefined in C++, because the matching quotient does not fit.
    // Every number leaves remainder 0 by -1, so that case is answered without dividing.
    call.store(call.values[2] == -1 ? 0 : call.values[1] % call.values[2]);
}

// Takes its operands from slots 1 and 2, as op0 is only the destination. wrapping_add is also the
// value function of kOpStoreSum, which keeps handler and lane on the same arithmetic.
void store_sum(OperationCall& call) { call.store(wrapping_add(call.values[1], call.values[2])); }

// op0 /= op1 and op0 %= op1, a zero divisor reported and op0 kept.
template <ValueFunction F>
void update_by_divisor(OperationCall& call)
{
    if (call.values[1] == 0) {
        report_script_error("Division by zero");
        return;
    }
    // F is called only with a nonzero divisor. The zero case has to be settled before it, because
    // F returns just a number and has no way to say that op0 should keep its value.
    call.store(F(call.values[0], call.values[1]));
}

// Computes op0 = op1 / op2. Unlike the remainder stores, a zero divisor does change op0: it
// becomes -5. The case with a zero divisor inside a try compares register 5 with -5 to see this
// value arrive.
void store_quotient(OperationCall& call)
{
    if (call.values[2] == 0) {
        call.store(-5);
        report_script_error("Division by zero");
        return;
    }
    call.store(quotient_of(call.values[1], call.values[2]));
}

// Finds the position register an operand names. The id is the operand's 32-bit form, and a bad id
// gives null, on which the callers do nothing and leave both position and condition alone.
core::Position* position_register(const OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    // The check comes before the array is indexed, so an id out of range never forms an address.
    return check_register_id(index) ? &script_context().position_registers[index] : nullptr;
}

// Cases can use this to bring a position register to a known state before the x operations work on
// it.
void set_position_identity(OperationCall& call)
{
    if (core::Position* p = position_register(call, 0))
        p->set_identity();
}

// The operand is in hundredths: 250 puts the origin at x = 2.5. Outcome records the x of the first
// four position registers, so those are the ones in which a difference would show.
void set_position_x(OperationCall& call)
{
    if (core::Position* p = position_register(call, 0))
        p->origin.x = static_cast<float>(call.values[1]) / 100.0f;
}

// Adds to the x already there, in hundredths as in set_position_x: from 2.5 an operand of 50 leads
// to 3.0. The result depends on how often it ran, which exposes a statement run twice or skipped.
void move_x(OperationCall& call)
{
    if (core::Position* p = position_register(call, 0))
        p->origin.x += static_cast<float>(call.values[1]) / 100.0f;
}

// Here op0 is the destination and op1 names the position, so the lookup uses slot 1. A bad
// position id leaves op0 unwritten.
void store_position_x(OperationCall& call)
{
    if (const core::Position* p = position_register(call, 1))
        call.store(static_cast<int64_t>(std::lround(p->origin.x * 100.0f)));
}

// The string counterpart of position_register, with the same contract: the id is checked first,
// and null means that the caller must do nothing. The pointer leads into the script context, so it
// shows the register's text at the time of reading.
const core::EngineString* string_register(const OperationCall& call, int32_t operand)
{
    const int32_t index = call.ints[operand];
    return check_register_id(index) ? &script_context().string_registers[index] : nullptr;
}

// Stores the length of the string register named by op1. With a bad id nothing is stored and op0
// keeps its value.
void store_text_length(OperationCall& call)
{
    if (const core::EngineString* text = string_register(call, 1))
        call.store(static_cast<int64_t>(text->get_length()));
}

// Both registers are looked up before either pointer is tested, so a bad first id does not stop
// the second from being checked. If either is bad the condition is left as it was, not made false.
void texts_equal(OperationCall& call)
{
    const core::EngineString* a = string_register(call, 0);
    const core::EngineString* b = string_register(call, 1);
    if (a != nullptr && b != nullptr)
        call.condition = std::string(a->c_str()) == b->c_str();
}

// Does nothing, and so counts as true: the condition a call starts with is what run_operation
// hands back when no handler changes it.
void succeed(OperationCall&) {}
void fail(OperationCall& call) { call.condition = false; }
void trace_value(OperationCall& call) { g_executor->trace.push_back({call.values[0]}); }
// The operand goes into the message, so the log shows which turn of a loop reported: with local 0
// running from 0 to 2 the lines end in 0, 1 and 2. The 32-bit form is used because the format
// takes an int.
void report_error(OperationCall& call) { report_script_error("test error %d", call.ints[0]); }

// Locals are not part of the script context that run copies afterwards, so a statement has to
// record them while the block is still running.
void trace_locals(OperationCall& call) { g_executor->trace.emplace_back(call.locals, call.locals + kTracedLocals); }

// Every value, int and kind of the call, the slots past the statement's
// operands included: they must be as the executor leaves them (0).
void trace_call(OperationCall& call)
{
    // Each slot adds its value, its 32-bit form and its kind, so a row has 3 * kMaxOperands
    // entries whatever the statement's operand count. An operand of 2^40 + 3 is recorded as
    // 1099511627779 with int 3.
    std::vector<int64_t> slots;
    for (int32_t i = 0; i < kMaxOperands; ++i) {
        slots.push_back(call.values[i]);
        slots.push_back(call.ints[i]);
        slots.push_back(call.kinds[i]);
    }
    g_executor->trace.push_back(slots);
}

// Any nonzero operand turns the direct operations on and 0 turns them off.
void swap_direct(OperationCall& call)
{
    g_executor->direct = call.values[0] != 0;
    // The flag is written first, so an executor asked again after this note answers by the new
    // value.
    core::note_seam_change();
}

// Starts a separate run from inside a handler, as opposed to kOpCallScript, which the interpreter
// handles itself. The script id is not checked here, so a case must name a script that exists.
void run_script(OperationCall& call)
{
    // The run takes a pointer and a count, so the one parameter needs a variable that lives until
    // the run returns.
    const int64_t parameter = call.values[1];
    // The nested run's result is dropped: a script that fails there does not make the calling
    // statement's condition false.
    static_cast<void>(
        run_statement_block(get_script(call.ints[0]).block, call.trigger_code, 0, 1, &parameter, nullptr));
}

// Ties an opcode to the two ways of running it. Rows that give only opcode and handler keep the
// defaults, a null value function and ValueForm::kNone, so for them only the handler is on offer.
struct Operation {
    uint32_t opcode;
    OperationHandler handler;
    ValueFunction value = nullptr;
    // Says how the value function is applied. As the rows pair them with handlers, kUpdate is op0
    // = F(op0, op1), kTest takes the condition from F(op0, op1), and kStore is op0 = F(op1, op2).
    ValueForm form = ValueForm::kNone;
};

// In each row the handler and the value function must give the same result for the same operands,
// since a statement may go through either. The reports for zero divisors exist only in the
// handlers. Loops, try blocks and script calls have no row, because the interpreter runs those
// itself.
const Operation kOperations[] = {
    {kOpAdd, update<wrapping_add>, wrapping_add, ValueForm::kUpdate},
    {kOpSubtract, update<wrapping_sub>, wrapping_sub, ValueForm::kUpdate},
    {kOpAssign, update<second_value>, second_value, ValueForm::kUpdate},
    {kOpMultiply, update<multiply>, multiply, ValueForm::kUpdate},
    {kOpGreaterOrEqual, test<is_greater_or_equal>, is_greater_or_equal, ValueForm::kTest},
    {kOpEqual, test<is_equal>, is_equal, ValueForm::kTest},
    {kOpGreater, test<is_greater>, is_greater, ValueForm::kTest},
    {kTestLess, test<is_less>, is_less, ValueForm::kTest},
    {kOpStoreRemainder, store_remainder, remainder_of, ValueForm::kStore},
    {kOpDivide, update_by_divisor<quotient_of>, quotient_of, ValueForm::kUpdate},
    {kOpRemainder, update_by_divisor<remainder_of>, remainder_of, ValueForm::kUpdate},
    {kOpStoreSum, store_sum, wrapping_add, ValueForm::kStore},
    {kOpStoreQuotient, store_quotient, quotient_of, ValueForm::kStore},
    {kOpSetPositionIdentity, set_position_identity},
    {kOpSetPositionX, set_position_x},
    {kOpMoveX, move_x},
    {kOpStorePositionX, store_position_x},
    {kOpStoreTextLength, store_text_length},
    {kOpTextEquals, texts_equal},
    {kTestSucceed, succeed},
    {kTestFail, fail},
    {kTestTrace, trace_value},
    {kTestError, report_error},
    {kTestTraceLocals, trace_locals},
    {kTestSwapDirect, swap_direct},
    {kTestRunScript, run_script},
    {kTestTraceCall, trace_call},
};

// A linear search that answers the first match, so a second row for the same opcode would have no
// effect. The pointer leads into a constant table and stays valid. The two callers treat null
// differently: run_operation reports an error, find_direct_operation offers nothing.
const Operation* find_operation(uint32_t opcode)
{
    for (const Operation& operation : kOperations) {
        if (operation.opcode == opcode)
            return &operation;
    }
    return nullptr;
}

// Prepares a call exactly as handlers may expect it, with used slots filled, unused slots 0, and
// statement, locals and trigger code set. Handlers that the lane calls directly must see the same,
// which HandlersSeeTheSameCallAlike compares slot by slot.
OperationResult LaneExecutor::run_operation(const Statement& statement, int64_t* locals, int32_t trigger_code, bool)
{
    OperationCall call;
    for (int32_t i = 0; i < statement.operand_count; ++i) {
        // The tag is an output of evaluate_operand. A fresh 0 for each operand keeps the kind of
        // the operand before it from carrying over.
        int32_t tag = 0;
        call.values[i] = evaluate_operand(statement, locals, i, tag);
        // Handlers that want an id or a format argument read this 32-bit form; the full value
        // stays beside it, so a number beyond 32 bits is still complete in values.
        call.ints[i] = static_cast<int32_t>(call.values[i]);
        call.kinds[i] = tag;
    }
    // trace_call reads slots past the statement's operands, so they need a fixed value. A
    // statement with two operands gets slots 2 up to kMaxOperands - 1 cleared here.
    for (int32_t i = statement.operand_count; i < kMaxOperands; ++i) {
        call.values[i] = 0;
        call.ints[i] = 0;
        call.kinds[i] = 0;
    }
    call.statement = &statement;
    call.locals = locals;
    call.trigger_code = trigger_code;
    const Operation* operation = find_operation(statement.opcode());
    if (operation == nullptr) {
        report_script_error("Unrecognized opcode %d", static_cast<int32_t>(statement.opcode()));
        // An unknown opcode is reported but counts as true, so the run goes on: in the case with
        // opcode 3999 the addition to register 5 after it still has its turn.
        return OperationResult::kTrue;
    }
    operation->handler(call);
    // A handler returns nothing itself. It speaks through call.condition, and one that leaves it
    // alone gets the value a new call starts with.
    return call.condition ? OperationResult::kTrue : OperationResult::kFalse;
}

// The single place where the two passes of expect_lane_matches_general differ: with direct false
// the lane gets nothing to call and has to go through run_operation.
DirectOperation LaneExecutor::find_direct_operation(uint32_t opcode)
{
    const Operation* operation = find_operation(opcode);
    // An unknown opcode gives the same empty answer without a report. The report belongs to
    // run_operation, which makes it when the statement really runs.
    if (!direct || operation == nullptr)
        return {};
    return {operation->handler, operation->value, operation->form};
}

// Skips the blocks of one name and hands every other block the parameters
// it was given, as the Lua hook may.
class SkippingHost final : public ScriptHost {
public:
    // A false answer skips the block. The parameter count and array are left unnamed because this
    // host does not change them, so a block that is not skipped sees what its caller passed.
    bool before_block(const StatementBlock& block, int32_t&, int64_t*) override
    {
        return std::string(block.name.c_str()).find(skipped) == std::string::npos;
    }
    // Matched anywhere in a block's name, so it must be set before the first run: an empty text is
    // found in every name and would skip every block. For the same reason "case_1" would also
    // match a script named "case_10".
    std::string skipped;
};

// Holds copies, not references into the script context, because the next run resets the machine
// before its own outcome can be compared with this one.
struct Outcome {
    bool result = false;
    std::vector<int64_t> registers;
    // The whole vector is copied, so a comparison also covers its length: both paths must have
    // grown the globals by the same amount.
    std::vector<int64_t> globals;
    std::vector<std::string> texts;
    // Only the x of the origin, as that is the coordinate the position handlers write to and read
    // from.
    std::vector<float> positions;
    std::vector<std::vector<int64_t>> trace;
    std::vector<std::string> log;
};

// Uses EXPECT throughout, so one failing case shows each part that differs and not just the first.
// Positions are compared exactly: both paths should do the same float operations in the same
// order, so no tolerance is needed.
void expect_same(const Outcome& general, const Outcome& lane, const std::string& what)
{
    EXPECT_EQ(general.result, lane.result) << what;
    EXPECT_EQ(general.registers, lane.registers) << what;
    EXPECT_EQ(general.globals, lane.globals) << what;
    EXPECT_EQ(general.texts, lane.texts) << what;
    EXPECT_EQ(general.positions, lane.positions) << what;
    EXPECT_EQ(general.trace, lane.trace) << what;
    EXPECT_EQ(general.log, lane.log) << what;
}

// Runs one set of scripts several ways and compares the outcomes. load_scripts puts a case into
// the script table, run takes one outcome from a clean machine, and expect_lane_matches_general
// combines them; most tests are tables of cases handed to the last.
class FastLaneTest : public ScriptTest {
protected:
    // The base set-up goes first, so that the lane executor installed here is the one in place
    // when the test starts.
    void SetUp() override
    {
        ScriptTest::SetUp();
        g_executor = &m_lane_executor;
        set_operation_executor(&m_lane_executor);
    }
    // The lane switch and the script table outlive the fixture, so both are put back here even
    // when an ASSERT left the test early. g_executor is cleared before the fixture, and with it
    // the executor it points to, is destroyed.
    void TearDown() override
    {
        set_interpreter_fast_lane(true);
        load_scripts({});
        g_executor = nullptr;
        ScriptTest::TearDown();
    }

    // Hides the base fixture's version that takes text. The statements are written out as a
    // scripts file and read back by the real reader, so every call leaves newly read blocks with
    // no compiled form from an earlier run.
    void load_scripts(const Scripts& scripts)
    {
        core::TextFileReader reader;
        open_text(reader, test_support::loop_shape_scripts_text(test_support::LoopShape{"case", scripts, {}}));
        read_scripts(reader);
    }

    // Script 0 run at the top level with the parameters, from registers 0..3
    // = 1, 2, 3, 4, global variable 0 the shapes' threshold and their texts.
    Outcome run(bool lane, const std::vector<int64_t>& params = {})
    {
        // The reset has to come first, since the registers, global and texts set below would be
        // lost in it. Every run starting from the same state is what makes two outcomes
        // comparable.
        test_support::reset_script_machine();
        // Small distinct values, so that a statement reading the wrong register gives a different
        // result. Cases rely on them: register 0 is 1 and register 3 is 4.
        for (int32_t i = 0; i < 4; ++i)
            script_context().registers[i] = i + 1;
        static_cast<void>(set_global_variable(0, test_support::kShapeThreshold));
        script_context().string_registers[1] = test_support::kShapeText1;
        script_context().string_registers[2] = test_support::kShapeText2;
        // Trace and log are emptied just before the run, so the outcome holds this run's entries
        // and nothing of an earlier one or of reading the scripts.
        m_lane_executor.trace.clear();
        clear_log();
        set_interpreter_fast_lane(lane);
        Outcome outcome;
        outcome.result = run_statement_block(get_script(0).block, 0, 0, static_cast<int32_t>(params.size()),
                                             params.data(), nullptr);
        // Switched back on at once, so the general path is in force for this run alone and code
        // that runs blocks later does not inherit it.
        set_interpreter_fast_lane(true);
        const ScriptContext& context = script_context();
        outcome.registers.assign(context.registers, context.registers + kRegisterCount);
        outcome.globals = context.global_variables;
        // Covers the registers the cases work with, string registers 1 and 2 among them. A case
        // that writes to a string or position register from 4 on would need a higher bound here to
        // have it compared.
        for (int32_t i = 0; i < 4; ++i) {
            outcome.texts.emplace_back(context.string_registers[i].c_str());
            outcome.positions.push_back(context.position_registers[i].origin.x);
        }
        outcome.trace = m_lane_executor.trace;
        // Warnings of unmatched structures are logged once in the process,
        // by whichever run compiles the block first.
        for (const std::string& line : log_lines()) {
            // With start position 0, rfind can match only at the beginning of the line, so this is
            // a test for a prefix. Such a line would turn up in one outcome and not in the next,
            // and the logs would differ though the runs agree.
            if (line.rfind("WARNING: Unmatched", 0) != 0)
                outcome.log.push_back(line);
        }
        return outcome;
    }

    // Runs the scripts both ways with and without direct operations; answers
    // the general path's outcome with direct operations.
    Outcome expect_lane_matches_general(const Scripts& scripts, const std::string& what,
                                        const std::vector<int64_t>& params = {})
    {
        // Needed because the pass with direct operations comes first and its general outcome has
        // to survive the second pass.
        Outcome first;
        for (const bool direct : {true, false}) {
            const std::string how = what + (direct ? " (direct operations)" : " (through the executor)");
            // Set before the scripts are loaded, so blocks compiled in this pass are compiled from
            // what the executor offers now.
            m_lane_executor.direct = direct;
            load_scripts(scripts);
            const Outcome general = run(false, params);
            // The scripts are read again so that the lane starts on blocks that the general run
            // has not touched.
            load_scripts(scripts);
            expect_same(general, run(true, params), how);
            // No reload before this run, on purpose: it uses the form compiled by the run above,
            // where anything remembered wrongly from the first time would show.
            expect_same(general, run(true, params), how + ", compiled once");
            if (direct)
                first = general;
        }
        // Leaves the executor as a new fixture has it, since a test may call this once per case
        // and then go on to run blocks itself.
        m_lane_executor.direct = true;
        return first;
    }

    // A member, so its address stays the same from SetUp to TearDown while the interpreter and
    // g_executor hold it.
    LaneExecutor m_lane_executor;
};

TEST_F(FastLaneTest, TheLoopShapesRunAlike)
{
    // The shapes are taken by non-const reference because a statement is appended to each script
    // before it runs.
    for (test_support::LoopShape& shape : test_support::script_loop_shapes(40)) {
        for (std::vector<test_support::TestStatement>& script : shape.scripts)
            script.push_back({kTestTraceLocals});
        // Equal outcomes alone would also come from two runs that fail in the same way, so the
        // checks below ask in addition that the shape succeeds and logs nothing.
        const Outcome outcome = expect_lane_matches_general(shape.scripts, shape.name);
        EXPECT_TRUE(outcome.result) << shape.name;
        EXPECT_TRUE(outcome.log.empty()) << shape.name;
    }
}

// What module scripts are made of runs in the lane from start to end: every
// statement of every shape has its lane once the shape has run.
TEST_F(FastLaneTest, EveryStatementOfTheLoopShapesHasItsLane)
{
    for (const test_support::LoopShape& shape : test_support::script_loop_shapes(3)) {
        load_scripts(shape.scripts);
        // One run in the lane is needed first, because the lanes looked at below are there only
        // after the shape has run. The result does not matter here.
        static_cast<void>(run(true));
        // Goes through the called scripts too, not just script 0. The compiled statements are
        // indexed by the block's own line, one for one, so the failure message can name the exact
        // statement.
        for (int32_t id = 0; id < script_count(); ++id) {
            const CompiledBlock& compiled = get_script(id).block.compiled;
            for (int32_t line = 0; line < get_script(id).block.count(); ++line)
                EXPECT_NE(compiled.statements[static_cast<size_t>(line)].lane, kLaneNone)
                    << shape.name << ", script " << id << ", line " << line;
        }
    }
}

TEST_F(FastLaneTest, TryBlocksAndErrorsRunAlike)
{
    struct Case {
        const char* what;
        Scripts scripts;
    };
    // In the case with an error inside a try, three turns log three errors but only local 0 = 1
    // passes the test, so register 5 gains 1. In the branches case the remainders 0, 1, 2, 0, 1, 2
    // pick the branches that trace 1, 2 and 3 in turn. A false test outside every try ends the
    // run, so there register 6 stays untouched.
    const Case cases[] = {
        {"an error inside a try in a loop",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 3}},
           {kOpTryBegin},
           {kTestError, {test_support::local(0)}},
           {kOpEqual, {test_support::local(0), 1}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kTestTraceLocals},
           {kOpTryEnd}}}},
        {"a modulo by zero reports and the loop goes on",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 3}},
           {kOpStoreRemainder, {test_support::local(1), test_support::local(0), 0}},
           {kOpAdd, {test_support::reg(5), test_support::local(0)}},
           {kOpTryEnd}}}},
        {"a false condition outside every try ends the run",
         {{{kOpAdd, {test_support::reg(5), 1}},
           {kOpGreater, {test_support::reg(5), 100}},
           {kOpAdd, {test_support::reg(6), 1}}}}},
        {"branches that fail, run and are skipped",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 6}},
           {kOpStoreRemainder, {test_support::local(1), test_support::local(0), 3}},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(1), 0}},
           {kTestTrace, {1}},
           {kOpElseTry},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(1), 1}},
           {kTestTrace, {2}},
           {kOpElseTry},
           {kTestTrace, {3}},
           {kOpTryEnd},
           {kOpElseTry},
           {kTestTrace, {4}},
           {kOpTryEnd},
           {kOpTryEnd}}}},
        {"an inner try whose branch failed ends, and the outer branch has run",
         {{{kOpTryBegin},
           {kOpTryBegin},
           {kTestFail},
           {kOpTryEnd},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(6), 1}}}}},
        {"an unmatched try_end and else_try", {{{kOpTryEnd}, {kOpElseTry}, {kOpAdd, {test_support::reg(5), 1}}}}},
        {"a try_begin without try_end", {{{kOpTryBegin}, {kTestFail}, {kOpAdd, {test_support::reg(5), 1}}}}},
        {"bad register and local indices",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 2}},
           {kOpAdd, {test_support::reg(5), test_support::reg(kRegisterCount)}},
           {kOpStoreSum, {test_support::local(2), test_support::local(kLocalVariableCount), 1}},
           {kOpAssign, {test_support::reg(kRegisterCount + 1), 4}},
           {kOpTryEnd}}}},
        {"a statement with more operands than it holds",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 2}},
           {kOpAdd, std::vector<int64_t>(kMaxOperands + 1, test_support::reg(5))},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(7), 1}}}}},
        {"opcodes 24 to 29 and an unknown opcode",
         {{{24}, {29, {5}}, {3999, {1}}, {kOpAdd, {test_support::reg(5), 1}}}}},
    };
    // The returned outcome is not used: these cases state no expected values of their own, and the
    // general path is the measure.
    for (const Case& c : cases)
        expect_lane_matches_general(c.scripts, c.what);
}

// The everyday arithmetic stores run in the lane; a zero divisor, a global
// op0, a flag or a bad index sends them to their handler, as before.
TEST_F(FastLaneTest, ArithmeticStoresRunAlike)
{
    struct Case {
        const char* what;
        Scripts scripts;
    };
    // In the first loop local 0 passes through 0 once: register 5 then keeps 0 from 7 % -1 of the
    // turn before, while register 6 becomes -5. In the last case parameters 0 to 4 give divisors
    // 0, 1, 0, 1, 0, so register 5 sums -5, 10, -5, 10, -5 to 5. The smallest int64_t is there
    // because its quotient by -1 does not fit.
    const Case cases[] = {
        {"sums, remainders and quotients in a loop, by zero among them",
         {{{kOpLoopCountUp, {test_support::local(0), -3, 4}},
           {kOpStoreSum, {test_support::local(1), test_support::local(0), test_support::reg(2)}},
           {kOpStoreRemainder, {test_support::reg(5), 7, test_support::local(0)}},
           {kOpStoreQuotient, {test_support::reg(6), test_support::local(1), test_support::local(0)}},
           {kTestTraceLocals},
           {kTestTrace, {test_support::reg(5)}},
           {kTestTrace, {test_support::reg(6)}},
           {kOpTryEnd}}}},
        {"divisors of -1 and negative dividends",
         {{{kOpAssign, {test_support::local(0), -9}},
           {kOpStoreQuotient, {test_support::reg(5), test_support::local(0), -1}},
           {kOpStoreRemainder, {test_support::reg(6), test_support::local(0), -1}},
           {kOpStoreRemainder, {test_support::reg(7), -7, 3}},
           {kOpStoreQuotient, {test_support::reg(8), -7, 2}}}}},
        {"literal divisors of the smallest value, updates among them",
         {{{kOpAssign, {test_support::local(0), std::numeric_limits<int64_t>::min()}},
           {kOpStoreQuotient, {test_support::reg(5), test_support::local(0), 3}},
           {kOpStoreRemainder, {test_support::reg(6), test_support::local(0), -3}},
           {kOpStoreQuotient, {test_support::reg(7), test_support::local(0), -1}},
           {kOpStoreRemainder, {test_support::reg(8), test_support::local(0), -1}},
           {kOpStoreRemainder, {test_support::reg(9), test_support::local(0), 0}},
           {kOpAssign, {test_support::local(1), -17}},
           {kOpDivide, {test_support::local(1), 4}},
           {kOpAssign, {test_support::local(2), -17}},
           {kOpRemainder, {test_support::local(2), 4}},
           {kOpAssign, {test_support::local(3), test_support::local(0)}},
           {kOpDivide, {test_support::local(3), -1}},
           {kOpAssign, {test_support::local(4), 5}},
           {kOpRemainder, {test_support::local(4), 0}},
           {kTestTrace, {7}},
           {kTestTraceLocals}}}},
        {"a zero divisor inside a try and the branch after it",
         {{{kOpTryBegin},
           {kOpStoreQuotient, {test_support::reg(5), 9, test_support::local(3)}},
           {kOpEqual, {test_support::reg(5), -5}},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(7), 1}},
           {kOpTryEnd}}}},
        {"stores to a global variable, a bad register, negated and with a global operand",
         {{{kOpStoreSum, {test_support::gvar(1), 2, 3}},
           {kOpStoreRemainder, {test_support::reg(kRegisterCount), 9, 4}},
           {kOpStoreSum, {test_support::reg(5), test_support::gvar(0), 1}},
           {kOpTryBegin},
           {kOpStoreSum | test_support::kNeg, {test_support::reg(6), 1, 1}},
           {kOpAdd, {test_support::reg(7), 1}},
           {kOpTryEnd},
           {kOpStoreQuotient, {test_support::reg(8), 8, test_support::gvar(5)}}}}},
        {"a store called with parameters in a loop",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 5}}, {kOpCallScript, {1, test_support::local(0)}}, {kOpTryEnd}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpStoreRemainder, {test_support::local(1), test_support::local(0), 2}},
           {kOpStoreQuotient, {test_support::local(2), 10, test_support::local(1)}},
           {kOpStoreSum, {test_support::reg(5), test_support::reg(5), test_support::local(2)}}}}},
    };
    for (const Case& c : cases)
        expect_lane_matches_general(c.scripts, c.what);
}

// With a profile being written, calls and stores run as they do without.
TEST_F(FastLaneTest, ScriptsRunAlikeWhileProfiling)
{
    // The profile is written into the working folder: make it the temporary
    // home, which is removed (and the working folder restored) afterwards.
    test_support::TempHome home;
    // Must come before start_profiling, which writes into the folder that is current.
    std::filesystem::current_path(home.path());
    core::start_profiling("Lane");
    // Without a profile in progress the comparison below would pass without having tested anything
    // new, so the test stops here.
    ASSERT_TRUE(core::is_profiling());
    // Local 0 runs from 0 to 3, so the first turn divides by zero and logs while profiling. Later
    // turns store 12, 6 and 4, and register 5 sums the remainders 0, 1, 2, 0 to 3.
    const Scripts scripts = {{{kOpLoopCountUp, {test_support::local(0), 0, 4}},
                              {kOpCallScript, {1, test_support::local(0)}},
                              {kOpStoreQuotient, {test_support::reg(6), 12, test_support::local(0)}},
                              {kOpTryEnd}},
                             {{kOpStoreFirstParameter, {test_support::local(0)}},
                              {kOpStoreRemainder, {test_support::local(1), test_support::local(0), 3}},
                              {kOpAdd, {test_support::reg(5), test_support::local(1)}}}};
    expect_lane_matches_general(scripts, "profiling");
    // Profiling ends before home goes out of scope, so the profile is no longer being written when
    // the folder is removed.
    core::stop_profiling();
}

TEST_F(FastLaneTest, LoopsBreakAndContinueAlike)
{
    struct Case {
        const char* what;
        Scripts scripts;
    };
    // In the nested loops the inner one adds to register 5 for 0 and 1 and breaks at 2, in four
    // outer turns, which makes 8; register 6 gets 0 + 1 + 2 = 3 before the outer break. In the
    // wrapping case the bound is one above the largest 32-bit value, so the loop value cannot
    // reach it and the break on the fourth turn is what ends the loop.
    const Case cases[] = {
        {"break out of nested loops",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 4}},
           {kOpLoopCountUp, {test_support::local(1), 0, 4}},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(1), 2}},
           {kOpBreak},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(0), 3}},
           {kOpBreak},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(6), test_support::local(0)}},
           {kOpTryEnd},
           {kOpBreak},
           {kOpContinue},
           {kOpAdd, {test_support::reg(7), 1}}}}},
        {"continue from nested try blocks",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 5}},
           {kOpTryBegin},
           {kOpTryBegin},
           {kOpGreaterOrEqual, {test_support::local(0), 2}},
           {kOpContinue},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(5), test_support::local(0)}},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpTryEnd}}}},
        {"counting down with break and continue",
         {{{kOpLoopCountDown, {test_support::local(0), 0, 8}},
           {kOpStoreRemainder, {test_support::local(1), test_support::local(0), 3}},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(1), 0}},
           {kOpContinue},
           {kOpTryEnd},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(0), 1}},
           {kOpBreak},
           {kOpTryEnd},
           {kTestTrace, {test_support::local(0)}},
           {kOpTryEnd}}}},
        {"a bound that is op0 itself, one that changes, empty loops",
         {{{kOpLoopCountUp, {test_support::local(0), 0, test_support::local(0)}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kOpAssign, {test_support::local(1), 5}},
           {kOpLoopCountUp, {test_support::local(2), 0, test_support::local(1)}},
           {kOpSubtract, {test_support::local(1), 1}},
           {kTestTrace, {test_support::local(2)}},
           {kOpTryEnd},
           {kOpLoopCountUp, {test_support::local(3), 6, 3}},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpTryEnd},
           {kOpLoopCountDown, {test_support::local(3), 3, 6}},
           {kTestTrace, {test_support::local(3)}},
           {kOpTryEnd},
           {kTestTraceLocals}}}},
        {"a loop value that wraps past the largest 32-bit value",
         {{{kOpLoopCountUp, {test_support::local(0), 2147483646, int64_t{2147483648}}},
           {kTestTrace, {test_support::local(0)}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryBegin},
           {kOpGreaterOrEqual, {test_support::reg(5), 4}},
           {kOpBreak},
           {kOpTryEnd},
           {kOpTryEnd}}}},
        {"loops whose value and bound are registers and globals",
         {{{kOpLoopCountUp, {test_support::reg(8), 0, test_support::reg(3)}},
           {kOpAdd, {test_support::gvar(2), test_support::reg(8)}},
           {kOpTryEnd},
           {kOpLoopCountUp, {test_support::gvar(3), 0, 3}},
           {kOpAdd, {test_support::reg(5), test_support::gvar(3)}},
           {kOpTryEnd},
           {kOpLoopCountDown, {test_support::local(0), test_support::gvar(0), 7}},
           {kOpAdd, {test_support::reg(6), test_support::local(0)}},
           {kOpTryEnd}}}},
        {"the campaign's parties between counting loops",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 2}},
           {kOpLoopParties, {test_support::local(1)}},
           {kOpTryBegin},
           {kOpEqual, {test_support::local(1), 3}},
           {kOpContinue},
           {kOpTryEnd},
           {kTestTrace, {test_support::local(1)}},
           {kOpTryEnd},
           {kOpTryEnd}}}},
        {"a try block the lane opens where a longer script's loop was, closed by a malformed try_end",
         {{{kOpCallScript, {1}}, {kOpCallScript, {2}}},
          {{kOpAdd, {test_support::reg(9), 1}},
           {kOpAdd, {test_support::reg(9), 1}},
           {kOpAdd, {test_support::reg(9), 1}},
           {kOpAdd, {test_support::reg(9), 1}},
           {kOpAdd, {test_support::reg(9), 1}},
           {kOpAdd, {test_support::reg(9), 1}},
           {kOpLoopCountUp, {test_support::local(0), 0, 2}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd}},
          {{kOpTryBegin},
           {kOpAdd, {test_support::reg(7), 1}},
           {kOpTryEnd, std::vector<int64_t>(kMaxOperands + 1, 0)},
           {kOpAdd, {test_support::reg(8), 1}}}}},
    };
    // The party loop depends on what the host walks, so the walk is fixed here for all cases. It
    // contains 3 because the parties case continues on 3: that value must not reach the trace,
    // while 1 and 4 do.
    m_host.walk_end = 6;
    m_host.walk = {1, 3, 4};
    for (const Case& c : cases)
        expect_lane_matches_general(c.scripts, c.what);
}

TEST_F(FastLaneTest, ScriptCallsRunAlike)
{
    struct Case {
        const char* what;
        Scripts scripts;
        // The default lets a row leave the parameters out, which runs script 0 with none. Only the
        // case about missing and numbered parameters gives some.
        std::vector<int64_t> params = {};
    };
    // A script whose result depends on its parameter: 0, 1 and 2 fail the test and end it, 3 and 4
    // pass and add to register 5. Called with 0 to 4 it therefore raises register 5 by 2.
    const std::vector<test_support::TestStatement> fails_below_three = {{kOpStoreFirstParameter,
                                                                         {test_support::local(0)}},
                                                                        {kOpGreater, {test_support::local(0), 2}},
                                                                        {kOpAdd, {test_support::reg(5), 1}}};
    // In the self-calling case parameter 4 and then 2 make register 5 gain 4+3+2+1+0 and 2+1+0,
    // together 13; register 6 is added to after the inner call returns, so it shows whether a
    // level's locals survived. In the call from a call register 0 becomes 11, 12 and 13, and
    // register 5 their sum, 36. Parameter number 0x100000002 has 2 in its low 32 bits, so a path
    // that cut it would find a parameter.
    const Case cases[] = {
        {"a call that fails inside and outside a try",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 5}},
           {kOpTryBegin},
           {kOpCallScript, {1, test_support::local(0)}},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(7), 1}},
           {kOpTryEnd},
           {kOpTryEnd},
           {kOpCallScript, {1, 0}},
           {kOpAdd, {test_support::reg(8), 1}}},
          fails_below_three}},
        {"an invalid call keeps the branch flag, a valid one that fails clears it",
         {{{kOpTryBegin},
           {kOpCallScript, {-1}},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kOpTryBegin},
           {kOpCallScript, {99}},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpTryEnd},
           {kOpTryBegin},
           {kOpCallScript},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(7), 1}},
           {kOpTryEnd},
           {kOpTryBegin},
           {kOpCallScript, {1, 0}},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(8), 1}},
           {kOpTryEnd},
           {kOpCallScript, {-1}},
           {kOpAdd, {test_support::reg(9), 1}}},
          fails_below_three}},
        {"a called script that an invalid call ends",
         {{{kOpTryBegin},
           {kOpCallScript, {1}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpElseTry},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpTryEnd}},
          {{kOpCallScript, {-1}}}}},
        {"the caller's branch goes on after a call whose own branch failed last",
         {{{kOpTryBegin}, {kOpCallScript, {1}}, {kOpElseTry}, {kOpAdd, {test_support::reg(5), 1}}, {kOpTryEnd}},
          {{kOpTryBegin}, {kTestFail}}}},
        {"local variables across calls",
         {{{kOpAssign, {test_support::local(0), 7}},
           {kOpAssign, {test_support::local(3), 9}},
           {kOpLoopCountUp, {test_support::local(1), 0, 3}},
           {kOpCallScript, {1, test_support::local(1), test_support::local(0)}},
           {kTestTraceLocals},
           {kOpTryEnd}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpStoreSecondParameter, {test_support::local(1)}},
           {kOpAdd, {test_support::local(2), test_support::local(0)}},
           {kOpAdd, {test_support::local(3), 1}},
           {kOpAssign, {test_support::reg(5), test_support::local(2)}},
           {kTestTraceLocals}}}},
        {"a script that calls itself keeps its locals at every level",
         {{{kOpCallScript, {1, 4}}, {kOpCallScript, {1, 2}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpAssign, {test_support::local(1), test_support::local(0)}},
           {kOpAdd, {test_support::reg(5), test_support::local(1)}},
           {kOpTryBegin},
           {kOpGreater, {test_support::local(0), 0}},
           {kOpAssign, {test_support::local(2), test_support::local(0)}},
           {kOpSubtract, {test_support::local(2), 1}},
           {kOpCallScript, {1, test_support::local(2)}},
           {kOpAdd, {test_support::reg(6), test_support::local(1)}},
           {kOpTryEnd},
           {kOpLoopCountUp, {test_support::local(3), 0, test_support::local(1)}},
           {kOpAdd, {test_support::reg(7), test_support::local(3)}},
           {kOpTryEnd},
           {kTestTraceLocals}}}},
        {"recursion stops at the call stack's bound",
         {{{kOpCallScript, {1, 0}}, {kOpAdd, {test_support::reg(5), 1}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpAdd, {test_support::local(0), 1}},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpCallScript, {1, test_support::local(0)}},
           {kOpAdd, {test_support::reg(7), 1}}}}},
        {"recursion that stops at the bound inside a try",
         {{{kOpCallScript, {1, 0}}, {kOpAdd, {test_support::reg(5), 1}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpAdd, {test_support::local(0), 1}},
           {kOpTryBegin},
           {kOpCallScript, {1, test_support::local(0)}},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(6), test_support::local(0)}}}}},
        {"parameters: missing, numbered, replaced",
         {{{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpStoreSecondParameter, {test_support::local(1)}},
           {kOpAssign, {test_support::local(5), 3}},
           {kOpStoreParameter, {test_support::local(2), test_support::local(5)}},
           {kOpStoreParameter, {test_support::local(3), 4}},
           {kOpStoreParameter, {test_support::local(4), 0}},
           {kOpAssign, {test_support::gvar(5), 2}},
           {kOpStoreParameter, {test_support::local(4), test_support::gvar(5)}},
           {kOpStoreParameter, {test_support::local(4), test_support::reg(kRegisterCount)}},
           {kOpStoreFirstParameter, {test_support::gvar(4)}},
           {kOpStoreSecondParameter, {7}},
           {kTestTraceLocals},
           {kOpCallScript, {1}},
           {kOpCallScript, {1, 5}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpStoreSecondParameter, {test_support::local(1)}},
           {kTestTraceLocals}}},
         {11, 12, 13}},
        {"a call from a call, the caller resuming in a loop",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 3}},
           {kOpCallScript, {1, test_support::local(0)}},
           {kOpAdd, {test_support::reg(5), test_support::reg(0)}},
           {kOpTryEnd}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpCallScript, {2, test_support::local(0), 10}},
           {kOpAdd, {test_support::reg(0), 1}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpStoreSecondParameter, {test_support::local(1)}},
           {kOpStoreSum, {test_support::reg(0), test_support::local(0), test_support::local(1)}},
           {kTestTraceLocals}}}},
        {"a called script that needs the general path midway",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 3}}, {kOpCallScript, {1, test_support::local(0)}}, {kOpTryEnd}},
          {{kOpAdd, {test_support::reg(7), 1}},
           {kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpLoopParties, {test_support::local(1)}},
           {kOpAdd, {test_support::reg(5), test_support::local(1)}},
           {kOpTryEnd},
           {kOpStoreParameter, {test_support::local(2), 2}},
           {kOpAdd, {test_support::reg(6), test_support::local(0)}},
           {kTestTraceLocals}}}},
        {"a handler that runs the block at another nesting level",
         {{{kOpCallScript, {1, 3}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryBegin},
           {kOpGreater, {test_support::local(0), 0}},
           {kOpAssign, {test_support::local(1), test_support::local(0)}},
           {kOpSubtract, {test_support::local(1), 1}},
           {kTestRunScript, {1, test_support::local(1)}},
           {kOpAdd, {test_support::reg(6), test_support::local(0)}},
           {kOpTryEnd},
           {kTestTraceLocals}}}},
        {"parameters that read plainly or not, from none to five, stored by their number",
         {{{kOpAssign, {test_support::local(0), 13}},
           {kOpCallScript, {1}},
           {kOpCallScript, {1, 11}},
           {kOpCallScript, {1, 11, test_support::reg(1)}},
           {kOpCallScript, {1, 11, test_support::reg(1), test_support::local(0)}},
           {kOpCallScript, {1, 11, test_support::reg(1), test_support::local(0), 14}},
           {kOpCallScript, {1, 11, test_support::reg(1), test_support::local(0), 14, 15}},
           {kOpCallScript, {1, test_support::gvar(0), test_support::reg(kRegisterCount), 3}}},
          {{kOpStoreParameter, {test_support::local(0), 1}},
           {kOpStoreParameter, {test_support::local(1), 2}},
           {kOpStoreParameter, {test_support::local(2), 3}},
           {kOpStoreParameter, {test_support::local(3), 4}},
           {kOpStoreParameter, {test_support::local(4), 5}},
           {kOpStoreParameter, {test_support::local(5), 0}},
           {kOpStoreParameter, {test_support::local(5), 33}},
           {kOpStoreParameter, {test_support::local(5), -1}},
           {kOpStoreParameter, {test_support::local(5), 0x100000002}},
           {kTestTraceLocals}}}},
        {"called scripts whose last statement reports, by a handler and by a zero divisor",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 2}},
           {kOpCallScript, {1, test_support::local(0)}},
           {kOpCallScript, {2, test_support::local(0)}},
           {kTestError, {test_support::local(0)}},
           {kOpTryEnd}},
          {{kOpStoreFirstParameter, {test_support::local(0)}}, {kTestError, {test_support::local(0)}}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpStoreQuotient, {test_support::reg(5), 7, test_support::local(1)}}}}},
        {"calls of different scripts in turn at the same nesting level, each clearing the locals it names",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 3}},
           {kOpCallScript, {2, test_support::local(0), 5}},
           {kOpCallScript, {1, test_support::local(0)}},
           {kOpCallScript, {1, 7}},
           {kOpTryEnd}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpAdd, {test_support::local(1), 1}},
           {kOpAdd, {test_support::reg(5), test_support::local(0)}},
           {kTestTraceLocals}},
          {{kOpStoreParameter, {test_support::local(1), 2}},
           {kOpAdd, {test_support::reg(6), test_support::local(1)}},
           {kOpStoreParameter, {test_support::local(0), 1}},
           {kOpAdd, {test_support::reg(7), test_support::local(0)}},
           {kOpStoreParameter, {test_support::local(2), 3}},
           {kOpAdd, {test_support::local(2), 1}},
           {kTestTraceLocals}}}},
        {"the executor stops offering direct operations midway, then starts again",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 4}},
           {kOpAdd, {test_support::reg(5), test_support::local(0)}},
           {kTestSwapDirect, {0}},
           {kOpCallScript, {1, test_support::local(0)}},
           {kTestSwapDirect, {1}},
           {kOpTryEnd}},
          {{kOpStoreFirstParameter, {test_support::local(0)}},
           {kOpAdd, {test_support::reg(6), test_support::local(0)}},
           {kTestSwapDirect, {1}}}}},
    };
    // Gives the party loop in the case that needs the general path midway something to walk, so
    // the called script really runs a loop body there before it goes on.
    m_host.walk_end = 6;
    m_host.walk = {2, 5};
    for (const Case& c : cases)
        expect_lane_matches_general(c.scripts, c.what, c.params);
}

TEST_F(FastLaneTest, OrChainsAndNegatedConditionsRunAlike)
{
    struct Case {
        const char* what;
        Scripts scripts;
    };
    // Its last statement carries the or flag, so the script ends with the chain still open. The
    // test holds, as register 0 is 1, and the case shows whether anything of the chain reaches the
    // caller's next statements.
    const std::vector<test_support::TestStatement> ends_in_chain = {{kOpAdd, {test_support::reg(9), 1}},
                                                                    {kOpEqual | test_support::kOr,
                                                                     {test_support::reg(0), 1}}};
    // Register 0 is 1 throughout most chains. In the first case the members comparing it with 2
    // and 3 would fail alone, so register 5 rises only if the first member settles the chain.
    // Among the negated tests, not 2, not >= 4, not > 3 and not < 1 leave 1 and 3 out of 0 to 4 to
    // be traced.
    const Case cases[] = {
        {"a chain whose first member holds",
         {{{kOpEqual | test_support::kOr, {test_support::reg(0), 1}},
           {kOpEqual | test_support::kOr, {test_support::reg(0), 2}},
           {kOpEqual, {test_support::reg(0), 3}},
           {kOpAdd, {test_support::reg(5), 1}}}}},
        {"a chain whose members all fail, in a try",
         {{{kOpTryBegin},
           {kOpEqual | test_support::kOr, {test_support::reg(0), 5}},
           {kOpGreater | test_support::kOr, {test_support::reg(0), 5}},
           {kOpGreaterOrEqual, {test_support::reg(0), 5}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(6), 1}}}}},
        {"a chain with a call in it, which runs anyway",
         {{{kOpEqual | test_support::kOr, {test_support::reg(0), 1}},
           {kOpCallScript, {1}},
           {kOpEqual, {test_support::reg(0), 5}},
           {kOpAdd, {test_support::reg(5), 1}}},
          {{kOpAdd, {test_support::reg(6), 1}}}}},
        {"a chain with a try block in it",
         {{{kOpEqual | test_support::kOr, {test_support::reg(0), 1}},
           {kOpTryBegin},
           {kOpEqual, {test_support::reg(0), 5}},
           {kOpAdd, {test_support::reg(5), 1}},
           {kOpTryEnd},
           {kOpAdd, {test_support::reg(6), 1}}}}},
        {"a negated member of a chain",
         {{{kOpEqual | test_support::kOr | test_support::kNeg, {test_support::reg(0), 1}},
           {kOpEqual, {test_support::reg(0), 7}},
           {kOpAdd, {test_support::reg(5), 1}}}}},
        {"a chain left open by a called script",
         {{{kOpCallScript, {1}}, {kOpAdd, {test_support::reg(5), 1}}, {kOpAdd, {test_support::reg(6), 1}}},
          ends_in_chain}},
        {"an update that starts a chain",
         {{{kOpAdd | test_support::kOr, {test_support::reg(5), 1}},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpAdd, {test_support::reg(7), 1}}}}},
        {"chains through handlers, the executor and globals",
         {{{kOpStoreSum | test_support::kOr, {test_support::reg(5), 1, 2}},
           {kTestFail},
           {kOpAdd | test_support::kOr, {test_support::gvar(1), 3}},
           {kTestFail},
           {kTestSucceed | test_support::kOr | test_support::kNeg},
           {kOpEqual, {test_support::gvar(0), test_support::kShapeThreshold}},
           {kOpAdd, {test_support::reg(6), 1}}}}},
        {"negated tests, a negated call and a negated update",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 5}},
           {kOpTryBegin},
           {kOpEqual | test_support::kNeg, {test_support::local(0), 2}},
           {kOpGreaterOrEqual | test_support::kNeg, {test_support::local(0), 4}},
           {kOpGreater | test_support::kNeg, {test_support::local(0), 3}},
           {kTestLess | test_support::kNeg, {test_support::local(0), 1}},
           {kTestTrace, {test_support::local(0)}},
           {kOpTryEnd},
           {kOpTryEnd},
           {kOpCallScript | test_support::kNeg, {1}},
           {kOpTryBegin},
           {kOpAdd | test_support::kNeg, {test_support::reg(5), 1}},
           {kOpAdd, {test_support::reg(6), 1}},
           {kOpTryEnd},
           {kOpMultiply, {test_support::reg(7), test_support::reg(3)}},
           {kTestLess, {test_support::reg(7), 100}},
           {kOpAdd, {test_support::reg(8), 1}}},
          {{kOpAdd, {test_support::reg(9), 1}}}}},
        {"chains in a loop",
         {{{kOpLoopCountUp, {test_support::local(0), 0, 8}},
           {kOpStoreRemainder, {test_support::local(1), test_support::local(0), 4}},
           {kOpTryBegin},
           {kOpEqual | test_support::kOr, {test_support::local(1), 1}},
           {kOpEqual | test_support::kOr, {test_support::local(1), 3}},
           {kTestFail},
           {kTestTrace, {test_support::local(0)}},
           {kOpElseTry},
           {kOpGreater | test_support::kOr, {test_support::local(0), 5}},
           {kOpEqual, {test_support::local(0), 0}},
           {kTestTrace, {-test_support::local(0) - 1}},
           {kOpTryEnd},
           {kOpTryEnd}}}},
    };
    for (const Case& c : cases)
        expect_lane_matches_general(c.scripts, c.what);
}

// A handler is given every operand's value, int and kind in its slot, and
// the slots a longer statement before it filled come back to 0: statements
// of up to four plain operands, of more, and with an operand that reports.
TEST_F(FastLaneTest, HandlersSeeTheSameCallAlike)
{
    // Larger than 32 bits, so that register 9 has a value and an int that differ: big + 3 keeps 3
    // in its low 32 bits. With a small number, a mix-up of the two slots would stay hidden.
    const int64_t big = int64_t{1} << 40;
    // The order matters: the statement with eight operands is followed by one with two and one
    // with none, where a slot not cleared would show its numbers. The loop then brings the long
    // statements before the short ones a second time.
    const Scripts scripts = {{
        {kOpAssign, {test_support::local(1), -7}},
        {kOpAssign, {test_support::reg(9), big + 3}},
        {kOpLoopCountUp, {test_support::local(0), 0, 2}},
        {kTestTraceCall, {test_support::reg(9), test_support::local(1), test_support::module_string(4), -5}},
        {kTestTraceCall, {test_support::local(0)}},
        {kTestTraceCall,
         {1, 2, 3, 4, test_support::reg(9), test_support::local(0), test_support::quick_string(2),
          test_support::reg(1)}},
        {kTestTraceCall, {test_support::local(0), test_support::reg(9)}},
        {kTestTraceCall},
        {kTestTraceCall, {test_support::reg(2), test_support::reg(kRegisterCount), test_support::local(1)}},
        {kTestTraceCall, {test_support::gvar(0), test_support::local(kLocalVariableCount), 9}},
        {kTestTraceCall, {test_support::local(1), test_support::local(0), test_support::reg(9)}},
        {kOpTryEnd},
    }};
    expect_lane_matches_general(scripts, "handlers with four, fewer, more and reporting operands");
}

// A call keeps the block it found until the scripts are read again: a block
// that is no script, run once before and once after the scripts are read
// anew (more of them, so their table moves), calls the new script.
TEST_F(FastLaneTest, ACallFindsItsScriptAgainAfterTheScriptsAreRead)
{
    // Lives outside the script table, so reading the scripts again replaces what it calls but not
    // the block itself, with whatever it kept from its first run.
    StatementBlock caller = test_support::make_block(
        {{kOpCallScript, {1, 5}}, {kOpAdd, {test_support::reg(6), test_support::reg(5)}}});
    // The same caller serves both turns, so the lane's turn begins with a block that has already
    // run and whose script has been read anew several times.
    for (const bool lane : {false, true}) {
        test_support::reset_script_machine();
        set_interpreter_fast_lane(lane);
        load_scripts({{},
                      {{kOpStoreFirstParameter, {test_support::local(0)}},
                       {kOpAssign, {test_support::reg(5), test_support::local(0)}}}});
        EXPECT_TRUE(run_block(caller));
        EXPECT_EQ(script_context().registers[6], 5);
        // Forty empty scripts with only number 1 filled in. The call names script 1 both times, so
        // its id is still valid and only the place and content of the block have changed.
        Scripts more(40);
        more[1] = {{kOpStoreFirstParameter, {test_support::local(0)}},
                   {kOpAssign, {test_support::reg(5), 100}},
                   {kOpAdd, {test_support::reg(5), test_support::local(0)}}};
        load_scripts(more);
        EXPECT_TRUE(run_block(caller));
        // The machine is not reset between the two runs, so register 6 adds up: 5 from the old
        // script, then 100 + 5 from the new one. A call still using the old block would give 10.
        EXPECT_EQ(script_context().registers[6], 5 + 105) << (lane ? "lane" : "general");
        set_interpreter_fast_lane(true);
    }
}

TEST_F(FastLaneTest, GlobalVariablesRunAlike)
{
    // Global 3 becomes 5 + 2 = 7, which passes the test against 4 so that the rest gets to run.
    // Global 40 is read without having been written, global 20 is written beyond 3, and the
    // indices -1 and kMaxGlobalVariables and above lie just outside the range on both sides.
    const Scripts scripts = {{
        {kOpAssign, {test_support::gvar(3), 5}},
        {kOpAdd, {test_support::gvar(3), test_support::reg(1)}},
        {kOpGreater, {test_support::gvar(3), 4}},
        {kOpAssign, {test_support::local(0), test_support::gvar(40)}},
        {kOpAssign, {test_support::gvar(20), test_support::gvar(3)}},
        {kOpTryBegin},
        {kOpAssign, {test_support::gvar(-1), 3}},
        {kOpAssign, {test_support::gvar(kMaxGlobalVariables), 3}},
        {kOpGreaterOrEqual, {test_support::gvar(kMaxGlobalVariables + 1), 0}},
        {kOpEqual, {test_support::reg(5), test_support::gvar(2)}},
        {kOpAssign, {test_support::reg(6), 1}},
        {kOpTryEnd},
        {kTestTraceLocals},
    }};
    expect_lane_matches_general(scripts, "globals read, grown and out of bounds");
}

TEST_F(FastLaneTest, TheLuaHookSkipsAndFeedsCalledScriptsAlike)
{
    const Scripts scripts = {
        {{kOpLoopCountUp, {test_support::local(0), 0, 3}},
         {kOpCallScript, {1, test_support::local(0)}},
         {kOpCallScript, {2, test_support::local(0)}},
         {kOpTryEnd}},
        {{kOpAdd, {test_support::reg(5), 1}}},
        {{kOpStoreFirstParameter, {test_support::local(0)}}, {kOpAdd, {test_support::reg(6), test_support::local(0)}}},
    };
    SkippingHost host;
    host.skipped = "case_1";
    // Declared after host, so it is destroyed first: the seam's guard ends while the host it was
    // given still exists.
    test_support::SeamGuard<ScriptHost> guard(script_host_seam(), &host);
    const Outcome outcome = expect_lane_matches_general(scripts, "a skipped script");
    // Comparing the paths would not notice if both ran the script, so the result is checked
    // against fixed numbers too.
    EXPECT_EQ(outcome.registers[5], 0);
    // Script 2 received 0, 1 and 2. The full sum also shows that skipping script 1 neither ended
    // the caller nor disturbed the parameters of the next call.
    EXPECT_EQ(outcome.registers[6], 0 + 1 + 2);
}

// A block copied after it ran is compiled anew for itself: it runs after
// the block it was copied from is gone.
TEST_F(FastLaneTest, ACopiedBlockRunsOnItsOwnCompiledForm)
{
    // On the heap so that it can be destroyed in the middle of the test, which a local variable
    // could not be.
    auto original = std::make_unique<StatementBlock>(
        test_support::make_block({{kOpLoopCountUp, {test_support::local(0), 0, 4}},
                                  {kOpAdd, {test_support::reg(5), test_support::local(0)}},
                                  {kOpAdd, {test_support::reg(6), 3}},
                                  {kOpTryEnd}}));
    // Runs the original before the copy is taken, so that there is a compiled form the copy could
    // wrongly share.
    EXPECT_TRUE(run_block(*original));
    const StatementBlock copy = *original;
    // From here on, anything in the copy that still pointed into the original would point to freed
    // memory.
    original.reset();
    // run_block is given a block that is not const, so the const copy is copied once more.
    StatementBlock runnable = copy;
    EXPECT_TRUE(run_block(runnable));
    // The registers are not reset in between, so both runs add up: 0 + 1 + 2 + 3 twice makes 12,
    // and register 6 reaches 24 from two runs of four turns adding 3.
    EXPECT_EQ(script_context().registers[5], 2 * (0 + 1 + 2 + 3));
    EXPECT_EQ(script_context().registers[6], 2 * 4 * 3);
}

// A block read again in place (its compiled form replaced at the same
// address) runs its new statements at the nesting level that ran the old.
TEST_F(FastLaneTest, ABlockReadAgainInPlaceRunsItsNewStatements)
{
    StatementBlock block = test_support::make_block({{kOpLoopCountUp, {test_support::local(0), 0, 4}},
                                                     {kOpAdd, {test_support::reg(5), test_support::local(0)}},
                                                     {kOpAdd, {test_support::reg(6), 3}},
                                                     {kOpTryEnd}});
    EXPECT_TRUE(run_block(block));
    // Assigning to the same variable keeps the block's address while its four statements become
    // two. A check by address alone could not tell the new block from the old.
    block = test_support::make_block({{kOpAdd, {test_support::reg(7), 2}}, {kOpAdd, {test_support::reg(8), 5}}});
    EXPECT_TRUE(run_block(block));
    // Registers 5 and 6 must still hold just the first block's sums, 6 and 12. If the old
    // statements ran again they would be doubled, and registers 7 and 8 would stay without their 2
    // and 5.
    EXPECT_EQ(script_context().registers[5], 0 + 1 + 2 + 3);
    EXPECT_EQ(script_context().registers[6], 4 * 3);
    EXPECT_EQ(script_context().registers[7], 2);
    EXPECT_EQ(script_context().registers[8], 5);
}

}  // namespace

}  // namespace zyn::script
