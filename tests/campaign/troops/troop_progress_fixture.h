#pragma once
// A running Game over the party fixture's troops: its main party (the
// player's hero kPlayerHero leading) and the parties a test makes, the
// campaign and message settings restored afterwards, and the screen's
// message lines collected for the test.

#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party_fixture.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "support/settings_guard.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

class TroopProgressTest : public PartyTest {
protected:
    void SetUp() override
    {
        PartyTest::SetUp();
        set_game(std::make_unique<Game>());
        game()->reset();
        game()->player_troop = kPlayerHero;
        game()->main_party = make_party({{1, kPlayerHero, 0, 0, 0, 0, 0.0f}});
        m_queue_was_enabled = ui::ui_manager().message_queue_enabled();
        ui::ui_manager().set_message_queue_enabled(true);
        ui::ui_manager().message_log.clear();
    }
    void TearDown() override
    {
        ui::ui_manager().flush_queued_messages();
        ui::ui_manager().message_log.clear();
        ui::ui_manager().set_message_queue_enabled(m_queue_was_enabled);
        set_game(nullptr);
        PartyTest::TearDown();
    }

    // A new live party of the Game with these stacks.
    static int32_t make_party(const std::vector<PartyStack>& stacks)
    {
        const int32_t id = game()->parties.create_party();
        Party& party = *game()->get_party(id);
        fill(party, stacks);
        party.id = id;
        return id;
    }
    static Party& party(int32_t id) { return *game()->get_party(id); }
    static Party& main_party() { return *game()->get_main_party(); }

    // The message lines shown since the last call, their colour tags kept.
    static std::vector<std::string> shown_lines()
    {
        ui::ui_manager().flush_queued_messages();
        std::vector<std::string> lines;
        for (const core::EngineString& line : ui::ui_manager().get_message_log())
            lines.emplace_back(line.c_str());
        ui::ui_manager().message_log.clear();
        return lines;
    }

    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};
    test_support::SettingsGuard<config::settings::MessagesSettings> m_messages{config::settings::messages};

private:
    bool m_queue_was_enabled = false;
};

}  // namespace zyn::campaign
