#pragma once
// A campaign at its first moment for the campaign step: the clock at 06:00
// of day 1 (600,000 ticks, the start stamp at 0), the calendar counters as
// a new game leaves them (hour 0, day -1), map speed mode 2 and a main
// party led by the player's hero. The UI's message lines are collected for
// the test; the clocks, the keyboard state, the campaign's trigger lists and
// the settings go back to what they were afterwards.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/world_map/world_map_fixture.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "input/input_state.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "script/triggers/trigger.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

using enum test_support::TestOpcode;

constexpr int64_t kNewGameTicks = 600000;
constexpr int32_t kKeyT = 0x14;
constexpr int32_t kKeyLeftControl = 0x1D;
constexpr int32_t kKeyDown = 0x80;

class CampaignClockTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        load_scripts("0\n");
        std::copy(std::begin(core::clock_ticks), std::end(core::clock_ticks), m_saved_ticks.begin());
        std::copy(std::begin(core::clock_delta), std::end(core::clock_delta), m_saved_deltas.begin());
        std::copy(std::begin(input::input_state().keys), std::end(input::input_state().keys), m_saved_keys.begin());
        std::copy(std::begin(input::input_state().previous_keys), std::end(input::input_state().previous_keys),
                  m_saved_previous_keys.begin());
        std::fill(std::begin(input::input_state().keys), std::end(input::input_state().keys), 0);
        std::fill(std::begin(input::input_state().previous_keys), std::end(input::input_state().previous_keys), 0);

        core::clock_ticks[core::kCampaignClock] = kNewGameTicks;
        Game& game = campaign();
        game.campaign_timer.init(core::kCampaignClock);
        game.campaign_timer.start = 0;
        game.hour_count = 0;
        game.day_count = -1;
        game.map_speed_mode = kMapSpeedAlways;
        game.main_party = make_party({hero(kPlayerHero)});

        m_queue_was_enabled = ui::ui_manager().message_queue_enabled();
        ui::ui_manager().set_message_queue_enabled(true);
        ui::ui_manager().message_log.clear();
    }
    void TearDown() override
    {
        clear_campaign_triggers();
        ui::ui_manager().flush_queued_messages();
        ui::ui_manager().message_log.clear();
        ui::ui_manager().set_message_queue_enabled(m_queue_was_enabled);
        std::copy(m_saved_keys.begin(), m_saved_keys.end(), std::begin(input::input_state().keys));
        std::copy(m_saved_previous_keys.begin(), m_saved_previous_keys.end(),
                  std::begin(input::input_state().previous_keys));
        std::copy(m_saved_ticks.begin(), m_saved_ticks.end(), std::begin(core::clock_ticks));
        std::copy(m_saved_deltas.begin(), m_saved_deltas.end(), std::begin(core::clock_delta));
        WorldMapTest::TearDown();
    }

    static Party& party(int32_t id) { return *campaign().get_party(id); }
    static Party& main_party() { return *campaign().get_main_party(); }
    static float elapsed_hours() { return campaign().campaign_timer.get_elapsed_seconds(); }

    // The message lines shown since the last call, without their colour tags.
    static std::vector<std::string> shown_lines()
    {
        ui::ui_manager().flush_queued_messages();
        std::vector<std::string> lines;
        for (const core::EngineString& line : ui::ui_manager().get_message_log()) {
            std::string text = line.c_str();
            const size_t tag_end = text.find('>');
            lines.push_back(text.rfind("<c=", 0) == 0 && tag_end != std::string::npos ? text.substr(tag_end + 1)
                                                                                      : text);
        }
        ui::ui_manager().message_log.clear();
        return lines;
    }

    // A hook whose block traces a marker, then its first argument.
    void load_tracing_hooks(const std::vector<std::pair<std::string, int64_t>>& hooks)
    {
        std::string body = std::to_string(hooks.size()) + "\n";
        for (const auto& [name, marker] : hooks)
            body += name + " 0\n" +
                    script::block_text({{kTestTrace, {marker}},
                                        {script::kOpStoreParameter, {test_support::local(0), 1}},
                                        {kTestTrace, {test_support::local(0)}}});
        load_scripts(body);
    }

    // A simple trigger and a trigger of the campaign that trace a marker
    // each time they run, on the campaign clock, every step.
    static void add_tracing_campaign_triggers(int64_t simple_marker, int64_t trigger_marker)
    {
        script::SimpleTrigger simple;
        simple.interval = 0.0f;
        simple.block = test_support::make_block({{kTestTrace, {simple_marker}}});
        simple.set_clock(core::kCampaignClock);
        script::campaign_simple_triggers().add(simple);
        script::Trigger trigger;
        trigger.conditions = test_support::make_block({{kTestSucceed}});
        trigger.consequences = test_support::make_block({{kTestTrace, {trigger_marker}}});
        trigger.set_clock(core::kCampaignClock);
        script::campaign_triggers().add(trigger);
    }
    static void clear_campaign_triggers()
    {
        while (script::campaign_simple_triggers().count() > 0)
            script::campaign_simple_triggers().remove(-1);
        while (script::campaign_triggers().count() > 0)
            script::campaign_triggers().remove(-1);
    }

    // Holds the key down from this frame on (it was up before).
    static void press_key(int32_t code)
    {
        input::input_state().previous_keys[code] = 0;
        input::input_state().keys[code] = kKeyDown;
    }
    // Keeps the key down as it was in the previous frame too.
    static void hold_key(int32_t code)
    {
        input::input_state().previous_keys[code] = kKeyDown;
        input::input_state().keys[code] = kKeyDown;
    }

    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign_settings{config::settings::campaign};

private:
    std::array<uint64_t, core::kClockCount> m_saved_ticks{};
    std::array<float, core::kClockCount> m_saved_deltas{};
    std::array<int32_t, input::InputState::kKeyCount> m_saved_keys{};
    std::array<int32_t, input::InputState::kKeyCount> m_saved_previous_keys{};
    bool m_queue_was_enabled = false;
};

}  // namespace zyn::campaign
