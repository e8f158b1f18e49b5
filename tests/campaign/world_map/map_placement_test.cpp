// Parties put on the world map by the Game: spawned near a point, moved
// near a point, each on the face under its new position and in the region
// of the face under the point.

#include <gtest/gtest.h>

#include <cmath>

#include "campaign/party_templates/party_template.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/random/crt_random.h"

namespace zyn::campaign {
namespace {

// Spawns and moves parties on the small fixture map and checks each landing place against the
// mesh. SetUp loads the map with its scene, which face lookups need, and registers one party
// template that the spawn test uses as index 0. Positions are drawn at random around a point, so
// the tests seed the generator and check distance, region and face instead of exact coordinates.
class MapPlacementTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        load_fixture_map();
        PartyTemplate recipe;
        recipe.string_id = core::EngineString("pt_scouts");
        recipe.name = core::EngineString("Scouts");
        party_templates().push_back(recipe);
    }
    void TearDown() override
    {
        // The template list is shared by the whole program, so it is emptied before another test
        // can find this entry.
        party_templates().clear();
        WorldMapTest::TearDown();
    }

    // Gives -1 off the map, where there is no face to index.
    static int32_t region_at(float x, float y)
    {
        const int32_t face = find_map_face_id(x, y, -1);
        return face < 0 ? -1 : map_mesh()->faces[static_cast<size_t>(face)].region;
    }
};

TEST_F(MapPlacementTest, ASpawnedPartyLandsWithinTheSpawnRadiusInTheRegionOfThePoint)
{
    core::crt_srand(11);
    // Around (3.5, 8.5) this allows x from 1 to 6 and y from 6 to 11, all on the map.
    campaign().spawn_radius = 2.5f;
    const core::Vec2 point{3.5f, 8.5f};  // the western plain
    for (int32_t i = 0; i < 40; ++i) {
        const int32_t id = campaign().spawn_party_near(point, 0);
        // Stops the test here on failure, since the next line dereferences the party.
        ASSERT_TRUE(campaign().party_exists(id));
        const Party& spawned = *campaign().get_party(id);
        EXPECT_LE(std::hypot(spawned.position.x - point.x, spawned.position.y - point.y), 2.5f + 1e-4f);
        EXPECT_EQ(region_at(spawned.position.x, spawned.position.y), region_at(point.x, point.y));
    }
}

TEST_F(MapPlacementTest, APartyPlacedNearAPointStandsOnTheFaceThereAtItsHeight)
{
    core::crt_srand(5);
    const int32_t id = make_party({regulars(4)}, 1.5f, 1.5f);
    // The party must be live before the call, or place_party_near would leave it where it is.
    campaign().get_party(id)->live = kPartyLive;
    const core::Vec2 point{14.5f, 2.5f};  // east of the mountain wall
    campaign().place_party_near(1.0f, point, id);

    const Party& placed = *campaign().get_party(id);
    EXPECT_LE(std::hypot(placed.position.x - point.x, placed.position.y - point.y), 1.0f + 1e-4f);
    // The face is looked up again from the final position, so the stored face, terrain and height
    // are checked against the mesh and not against each other.
    const int32_t face = find_map_face_id(placed.position.x, placed.position.y, -1);
    ASSERT_GE(face, 0);
    EXPECT_EQ(placed.current_face, face);
    EXPECT_EQ(placed.current_terrain, map_mesh()->faces[static_cast<size_t>(face)].kind);
    EXPECT_NEAR(placed.position.z, map_face_height(face, placed.position.x, placed.position.y), 1e-4f);
    // Waypoint and destination move along with the party, so no march towards its old place
    // remains.
    EXPECT_FLOAT_EQ(placed.next_waypoint.x, placed.position.x);
    EXPECT_FLOAT_EQ(placed.destination_point.y, placed.position.y);
}

TEST_F(MapPlacementTest, PlacingAPartyThatIsNotLiveChangesNothing)
{
    const int32_t id = make_party({regulars(4)}, 1.5f, 1.5f);
    // Covers two kinds of dead id: one whose party was removed and one, 999, that was never made.
    campaign().parties.remove(id);
    campaign().place_party_near(1.0f, core::Vec2{14.5f, 2.5f}, id);
    campaign().place_party_near(1.0f, core::Vec2{14.5f, 2.5f}, 999);
    // A removed party may or may not still be reachable; if it is, it must stand where it stood.
    if (const Party* removed = campaign().get_party(id)) {
        EXPECT_FLOAT_EQ(removed->position.x, 1.5f);
        EXPECT_FLOAT_EQ(removed->position.y, 1.5f);
    }
}

}  // namespace
}  // namespace zyn::campaign
