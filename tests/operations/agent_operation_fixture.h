#pragma once
// A running mission's agents for the agent operations: the mission tests'
// holder, campaign and recording network, with blocks of statements run by
// the script machine through the program's base executor (and, when asked,
// the extension set behind it), and a small action table of our own.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "mission/agent/animation/action.h"
#include "mission/mission_fixture.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"
#include "script/interpreter/statement_block.h"
#include "script/items/item_kind.h"
#include "script/script_fixture.h"
#include "support/settings_guard.h"
#include "support/test_statements.h"

namespace zyn::operations {

class AgentOperationTest : public mission::MissionTest {
protected:
    static constexpr int32_t kActionCount = 130;  // the crouch and stand-up actions included

    void SetUp() override
    {
        mission::MissionTest::SetUp();
        script::set_operation_executor(&base_operation_executor());
        mission::action_table().actions.assign(kActionCount, mission::Action{});
        script::script_record_counts().animations = kActionCount;
    }
    void TearDown() override
    {
        script::set_operation_executor(nullptr);
        set_extension_operations(nullptr);
        mission::MissionTest::TearDown();
    }

    // Runs the statements as one block through the script machine; its result.
    static bool run_statements(std::initializer_list<test_support::TestStatement> statements)
    {
        script::StatementBlock block = test_support::make_block(statements);
        return script::run_block(block);
    }
    static int64_t& r(int32_t index) { return script::script_context().registers[index]; }
    static core::Position& pos(int32_t index) { return script::script_context().position_registers[index]; }
    [[nodiscard]] bool reported(const std::string& text) const { return logged("SCRIPT ERROR: " + text); }

    // Item kinds as the module's loading reads them, counted for the id checks.
    void load_items(const std::vector<script::ItemText>& items)
    {
        load_item_kinds(items);
        script::script_record_counts().item_kinds = script::item_kind_count();
    }

    // A live agent with its hit points and their maximum.
    static mission::Agent& add_fighter(float health, float maximum, int32_t team = 0)
    {
        mission::Agent& agent = add_agent(mission::kAgentHuman, team);
        agent.controller = mission::kControllerAi;
        agent.max_health = maximum;
        agent.set_health(health);
        return agent;
    }

private:
    test_support::SettingsGuard<mission::ActionTable> m_actions{mission::action_table()};
};

}  // namespace zyn::operations
