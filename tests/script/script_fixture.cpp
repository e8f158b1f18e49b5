#include "script/script_fixture.h"

#include <algorithm>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_call_stack.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::script {

namespace {

int64_t value_of(const Statement& statement, int64_t* locals, int32_t index)
{
    return evaluate_operand_or_zero(statement, locals, index);
}

}  // namespace

OperationResult FakeExecutor::run_operation(const Statement& statement, int64_t* locals, int32_t trigger_code,
                                            bool)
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
    case kTestRunNested:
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
    if (!replaced_params.empty()) {
        param_count = static_cast<int32_t>(replaced_params.size());
        std::copy(replaced_params.begin(), replaced_params.end(), params);
    }
    return !skip_blocks;
}

bool FakeHost::party_exists(int32_t id) { return std::find(parties.begin(), parties.end(), id) != parties.end(); }

bool FakeHost::is_live_agent(int32_t id) { return std::find(agents.begin(), agents.end(), id) != agents.end(); }

bool FakeHost::is_agent_within(int32_t agent, int32_t, float radius)
{
    return radius >= agent_distance.at(static_cast<size_t>(agent));
}

int32_t FakeHost::begin_agent_search(int32_t, float, LoopWalkState& state)
{
    state.words[0] = 0;
    return grid_result.empty() ? -1 : grid_result[0];
}

int32_t FakeHost::next_agent_search(LoopWalkState& state)
{
    const size_t next = static_cast<size_t>(++state.words[0]);
    return next < grid_result.size() ? grid_result[next] : -1;
}

bool FakeHost::is_live_mission_object(int32_t id)
{
    return std::find(objects.begin(), objects.end(), id) != objects.end();
}

bool FakeHost::is_player_connected(int32_t slot)
{
    return std::find(connected_players.begin(), connected_players.end(), slot) != connected_players.end();
}

bool FakeHost::begin_dictionary_keys(int64_t handle, LoopWalkState& state)
{
    state.words[0] = 0;
    state.words[1] = handle;
    return handle == 7 && !dictionary_keys.empty();
}

bool FakeHost::next_dictionary_key(LoopWalkState& state)
{
    return static_cast<size_t>(++state.words[0]) < dictionary_keys.size();
}

const core::EngineString* FakeHost::dictionary_key(const LoopWalkState& state)
{
    m_key = dictionary_keys.at(static_cast<size_t>(state.words[0])).c_str();
    return &m_key;
}

int32_t FakeHost::next_in(const std::vector<int32_t>& ids, int32_t after, int32_t end)
{
    const auto next = std::upper_bound(ids.begin(), ids.end(), after);
    return next != ids.end() ? *next : end;
}

void ScriptTest::SetUp()
{
    m_log.emplace(m_home.path());
    ASSERT_TRUE(core::open_log());
    config::settings::general.bLocalVariablesZeroInitialization = true;

    test_support::reset_script_machine();
    std::fill(std::begin(core::clock_ticks), std::end(core::clock_ticks), 0);
    core::game_context().network_mode = core::NetworkMode::single_player;
    set_operation_executor(&m_executor);
    set_script_host(&m_host);
    sound::sound_switches() = {.sound = true, .music = true};
}

void ScriptTest::TearDown()
{
    set_operation_executor(nullptr);
    set_script_host(nullptr);
    m_log.reset();
}

void ScriptTest::open_text(core::TextFileReader& reader, const std::string& text)
{
    const std::string path = m_home.write_file("module_" + std::to_string(++m_file_counter) + ".txt", text);
    ASSERT_TRUE(reader.open(path.c_str()));
}

std::string block_text(std::initializer_list<test_support::TestStatement> statements)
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

}  // namespace zyn::script
