// A campaign battle's ground follows the world map around the main party:
// the mission is handed the terrain under the party and the weights of the
// terrains near it, which its random scene and weather read.

#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "campaign/flow/game_flow.h"
#include "campaign/parties/party.h"
#include "campaign/savegame/sample_savegame_fixture.h"
#include "campaign/world_map/world_map.h"
#include "mission/mission_campaign.h"

namespace zyn::campaign {
namespace {

using MissionGroundTest = SampleSavegameTest;

TEST_F(MissionGroundTest, TheMissionIsHandedTheTerrainUnderAndAroundTheMainParty)
{
    const Party& main = *game()->get_main_party();
    const int32_t face = find_map_face_id(main.position.x, main.position.y, -1);
    ASSERT_GE(face, 0);
    const int32_t under = map_mesh()->faces[static_cast<size_t>(face)].kind;

    mission::MissionCampaign into;
    fill_mission_campaign(*game(), {-1, -1}, into);
    EXPECT_EQ(into.main_party_region, under);
    EXPECT_EQ(into.terrain_weights, get_terrain_weights_near_main_party(*game()));
    EXPECT_GT(std::accumulate(into.terrain_weights.begin(), into.terrain_weights.end(), 0.0f), 0.0f)
        << "no terrain weighs anything around the main party";
}

}  // namespace
}  // namespace zyn::campaign
