#pragma once
// The operation executors in a known state for one test: an open log whose
// lines and on-screen messages are recorded, fresh registers of every kind,
// the multiplier at 100, the settings the operations change saved and
// restored, and no campaign Game unless the test installs one (removed at
// its end). Statements run one at a time through the interpreter's
// condition rules, or as blocks.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_store.h"
#include "core/log/log.h"
#include "core/math/position.h"
#include "operations/operation_families.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/statement_block.h"
#include "support/log_capture.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "support/test_statements.h"

namespace zyn::test_support {

// Expects the registry an executor is built from to hold the named families
// in order, each with a handler for exactly its listed opcodes, no opcode in
// two families, and the executor to dispatch each opcode to that handler.
template <typename Executor>
void expect_families_registered(std::span<const operations::OperationFamily> families,
                                std::span<const operations::OpcodeList> lists, const Executor& executor)
{
    ASSERT_EQ(families.size(), lists.size());
    std::set<uint32_t> seen;
    for (size_t i = 0; i < families.size(); ++i) {
        const operations::OperationFamily& family = families[i];
        ASSERT_EQ(family.entries.size(), lists[i].size()) << family.name;
        for (size_t j = 0; j < family.entries.size(); ++j) {
            const operations::OperationEntry& entry = family.entries[j];
            EXPECT_EQ(entry.opcode, lists[i][j]) << family.name;
            EXPECT_NE(entry.handler, nullptr) << entry.opcode;
            EXPECT_TRUE(seen.insert(entry.opcode).second) << "opcode " << entry.opcode << " twice";
            EXPECT_EQ(executor.find_handler(entry.opcode), entry.handler) << entry.opcode;
        }
    }
}

class OperationTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lines logged and texts shown since the test began (or clear_log).
    [[nodiscard]] const std::vector<std::string>& log_lines() const { return m_log->lines(); }
    [[nodiscard]] std::vector<std::string> screen_lines() const { return m_log->screen_texts(); }
    [[nodiscard]] const std::vector<test_support::ScreenMessage>& screen_messages() const { return m_log->screen(); }
    [[nodiscard]] std::vector<uint32_t> screen_colors() const;
    void clear_log() { m_log->clear(); }
    // Whether some logged line ends with the text.
    [[nodiscard]] bool logged(const std::string& text) const { return m_log->logged(text); }

    // Runs one statement with the interpreter's condition rules.
    bool run(uint32_t word, std::initializer_list<int64_t> operands, bool bypass_hook = false);
    // Runs op0 := f(operands) into register 0, which starts as `initial`; the register's value after.
    int64_t compute(uint32_t opcode, int64_t initial, std::initializer_list<int64_t> operands);

    // A new campaign Game, installed as the global one until the test ends.
    static campaign::Game& install_game();
    // The network manager's session as a listening server on 127.0.0.1 (a
    // free port) in the hosted mode, its players read where the program
    // reads them; stopped, and the mode single player again, at the end.
    void start_program_listen_server();

    script::ScriptContext& context() { return script::script_context(); }
    core::Position& pos(int32_t index) { return script::script_context().position_registers[index]; }

    test_support::TempHome m_home;
    std::optional<test_support::LogCapture> m_log;
    int64_t m_locals[script::kLocalVariableCount] = {};

private:
    test_support::SettingsGuard<config::settings::GeneralSettings> m_general{config::settings::general};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::settings::BattleAiSettings> m_battle_ai{config::settings::battle_ai};
    test_support::SettingsGuard<config::settings::CampaignAiSettings> m_campaign_ai{config::settings::campaign_ai};
    test_support::SettingsGuard<config::settings::PhysicsSettings> m_physics{config::settings::physics};
    test_support::SettingsGuard<config::settings::MessagesSettings> m_messages{config::settings::messages};
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network{config::settings::network};
    bool m_listen_server = false;
    // Operations that change a setting at run time detach its entry from its file.
    test_support::SettingsGuard<config::ConfigStore> m_store{config::config_store};
};

}  // namespace zyn::test_support

// The operation tests' own names for the fixture.
namespace zyn::operations {
using test_support::expect_families_registered;
using test_support::OperationTest;
}  // namespace zyn::operations
