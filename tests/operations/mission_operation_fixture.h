#pragma once
// The operations on a running mission, driven through the script machine:
// the mission with a scene, prop kinds and agents of the mission tests'
// fixture, the base executor for every real opcode and the script tests'
// recording executor for their test opcodes (kTestTrace, kTestSetResult...),
// so that a prop kind's trigger blocks can record what they were handed.

#include <initializer_list>
#include <string>
#include <vector>

#include "mission/objects/mission_object_fixture.h"
#include "operations/base_operation_executor.h"
#include "script/script_fixture.h"
#include "support/test_statements.h"

namespace zyn::operations {

// Test opcodes to the recording executor, every other one to the base set.
class RoutingExecutor final : public script::OperationExecutor {
public:
    explicit RoutingExecutor(script::FakeExecutor& recorder) : m_recorder(recorder) {}
    script::OperationResult run_operation(const script::Statement& statement, int64_t* locals, int32_t trigger_code,
                                          bool bypass_hook) override
    {
        const uint32_t opcode = statement.opcode();
        if (opcode >= script::kTestSucceed && opcode <= script::kTestSetResult)
            return m_recorder.run_operation(statement, locals, trigger_code, bypass_hook);
        return base_operation_executor().run_operation(statement, locals, trigger_code, bypass_hook);
    }

private:
    script::FakeExecutor& m_recorder;
};

class MissionOperationTest : public mission::PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        give_scene();
        mission::Mission& m = the_mission();
        for (int32_t i = 0; i < mission::kRelationTeamCount; ++i)
            m.team_relations[static_cast<size_t>(i)].reset(i);
        for (int32_t i = 0; i < m.team_count(); ++i)
            m.teams[static_cast<size_t>(i)].reset(i);
        script::set_operation_executor(&m_router);
    }
    void TearDown() override
    {
        script::set_operation_executor(&m_executor);
        PlacedObjectTest::TearDown();
    }

    // Runs the statements as one top-level block; its condition.
    static bool run_block(std::initializer_list<test_support::TestStatement> statements)
    {
        script::StatementBlock block = test_support::make_block(statements);
        return script::run_block(block);
    }
    // Runs one statement as a block; its condition.
    static bool run(uint32_t word, std::initializer_list<int64_t> operands)
    {
        return run_block({test_support::TestStatement{word, operands}});
    }
    // A statement whose operand names no live record: it keeps the
    // condition, reports `error` as a script error and leaves register 0.
    struct RefusedCase {
        uint32_t opcode;
        std::vector<int64_t> operands;
        std::string error;
    };
    void expect_refused(const RefusedCase& c)
    {
        clear_log();
        reg(0) = kUntouched;
        script::StatementBlock block = test_support::make_block({test_support::TestStatement{c.opcode, c.operands}});
        EXPECT_TRUE(script::run_block(block)) << c.opcode << ": a failed check keeps the condition";
        EXPECT_TRUE(logged("SCRIPT ERROR: " + c.error)) << c.opcode;
        EXPECT_EQ(reg(0), kUntouched) << c.opcode;
    }
    static constexpr int64_t kUntouched = 77;

    static int64_t& reg(int32_t index) { return script::script_context().registers[index]; }
    static core::Position& pos(int32_t index) { return script::script_context().position_registers[index]; }
    static void set_server() { core::game_context().network_mode = core::NetworkMode::standalone_server; }

    RoutingExecutor m_router{m_executor};
};

}  // namespace zyn::operations
