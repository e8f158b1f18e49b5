#pragma once
// A script machine in a known state for one test: an open log whose lines are
// recorded, fresh registers and variables, clocks at 0, and a fake host and
// operation executor that the test can set up. The executor knows a few
// opcodes of its own (kTest...), enough to drive conditions and record what
// ran; they mean nothing outside these tests.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/statement_block.h"
#include "sound/sound_switches.h"
#include "support/log_capture.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "support/test_statements.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {
class ScriptCallStack;
}

namespace zyn::test_support {

enum TestOpcode : uint32_t {
    kTestSucceed = 3000,        // true
    kTestFail = 3001,           // false
    kTestAssign = 3002,         // op0 = op1
    kTestTrace = 3003,          // records op0's value
    kTestEquals = 3004,         // op0 == op1
    kTestError = 3005,          // reports "test error <op0>", true
    kTestAdd = 3006,            // op0 += op1
    kTestDecline = 3007,        // the Lua hook declines the operation
    kTestTraceText = 3008,      // records the text of string register op0
    kTestRunNested = 3009,      // runs FakeExecutor::nested as a top-level block
    kTestSetResult = 3010,      // the trigger result = op0
    kTestSetResultText = 3011,  // the result string = the text of string register op0
    kTestCall = 3012,           // runs FakeExecutor::call, which may stand for any engine operation
};

class FakeExecutor final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement& statement, int64_t* locals, int32_t trigger_code,
                                          bool bypass_hook) override;

    std::vector<int64_t> trace;
    std::vector<std::string> text_trace;
    std::vector<int32_t> trigger_codes;  // the code each operation ran with
    int32_t runs = 0;
    script::StatementBlock* nested = nullptr;
    std::function<void()> call;
    script::ScriptCallStack* active_before_nested = nullptr;
    script::ScriptCallStack* active_after_nested = nullptr;
};

// The host a test describes: the Lua block hook's answer, and one walk that
// every loop over the game's objects takes (the real walks are the
// program's host's, tests/extension/game_world_*_test.cpp).
class FakeHost final : public script::ScriptHost {
public:
    bool before_block(const script::StatementBlock& block, int32_t& param_count, int64_t* params) override;
    script::LoopStep begin_walk(const script::Statement& opener, int64_t* locals,
                                script::LoopWalkState& state) override;
    script::LoopStep continue_walk(const script::Statement& opener, int64_t* locals, int32_t cursor,
                                   script::LoopWalkState& state) override;

    std::vector<int32_t> walk;             // the values of every walk, ascending
    int32_t walk_end = 0;                  // the value a walk ends with
    std::vector<uint32_t> walked_openers;  // the opener of each walk begun
    bool skip_blocks = false;              // the Lua block hook answers false
    std::vector<int64_t> replaced_params;  // the Lua block hook gives these parameters when not empty
};

class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The lines logged and the texts shown since the test began (or since clear_log).
    [[nodiscard]] const std::vector<std::string>& log_lines() const { return m_log->lines(); }
    [[nodiscard]] std::vector<std::string> screen_lines() const { return m_log->screen_texts(); }
    void clear_log() { m_log->clear(); }

    // Writes a module text file into the test's home and opens it.
    void open_text(core::TextFileReader& reader, const std::string& text);
    // Reads scripts.txt of this body (what follows its header line) in place
    // of every script, binding the engine hooks anew; "0\n" leaves none.
    void load_scripts(const std::string& body);

    test_support::TempHome m_home;
    std::optional<test_support::LogCapture> m_log;
    FakeExecutor m_executor;
    FakeHost m_host;

private:
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network{config::settings::network};
    test_support::SettingsGuard<sound::SoundSwitches> m_sound_switches{sound::sound_switches()};
    test_support::SettingsGuard<core::LanguageTable> m_language{core::language_table()};
    int m_file_counter = 0;
};

// The text form of a block, one statement a line.
std::string block_text(std::initializer_list<test_support::TestStatement> statements);
std::string block_text(const std::vector<test_support::TestStatement>& statements);

// Runs a block at the top level with the given parameters and code.
bool run_block(script::StatementBlock& block, std::initializer_list<int64_t> params = {}, int32_t trigger_code = 0);

}  // namespace zyn::test_support

// The script tests' own names for the fixture.
namespace zyn::script {
using test_support::block_text;
using test_support::FakeExecutor;
using test_support::FakeHost;
using test_support::run_block;
using test_support::ScriptTest;
using test_support::TestOpcode;
using enum test_support::TestOpcode;
}  // namespace zyn::script
