// A module script's pick of the world map's ground under the mouse, through
// the real map window, its view and the program's operation sets: the
// point the mouse shows on the map's land.

#include <gtest/gtest.h>

#include "core/math/position.h"
#include "extension/extension_operation_executor.h"
#include "extension/system/script_window_queries.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/statement.h"
#include "support/seam_guard.h"
#include "support/test_statements.h"
#include "windows/map/map_window_fixture.h"
#include "windows/script_window_answers.h"

namespace zyn::windows {

namespace {

constexpr int32_t kMapPickRegister = 6;

class MapScriptPickTest : public MapWindowTest {
protected:
    // The statement as the program runs it: the base set, the extension set
    // behind it and the screens answering the scripts' questions.
    static void run_pick()
    {
        test_support::SeamGuard<script::OperationExecutor> base{script::operation_executor_seam(),
                                                                &operations::base_operation_executor()};
        test_support::SeamGuard<operations::ExtensionOperations> extension{operations::extension_operations_seam(),
                                                                           &extension::extension_operation_executor()};
        const script::Statement statement = test_support::make_statement(script::kOpStoreMapMousePoint,
                                                                         {kMapPickRegister});
        int64_t locals[4] = {};
        (void)script::execute_operation(statement, locals, 0, false);
    }

    test_support::SeamGuard<extension::ScriptWindowQueries> m_screens{extension::script_window_queries_seam(),
                                                                      &script_window_answers()};
};

TEST_F(MapScriptPickTest, AScriptReadsTheGroundPointUnderTheMouse)
{
    core::Position& picked = script::script_context().position_registers[kMapPickRegister];
    for (const core::Vec2 ground : {core::Vec2(2.5f, 6.5f), core::Vec2(5.5f, 4.0f)}) {
        picked.set_identity();
        test_support::WindowHarness::move_mouse(screen_of_ground(ground.x, ground.y));
        harness->frame();
        run_pick();
        float z = 0.0f;
        ASSERT_TRUE(campaign::get_map_ground_height(ground.x, ground.y, z));
        EXPECT_NEAR(picked.origin.x, ground.x, 0.05f);
        EXPECT_NEAR(picked.origin.y, ground.y, 0.05f);
        EXPECT_NEAR(picked.origin.z, z, 0.05f);
    }
}

}  // namespace

}  // namespace zyn::windows
