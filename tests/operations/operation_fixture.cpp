#include "operations/operation_fixture.h"

#include <algorithm>

#include "core/random/crt_random.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::operations {

bool FakeWorld::get_player_last_frame(core::Position& frame)
{
    if (!game)
        return false;
    frame = player_frame;
    return true;
}

bool FakeWorld::get_mission_area(core::Vec2& min, core::Vec2& max)
{
    min = {-10.0f, -10.0f};
    max = {10.0f, 10.0f};
    return scene;
}

bool FakeWorld::get_terrain_height(float, float, float& height)
{
    height = terrain_height;
    return scene;
}

bool FakeWorld::get_ground_height(float, float, float& height)
{
    height = ground_height;
    return scene;
}

bool FakeWorld::find_ground_below(const core::Vec3&, float& height, core::Vec3& normal)
{
    height = ground_height;
    normal = ground_normal;
    return scene;
}

bool FakeWorld::world_to_screen(int32_t window, const core::Vec3& point, core::Vec2& screen)
{
    screen = {point.x / 100.0f, point.y / 100.0f};
    return window == kTacticalWindow;
}

bool FakeWorld::get_mouse_ray(int32_t window, core::Vec3& start, core::Vec3& second)
{
    start = ray_start;
    second = ray_second;
    start.z = static_cast<float>(window);  // tells the test which view answered
    return true;
}

void OperationTest::SetUp()
{
    m_log.emplace(m_home.path());
    ASSERT_TRUE(core::open_log());
    config::settings::general.bLocalVariablesZeroInitialization = true;

    test_support::reset_script_machine();
    script::ScriptContext& c = script::script_context();
    std::fill(std::begin(c.position_registers), std::end(c.position_registers), core::kIdentityPosition);
    core::crt_srand(1);
    script::set_operation_executor(&base_operation_executor());
    set_operation_world(&m_world);
}

void OperationTest::TearDown()
{
    script::set_operation_executor(nullptr);
    set_extension_operations(nullptr);
    set_operation_hook(nullptr);
    set_operation_world(nullptr);
    m_log.reset();
}

std::vector<uint32_t> OperationTest::screen_colors() const
{
    std::vector<uint32_t> colors;
    for (const test_support::ScreenMessage& message : screen_messages())
        colors.push_back(message.argb);
    return colors;
}

bool OperationTest::run(uint32_t word, std::initializer_list<int64_t> operands, bool bypass_hook)
{
    const script::Statement statement = test_support::make_statement(word, operands);
    return script::execute_operation(statement, m_locals, 0, bypass_hook);
}

int64_t OperationTest::compute(uint32_t opcode, int64_t initial, std::initializer_list<int64_t> operands)
{
    script::script_context().registers[0] = initial;
    test_support::TestStatement source{opcode, {test_support::reg(0)}};
    source.operands.insert(source.operands.end(), operands.begin(), operands.end());
    static_cast<void>(script::execute_operation(test_support::to_statement(source), m_locals, 0, false));
    return script::script_context().registers[0];
}

}  // namespace zyn::operations

