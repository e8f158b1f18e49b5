#pragma once
// What the campaign operations' tests watch: the lines queued for the
// player's message log (the queue is switched on for the test and emptied
// after it), and the party events a campaign server sends its clients,
// one line each ("flags 3", "wounded 0 2 0"), under a network mode the
// test chooses and that is put back after it.

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/parties/party_network_events.h"
#include "core/context/game_context.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "support/seam_guard.h"
#include "ui/manager/ui_manager.h"

namespace zyn::operations {

class SentPartyEvents final : public campaign::PartyNetworkEvents {
public:
    void party_flags_changed(int32_t party) override { lines.push_back("flags " + std::to_string(party)); }
    void stack_wounded_changed(int32_t party, int32_t stack, int32_t wounded) override
    {
        lines.push_back("wounded " + std::to_string(party) + " " + std::to_string(stack) + " " +
                        std::to_string(wounded));
    }
    std::vector<std::string> lines;
};

class CampaignOperationTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        CampaignScenarioTest::SetUp();
        ui::UiManager& ui = ui::ui_manager();
        m_queue_was_enabled = ui.message_queue_enabled();
        ui.set_message_queue_enabled(true);
        ui.flush_queued_messages();
        ui.message_log.clear();
        m_saved_mode = core::game_context().network_mode;
    }
    void TearDown() override
    {
        core::game_context().network_mode = m_saved_mode;
        ui::UiManager& ui = ui::ui_manager();
        ui.flush_queued_messages();
        ui.message_log.clear();
        ui.set_message_queue_enabled(m_queue_was_enabled);
        CampaignScenarioTest::TearDown();
    }

    // The queued lines, without their colour tags, taken out of the log.
    static std::vector<std::string> told()
    {
        ui::UiManager& ui = ui::ui_manager();
        ui.flush_queued_messages();
        std::vector<std::string> lines;
        for (const core::EngineString& line : ui.message_log) {
            std::string text = line.c_str();
            if (text.rfind("<c=", 0) == 0 && text.find('>') != std::string::npos)
                text = text.substr(text.find('>') + 1);
            lines.push_back(text);
        }
        ui.message_log.clear();
        return lines;
    }
    // The colour tags of the queued lines, as the log writes them.
    static std::vector<std::string> told_with_colours()
    {
        ui::UiManager& ui = ui::ui_manager();
        ui.flush_queued_messages();
        std::vector<std::string> lines;
        for (const core::EngineString& line : ui.message_log)
            lines.emplace_back(line.c_str());
        ui.message_log.clear();
        return lines;
    }

    static void serve_networked_campaign() { core::game_context().network_mode = core::NetworkMode::campaign_server; }

    SentPartyEvents m_sent;

private:
    bool m_queue_was_enabled = false;
    core::NetworkMode m_saved_mode = core::NetworkMode::single_player;
    test_support::SeamGuard<campaign::PartyNetworkEvents> m_events_guard{campaign::party_network_events_seam(),
                                                                         &m_sent};
};

}  // namespace zyn::operations
