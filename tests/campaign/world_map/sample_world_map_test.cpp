// The Sample's world map with the Sample's campaign on it: every party of
// its parties.txt stands on land, and the main party, ordered from its
// start to Eastford across the river, walks there on land and over the
// one bridge.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/sample_campaign_fixture.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/tasks/game_clock.h"
#include "resources/bodies/manifold.h"

namespace zyn::campaign {
namespace {

constexpr int32_t kEastford = 4;  // a town of parties.txt, east of the river
constexpr float kStepHours = 1.0f / 60.0f;
constexpr int64_t kSampleTicksPerHour = core::kClockTicksPerUnit;

class SampleWorldMapTest : public SampleCampaignTest {
protected:
    void SetUp() override
    {
        SampleCampaignTest::SetUp();
        const core::EngineString module_path = sample_module_path();
        clear_world_map();
        campaign_loading().create_game(0, 0);
        campaign_loading().start_new_game();
        ASSERT_NE(game(), nullptr);
        read_world_map_file(module_path.c_str());
        build_map_scene_grid();
        ASSERT_NE(map_scene(), nullptr);
        // Noon, so that nobody walks at the night's pace.
        game()->campaign_timer.start = core::clock_ticks[core::kCampaignClock] - 12 * kSampleTicksPerHour;
    }
    void TearDown() override
    {
        clear_world_map();
        SampleCampaignTest::TearDown();
    }
};

TEST_F(SampleWorldMapTest, EveryPartyOfTheSampleStandsOnLand)
{
    Game& campaign = *game();
    int32_t placed = 0;
    for (int32_t id = campaign.parties.first_id(); id < campaign.parties.ids_issued(); campaign.parties.next_id(id)) {
        Party& party = *campaign.get_party(id);
        if (party.is_disabled())
            continue;  // the camp party never shows on the map
        party.place_on_map();
        ASSERT_GE(party.current_face, 0) << party.name.c_str();
        EXPECT_TRUE(is_land_terrain(party.current_terrain))
            << party.name.c_str() << " stands on terrain " << party.current_terrain;
        ++placed;
    }
    EXPECT_EQ(placed, 6) << "the main and second parties, the two towns, the camp and the road bandits";
}

TEST_F(SampleWorldMapTest, TheMainPartyWalksToEastfordOverTheBridge)
{
    Game& campaign = *game();
    Party& main_party = *campaign.get_main_party();
    const Party& eastford = *campaign.get_party(kEastford);
    main_party.place_on_map();
    campaign.get_party(kEastford)->place_on_map();
    // As a click on the map orders it: go to the point.
    main_party.current_behaviour = kBehaviourTravelToPoint;
    main_party.current_target_point = core::Vec2{eastford.position.x, eastford.position.y};
    main_party.start_behaviour_movement();

    bool crossed_the_bridge = false;
    float hours = 0.0f;
    while (hours < 200.0f) {
        core::clock_ticks[core::kCampaignClock] += static_cast<uint64_t>(kStepHours * kSampleTicksPerHour);
        main_party.map_step(kStepHours);
        hours += kStepHours;
        ASSERT_GE(main_party.current_face, 0);
        ASSERT_TRUE(is_land_terrain(main_party.current_terrain))
            << "at (" << main_party.position.x << ", " << main_party.position.y << ") on terrain "
            << main_party.current_terrain;
        crossed_the_bridge = crossed_the_bridge || main_party.current_terrain == kTerrainBridge;
        if (std::hypot(main_party.position.x - eastford.position.x, main_party.position.y - eastford.position.y) <
            0.01f)
            break;
    }
    EXPECT_LT(hours, 200.0f) << "the main party never reached Eastford";
    EXPECT_TRUE(crossed_the_bridge);
    EXPECT_LT(std::hypot(main_party.position.x - eastford.position.x, main_party.position.y - eastford.position.y),
              0.02f);
}

}  // namespace
}  // namespace zyn::campaign
