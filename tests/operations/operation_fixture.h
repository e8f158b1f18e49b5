#pragma once
// The operation executors in a known state for one test: an open log whose
// lines and on-screen messages are recorded, fresh registers of every kind,
// the multiplier at 100, the settings the operations change saved and
// restored, and a world the test describes. Statements run one at a time
// through the interpreter's condition rules, or as blocks.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/config_store.h"
#include "core/log.h"
#include "core/position.h"
#include "operations/operation_families.h"
#include "operations/operation_world.h"
#include "script/operand.h"
#include "script/script_context.h"
#include "script/statement_block.h"
#include "support/log_capture.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"
#include "support/test_statements.h"

// A world with a campaign, a mission scene and windows as the test sets them.
class FakeWorld final : public OperationWorld {
public:
    bool has_game() override { return game; }
    int32_t chat_input_state() override { return chat_input; }
    float weather_value(int32_t which) override { return weather[which - 1]; }
    void set_weather_value(int32_t which, float value) override { weather[which - 1] = value; }
    bool get_player_last_frame(Position& frame) override;

    bool has_mission_scene() override { return scene; }
    bool is_segment_clear(const Vec3&, const Vec3&) override { return segment_clear; }
    bool get_mission_area(Vec2& min, Vec2& max) override;
    bool get_terrain_height(float, float, float& height) override;
    bool get_ground_height(float, float, float& height) override;
    bool find_ground_below(const Vec3&, float& height, Vec3& normal) override;

    int32_t top_window_id() override { return top_window; }
    Vec2 mouse_position() override { return mouse; }
    bool world_to_screen(int32_t window, const Vec3& point, Vec2& screen) override;
    bool get_mouse_ray(int32_t window, Vec3& start, Vec3& second) override;

    bool game = false;
    int32_t chat_input = 0;
    float weather[2] = {0.5f, 0.5f};
    Position player_frame;
    bool scene = false;
    bool segment_clear = true;
    float terrain_height = 0.0f;
    float ground_height = 0.0f;
    Vec3 ground_normal{0.0f, 0.0f, 1.0f};
    int32_t top_window = -1;
    Vec2 mouse;
    Vec3 ray_start;
    Vec3 ray_second;
};

// Expects the registry an executor is built from to hold the named families
// in order, each with a handler for exactly its listed opcodes, no opcode in
// two families, and the executor to dispatch each opcode to that handler.
template <typename Executor>
void expect_families_registered(std::span<const OperationFamily> families, std::span<const OpcodeList> lists,
                                const Executor& executor)
{
    ASSERT_EQ(families.size(), lists.size());
    std::set<uint32_t> seen;
    for (size_t i = 0; i < families.size(); ++i) {
        const OperationFamily& family = families[i];
        ASSERT_EQ(family.entries.size(), lists[i].size()) << family.name;
        for (size_t j = 0; j < family.entries.size(); ++j) {
            const OperationEntry& entry = family.entries[j];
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
    [[nodiscard]] const std::vector<ScreenMessage>& screen_messages() const { return m_log->screen(); }
    [[nodiscard]] std::vector<uint32_t> screen_colors() const;
    void clear_log() { m_log->clear(); }
    // Whether some logged line ends with the text.
    [[nodiscard]] bool logged(const std::string& text) const { return m_log->logged(text); }

    // Runs one statement with the interpreter's condition rules.
    bool run(uint32_t word, std::initializer_list<int64_t> operands, bool bypass_hook = false);
    // Runs op0 := f(operands) into register 0, which starts as `initial`; the register's value after.
    int64_t compute(uint32_t opcode, int64_t initial, std::initializer_list<int64_t> operands);

    ScriptContext& context() { return script_context(); }
    Position& pos(int32_t index) { return script_context().position_registers[index]; }

    TempHome m_home;
    std::optional<LogCapture> m_log;
    FakeWorld m_world;
    int64_t m_locals[kLocalVariableCount] = {};

private:
    SettingsGuard<settings::GeneralSettings> m_general{settings::general};
    SettingsGuard<settings::BattleSettings> m_battle{settings::battle};
    SettingsGuard<settings::BattleAiSettings> m_battle_ai{settings::battle_ai};
    SettingsGuard<settings::CampaignAiSettings> m_campaign_ai{settings::campaign_ai};
    SettingsGuard<settings::PhysicsSettings> m_physics{settings::physics};
    SettingsGuard<settings::MessagesSettings> m_messages{settings::messages};
    // Operations that change a setting at run time detach its entry from its file.
    SettingsGuard<ConfigStore> m_store{config_store};
};

