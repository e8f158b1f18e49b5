#pragma once
// A Game over the party fixture's troops: parties made in its table with
// the stacks a test gives, and party templates the test adds (emptied
// after it).

#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party_fixture.h"
#include "campaign/party_templates/party_template.h"
#include "config/campaign_settings.h"
#include "support/settings_guard.h"

namespace zyn::campaign {

class GamePartyServicesTest : public PartyTest {
protected:
    void TearDown() override
    {
        party_templates().clear();
        PartyTest::TearDown();
    }

    // A live party of the Game with these stacks.
    int32_t make_party(const std::vector<PartyStack>& stacks = {})
    {
        const int32_t id = campaign.parties.create_party();
        Party& party = *campaign.get_party(id);
        fill(party, stacks);
        party.live = kPartyLive;
        return id;
    }
    Party& party(int32_t id) { return *campaign.get_party(id); }
    // A template whose stacks are (troop, minimum, maximum, flags).
    static PartyTemplate& add_template(const std::string& string_id, const std::vector<TemplateStack>& stacks)
    {
        PartyTemplate recipe;
        recipe.string_id = core::EngineString(string_id.c_str());
        recipe.name = core::EngineString((string_id + " name").c_str());
        for (size_t i = 0; i < stacks.size(); ++i)
            recipe.stacks[i] = stacks[i];
        party_templates().push_back(recipe);
        return party_templates().back();
    }

    Game campaign;
    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign_settings{config::settings::campaign};
};

}  // namespace zyn::campaign
