#pragma once
// The campaign economy over the party tests' troops: a Game whose main
// party holds the player's hero, a hero and regulars, two factions (the
// player's and the merchants'), the UI manager's messages on (its log and
// queue read by the test, both emptied afterwards) and no module scripts
// until the test loads some.

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party_fixture.h"
#include "core/text/language_table.h"
#include "script/interpreter/opcodes.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

using enum test_support::TestOpcode;

constexpr int32_t kMerchant = 5;         // of the merchants' faction
constexpr int32_t kMerchantFaction = 1;  // 0 is the player's

class EconomyTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        load_scripts("0\n");
        set_game(std::make_unique<Game>());
        Game& campaign = *game();
        campaign.player_troop = kPlayerHero;
        campaign.main_party = campaign.parties.create_party();
        campaign.factions.resize(2);
        script::get_troop(kMerchant).faction = kMerchantFaction;
        ui::ui_manager().message_log.clear();
        ui::ui_manager().set_message_queue_enabled(true);
    }
    void TearDown() override
    {
        ui::UiManager& ui = ui::ui_manager();
        ui.set_message_queue_enabled(false);
        ui.flush_queued_messages();
        ui.message_log.clear();
        set_game(nullptr);
        PartyTest::TearDown();
    }

    Party& main_party() { return *game()->get_main_party(); }
    void set_merchant_relation(float relation) { game()->factions[kMerchantFaction].relations[0] = relation; }

    // The message lines shown since the test began ("<c=colour>text"), the
    // queued ones flushed first when asked.
    std::vector<std::string> shown_lines(bool flush_queue = true)
    {
        ui::UiManager& ui = ui::ui_manager();
        if (flush_queue)
            ui.flush_queued_messages();
        std::vector<std::string> lines;
        for (const core::EngineString& line : ui.get_message_log())
            lines.emplace_back(line.c_str());
        return lines;
    }
    // Makes "key|text" lines the language's texts (English).
    void use_language_line(const std::string& lines)
    {
        m_home.write_file("languages/en/economy.csv", lines + "\n");
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    }
    // A module whose scripts.txt holds one script of this name and block.
    void load_hook(const std::string& name, std::initializer_list<test_support::TestStatement> block)
    {
        load_scripts("1\n" + name + " 0\n" + script::block_text(block));
    }
};

}  // namespace zyn::campaign
