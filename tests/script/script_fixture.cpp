/*
 * Runs script blocks in tests without the real engine behind them. SetUp installs a fake executor
 * and a fake host in the interpreter's global hooks, and TearDown takes them out again. Tests
 * write blocks as text or build them directly, run them through run_block, and then read what the
 * executor recorded. The host answers the block hook and supplies loop values from lists the test
 * fills in.
 */
#include "script/script_fixture.h"

#include <algorithm>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_interpreter.h"
#include "script/triggers/simple_trigger.h"

namespace zyn::test_support {

using namespace script;

namespace {

int64_t value_of(const Statement& statement, int64_t* locals, int32_t index)
{
    return evaluate_operand_or_zero(statement, locals, index);
}

}  // namespace

// The run count and trigger code are recorded before the opcode is looked at, so failed and
// declined operations count as well. An unknown opcode marks the test as failed but lets it
// continue.
OperationResult FakeExecutor::run_operation(const Statement& statement, int64_t* locals, int32_t trigger_code, bool)
{
    ++runs;
    trigger_codes.push_back(trigger_code);
    switch (statement.opcode()) {
    case kTestSucceed:
        return OperationResult::kTrue;
    case kTestFail:
        return OperationResult::kFalse;
    case kTestAssign:
        store_operand(statement.operands[0], locals, value_of(statement, locals, 1));
        return OperationResult::kTrue;
    case kTestTrace:
        trace.push_back(value_of(statement, locals, 0));
        return OperationResult::kTrue;
    case kTestEquals:
        return value_of(statement, locals, 0) == value_of(statement, locals, 1) ? OperationResult::kTrue
                                                                                : OperationResult::kFalse;
    case kTestError:
        report_script_error("test error %d", static_cast<int32_t>(value_of(statement, locals, 0)));
        return OperationResult::kTrue;
    case kTestAdd:
        store_operand(statement.operands[0], locals, value_of(statement, locals, 0) + value_of(statement, locals, 1));
        return OperationResult::kTrue;
    case kTestDecline:
        return OperationResult::kHookDeclined;
    case kTestTraceText:
        text_trace.emplace_back(script_context().string_registers[value_of(statement, locals, 0)].c_str());
        return OperationResult::kTrue;
    case kTestSetResult:
        script_context().trigger_result = value_of(statement, locals, 0);
        return OperationResult::kTrue;
    case kTestSetResultText:
        script_context().result_string = script_context().string_registers[value_of(statement, locals, 0)];
        return OperationResult::kTrue;
    case kTestCall:
        if (call)
            call();
        return OperationResult::kTrue;
    case kTestRunNested:
        // Keeps the active call stack from both sides of the nested run, so a test can compare the
        // two. The test must set nested before using this opcode.
        active_before_nested = get_active_call_stack();
        run_statement_block(*nested, trigger_code, 0, 0, nullptr, nullptr);
        active_after_nested = get_active_call_stack();
        return OperationResult::kTrue;
    default:
        ADD_FAILURE() << "unexpected opcode " << statement.opcode();
        return OperationResult::kFalse;
    }
}

bool FakeHost::before_block(const StatementBlock&, int32_t& param_count, int64_t* params)
{
    // Overwrites the caller's parameters in place, so its buffer must have room for all the
    // replacements. This happens even when the block is then skipped.
    if (!replaced_params.empty()) {
        param_count = static_cast<int32_t>(replaced_params.size());
        std::copy(replaced_params.begin(), replaced_params.end(), params);
    }
    return !skip_blocks;
}

LoopStep FakeHost::begin_walk(const Statement& opener, int64_t* locals, LoopWalkState& state)
{
    // A walk starts from cursor -1, so its first value is the lowest one from 0 up.
    walked_openers.push_back(opener.opcode_word);
    return continue_walk(opener, locals, -1, state);
}

LoopStep FakeHost::continue_walk(const Statement&, int64_t*, int32_t cursor, LoopWalkState&)
{
    // Finds the first value above the cursor, which needs walk in ascending order. With walk {2,
    // 5}, cursor 2 gives 5, and cursor 5 gives walk_end with false.
    const auto next = std::upper_bound(walk.begin(), walk.end(), cursor);
    return next != walk.end() ? LoopStep{*next, true} : LoopStep{walk_end, false};
}

void ScriptTest::SetUp()
{
    m_log.emplace(m_home.path());
    ASSERT_TRUE(core::open_log());
    config::settings::general.bLocalVariablesZeroInitialization = true;

    test_support::reset_script_machine();
    std::fill(std::begin(core::clock_ticks), std::end(core::clock_ticks), 0);
    core::game_context().network_mode = core::NetworkMode::single_player;
    // The interpreter now points at members of this fixture, so TearDown must clear both hooks
    // before the fixture is destroyed.
    set_operation_executor(&m_executor);
    set_script_host(&m_host);
    pending_screens() = PendingScreens();
    sound::sound_switches() = {.sound = true, .music = true};
}

void ScriptTest::TearDown()
{
    set_operation_executor(nullptr);
    set_script_host(nullptr);
    pending_screens() = PendingScreens();
    m_log.reset();
}

void ScriptTest::open_text(core::TextFileReader& reader, const std::string& text)
{
    // The counter rises before use, so a test's first file is module_1.txt, the name that expected
    // log lines quote.
    const std::string path = m_home.write_file("module_" + std::to_string(++m_file_counter) + ".txt", text);
    ASSERT_TRUE(reader.open(path.c_str()));
}

void ScriptTest::load_scripts(const std::string& body)
{
    core::TextFileReader reader;
    open_text(reader, "scriptsfile version 1\n" + body);
    read_scripts(reader);
}

std::string block_text(std::initializer_list<test_support::TestStatement> statements)
{
    return block_text(std::vector<test_support::TestStatement>(statements));
}

// The statement count comes first, then one line per statement with its word, operand count and
// operands. A single statement 3003 with operand 5 becomes "1", then "3003 1 5".
std::string block_text(const std::vector<test_support::TestStatement>& statements)
{
    std::string text = std::to_string(statements.size()) + "\n";
    for (const test_support::TestStatement& statement : statements) {
        text += std::to_string(statement.word) + " " + std::to_string(statement.operands.size());
        for (int64_t operand : statement.operands)
            text += " " + std::to_string(operand);
        text += "\n";
    }
    return text;
}

bool run_block(StatementBlock& block, std::initializer_list<int64_t> params, int32_t trigger_code)
{
    const std::vector<int64_t> values(params);
    return run_statement_block(block, trigger_code, 0, static_cast<int32_t>(values.size()), values.data(), nullptr);
}

}  // namespace zyn::test_support
