// The Sample's campaign through module loading's Game: a party spawned from
// one of its templates, a settlement of its parties.txt removed from the
// map, and the spawned party's troops handed to the player's party.

#include <gtest/gtest.h>

#include <cstdint>

#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/sample_campaign_fixture.h"
#include "scene/entities/entity.h"
#include "script/records/troop.h"

namespace zyn::campaign {
namespace {

// Drives one running campaign through the life of a party: a spawn from a template, the removal of
// a static party, and a transfer that ends the spawned party and leaves its troops with the main
// party. The fixture creates the game and starts it before the test body runs. The steps then
// share that one Game, so the later checks rest on what the earlier ones left. The templates are
// kept outside the Game, and their spawned and removed counts show what it did with them.
constexpr int32_t kBanditTemplate = 4;  // pt_bandits: 4 to 12 of trp_sample_bandit
constexpr int32_t kSampleBandit = 5;
constexpr int32_t kWestmarch = 3;  // a town of parties.txt: static, template 0

class SampleCampaignPartiesTest : public SampleCampaignTest {
protected:
    void SetUp() override
    {
        SampleCampaignTest::SetUp();
        // The test body indexes the template table at 4 without a check of its own, so the table
        // must hold at least five entries.
        ASSERT_GT(party_templates().size(), static_cast<size_t>(kBanditTemplate));
        campaign_loading().create_game(0, 0);
        campaign_loading().start_new_game();
        ASSERT_NE(game(), nullptr);
    }
};

TEST_F(SampleCampaignPartiesTest, ASampleCampaignSpawnsRemovesAndHandsOverItsParties)
{
    Game& campaign = *game();
    PartyTemplate& bandits = party_templates()[kBanditTemplate];
    const int32_t spawned = campaign.spawn_party(core::Vec2{5.0f, 6.0f}, kBanditTemplate);
    ASSERT_TRUE(campaign.party_exists(spawned));
    const Party& band = *campaign.get_party(spawned);
    EXPECT_EQ(band.string_id, core::EngineString("pt_bandits"));
    EXPECT_EQ(band.faction, bandits.faction);
    ASSERT_EQ(band.stack_count, 1);
    EXPECT_EQ(band.get_stack(0).troop, kSampleBandit);
    // Copied out now because the transfer below ends the spawned party, and the size varies, so
    // the later check needs the number actually drawn.
    const int32_t band_size = band.get_stack(0).count;
    EXPECT_GE(band_size, 4);
    EXPECT_LE(band_size, 12);
    EXPECT_EQ(bandits.spawned_count, 1);

    Party& town = *campaign.get_party(kWestmarch);
    ASSERT_TRUE(town.is_static());
    ASSERT_EQ(town.party_template, 0);
    scene::Entity town_entity;
    town.map_entity = &town_entity;
    // The record stays readable through the reference after the removal. The removal must also
    // clear the pointer to the local entity, which would otherwise outlive it.
    campaign.remove_party(kWestmarch);
    EXPECT_FALSE(campaign.party_exists(kWestmarch));
    EXPECT_EQ(town.map_entity, nullptr);
    EXPECT_FALSE(town_entity.visible) << "the town leaves the map with its slot";
    EXPECT_TRUE(town.is_disabled());

    const Party& main = *campaign.get_main_party();
    const int32_t stacks_before = main.stack_count;
    ASSERT_TRUE(campaign.can_transfer_members(spawned, campaign.main_party, false));
    campaign.transfer_members(spawned, campaign.main_party, false);
    EXPECT_FALSE(campaign.party_exists(spawned));
    EXPECT_EQ(bandits.removed_count, 1);
    ASSERT_EQ(main.stack_count, stacks_before + 1);
    // The bandits arrive as a stack of their own at the end, so with 3 stacks after the transfer
    // theirs is index 2.
    const int32_t joined = main.stack_count - 1;
    EXPECT_EQ(main.get_stack(joined).troop, kSampleBandit);
    EXPECT_EQ(main.get_stack(joined).count, band_size);
    // The first value of the new stack's row comes from the troop and the party it left: 5 * 447 +
    // 17883 = 20118, plus 31671 times the spawned party's id.
    EXPECT_EQ(campaign.stack_values[static_cast<size_t>(joined * kValuesPerStack)],
              kSampleBandit * 447 + spawned * 31671 + 17883);
}

}  // namespace
}  // namespace zyn::campaign
