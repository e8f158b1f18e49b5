#include "operations/operation_fixture.h"

#include <algorithm>

#include "core/crt_random.h"
#include "core/main_thread.h"
#include "operations/base_operation_executor.h"
#include "operations/extension_operations.h"
#include "operations/operation_hook.h"
#include "script/script_errors.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"

EngineString FakeWorld::game_key_binding_text(int32_t game_key, int32_t binding)
{
    return EngineString::format("key %d binding %d", game_key, binding);
}

bool FakeWorld::get_player_last_frame(Position& frame)
{
    if (!game)
        return false;
    frame = player_frame;
    return true;
}

bool FakeWorld::get_mission_area(Vec2& min, Vec2& max)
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

bool FakeWorld::find_ground_below(const Vec3&, float& height, Vec3& normal)
{
    height = ground_height;
    normal = ground_normal;
    return scene;
}

bool FakeWorld::world_to_screen(int32_t window, const Vec3& point, Vec2& screen)
{
    screen = {point.x / 100.0f, point.y / 100.0f};
    return window == kTacticalWindow;
}

bool FakeWorld::get_mouse_ray(int32_t window, Vec3& start, Vec3& second)
{
    start = ray_start;
    second = ray_second;
    start.z = static_cast<float>(window);  // tells the test which view answered
    return true;
}

void OperationTest::SetUp()
{
    m_saved_log_settings = log_settings();
    log_settings() = LogSettings();
    log_settings().threaded = false;
    log_settings().backup_on_exit = false;
    log_settings().log_path = (m_home.path() + "/qel_log.txt").c_str();
    set_main_thread_id();
    clear_log();
    set_log_event_hook([](const EngineString& message) { log_lines().emplace_back(message.c_str()); });
    set_screen_message_hook([](const EngineString& text, uint32_t argb) {
        screen_lines().emplace_back(text.c_str());
        screen_colors().push_back(argb);
    });
    ASSERT_TRUE(open_log());

    m_saved_general = settings::general;
    m_saved_battle = settings::battle;
    m_saved_battle_ai = settings::battle_ai;
    m_saved_campaign_ai = settings::campaign_ai;
    m_saved_physics = settings::physics;
    m_saved_messages = settings::messages;
    settings::general.bLocalVariablesZeroInitialization = true;

    ScriptContext& c = script_context();
    std::fill(std::begin(c.registers), std::end(c.registers), 0);
    for (EngineString& text : c.string_registers)
        text.clear();
    std::fill(std::begin(c.position_registers), std::end(c.position_registers), kIdentityPosition);
    std::fill(std::begin(c.float_registers), std::end(c.float_registers), 0.0f);
    c.result_string.clear();
    reset_script_context();
    script_record_counts() = ScriptRecordCounts();
    g_or_chain_flag = false;
    g_script_error_flag = false;
    crt_srand(1);
    set_operation_executor(&base_operation_executor());
    set_operation_world(&m_world);
}

void OperationTest::TearDown()
{
    set_operation_executor(nullptr);
    set_extension_operations(nullptr);
    set_operation_hook(nullptr);
    set_operation_world(nullptr);
    settings::general = m_saved_general;
    settings::battle = m_saved_battle;
    settings::battle_ai = m_saved_battle_ai;
    settings::campaign_ai = m_saved_campaign_ai;
    settings::physics = m_saved_physics;
    settings::messages = m_saved_messages;
    close_log();
    set_log_event_hook(nullptr);
    set_screen_message_hook(nullptr);
    log_settings() = m_saved_log_settings;
}

std::vector<std::string>& OperationTest::log_lines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::vector<std::string>& OperationTest::screen_lines()
{
    static std::vector<std::string> lines;
    return lines;
}

std::vector<uint32_t>& OperationTest::screen_colors()
{
    static std::vector<uint32_t> colors;
    return colors;
}

void OperationTest::clear_log()
{
    log_lines().clear();
    screen_lines().clear();
    screen_colors().clear();
}

bool OperationTest::logged(const std::string& text) const
{
    return std::any_of(log_lines().begin(), log_lines().end(), [&](const std::string& line) {
        return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    });
}

bool OperationTest::run(uint32_t word, std::initializer_list<int64_t> operands, bool bypass_hook)
{
    const Statement statement = make_statement(word, operands);
    return execute_operation(statement, m_locals, 0, bypass_hook);
}

int64_t OperationTest::compute(uint32_t opcode, int64_t initial, std::initializer_list<int64_t> operands)
{
    script_context().registers[0] = initial;
    TestStatement source{opcode, {reg(0)}};
    source.operands.insert(source.operands.end(), operands.begin(), operands.end());
    static_cast<void>(execute_operation(to_statement(source), m_locals, 0, false));
    return script_context().registers[0];
}

