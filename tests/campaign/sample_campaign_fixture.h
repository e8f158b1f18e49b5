#pragma once
// The Sample module's campaign records as module loading reads them before
// a new game: its item modifiers, item kinds, skills, troops and party
// templates, with the module selection on the Sample's folder (where the
// Game finds parties.txt). Everything goes again afterwards, the Game
// included.

#include <gtest/gtest.h>

#include "campaign/game.h"
#include "campaign/party_templates/party_template.h"
#include "core/files/current_module.h"
#include "mission/hits/player_tallies.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

class SampleCampaignTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        script::RecordTest::SetUp();
        const core::EngineString module_path = sample_module_path();
        core::module_selection().module_path = module_path;
        script::load_item_modifiers_file(module_path);
        script::load_item_kinds_file(module_path, core::EngineString("item_kinds1.txt"));
        script::load_skills_file(module_path);
        ASSERT_GT(script::load_troops_file(module_path, core::EngineString("troops.txt")), 0);
        ASSERT_GT(load_party_templates_file(module_path), 0);
    }
    void TearDown() override
    {
        set_game(nullptr);
        mission::player_tallies() = mission::PlayerTallies{};
        party_templates().clear();
        script::clear_troops();
        script::clear_item_kinds();
        script::RecordTest::TearDown();
    }

    test_support::SettingsGuard<core::ModuleSelection> m_module{core::module_selection()};
};

}  // namespace zyn::campaign
