#pragma once
// A Sample campaign on the Sample's world map, saved and loaded in the
// Savegames folder of the test's own home: the Sample's records, a new
// game with its parties placed on the map, and the campaign advanced by
// whole hours. Everything goes again afterwards, the Game included.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map/world_map_fixture.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/files/binary_file_writer.h"
#include "core/files/current_module.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "core/user/user_files.h"
#include "core/user/user_paths.h"
#include "mission/hits/player_tallies.h"
#include "platform/fs/file_system.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

class SampleSavegameTest : public script::RecordTest {
protected:
    static constexpr float kSecondsPerHour = 4.0f;  // the campaign step runs 0.25 hours a second
    static constexpr uint32_t kCampaignSeed = 1;

    void SetUp() override
    {
        script::RecordTest::SetUp();
        const core::EngineString module_path = sample_module_path();
        core::module_selection().module_path = module_path;
        core::module_selection().current_module_name = core::EngineString("Sample");
        script::load_item_modifiers_file(module_path);
        script::load_item_kinds_file(module_path, core::EngineString("item_kinds1.txt"));
        script::load_skills_file(module_path);
        ASSERT_GT(script::load_troops_file(module_path, core::EngineString("troops.txt")), 0);
        ASSERT_GT(load_party_templates_file(module_path), 0);
        clear_world_map();
        read_world_map_file(module_path.c_str());
        start_fresh_game();
    }
    void TearDown() override
    {
        clear_world_map();
        set_game(nullptr);
        mission::player_tallies() = mission::PlayerTallies{};
        party_templates().clear();
        script::clear_troops();
        script::clear_item_kinds();
        script::RecordTest::TearDown();
    }

    // A new campaign of the module, its parties on the map.
    void start_fresh_game()
    {
        campaign_loading().create_game(0, 0);
        campaign_loading().start_new_game();
        ASSERT_NE(game(), nullptr);
        build_map_scene_grid();
        ASSERT_NE(map_scene(), nullptr);
        place_parties();
        // A new game seeds part of its random sequence from the clock; the
        // campaign a test runs goes on from a sequence of its own, so its
        // course does not change with how long the process took to get here
        // (about one start in a few thousand has every party waiting at the
        // sixth hour, which a loaded machine met).
        core::crt_srand(kCampaignSeed);
    }
    static void place_parties()
    {
        PartyTable& parties = game()->parties;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
            if (!parties.find_party(id)->is_disabled())
                parties.find_party(id)->place_on_map();
    }
    // Time always running, as the campaign runner has it.
    static void advance_hours(int32_t hours)
    {
        game()->map_speed_mode = kMapSpeedAlways;
        for (int32_t i = 0; i < hours; ++i)
            game()->advance_campaign(kSecondsPerHour);
    }

    static std::string file_bytes(const core::EngineString& path)
    {
        return platform::read_file(path.c_str()).value_or(std::string());
    }
    // The Game's state block as it stands.
    static std::string state_bytes()
    {
        core::BinaryFileWriter writer;
        game()->write_state(writer);
        const core::EngineString& bytes = writer.get_buffer();
        return std::string(bytes.c_str(), static_cast<size_t>(bytes.get_length()));
    }

    test_support::SettingsGuard<core::ModuleSelection> m_module{core::module_selection()};
    test_support::SettingsGuard<config::settings::BattleSettings> m_battle{config::settings::battle};
    test_support::SettingsGuard<config::settings::BattleAiSettings> m_battle_ai{config::settings::battle_ai};
    test_support::SettingsGuard<config::settings::CampaignAiSettings> m_campaign_ai{config::settings::campaign_ai};
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
};

}  // namespace zyn::campaign
