// The world map's light and water in the campaign step: the colours blend
// toward the day's or the night's each frame, the lit entities, the sun and
// the map scene take them, and the water meshes' textures scroll.

#include <gtest/gtest.h>

#include <memory>

#include "campaign/clock/campaign_clock_fixture.h"
#include "core/math/light.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

// Sets the game's colours and clocks by hand, runs one lighting update or campaign step, and
// compares the results with sums worked out in the expectations. The fixture fixes the application
// frame at half a second, so a colour ends at 0.45 of its target plus 0.55 of its start. The
// campaign clock picks day or night. Tests lend the game pointers to their own local meshes,
// entities and light, and must take them back before those locals go.
class MapLightingTest : public CampaignClockTest {
protected:
    void SetUp() override
    {
        CampaignClockTest::SetUp();
        core::clock_delta[core::kApplicationClock] = 0.5f;  // a blend weight of 0.45
    }
    static void set_hour_of_day(int64_t hour)
    {
        // One hour is 100000 ticks, so hour 12 sets the clock to 1200000.
        core::clock_ticks[core::kCampaignClock] = static_cast<uint64_t>(hour * 100000);
    }
};

// Compares red, green and blue within 1e-5 and leaves alpha out; a test that cares about alpha
// checks it itself.
void expect_colour(const core::Color& colour, float r, float g, float b, const char* what)
{
    EXPECT_NEAR(colour.r, r, 1e-5f) << what;
    EXPECT_NEAR(colour.g, g, 1e-5f) << what;
    EXPECT_NEAR(colour.b, b, 1e-5f) << what;
}

}  // namespace

TEST_F(MapLightingTest, TheColoursBlendTowardTheDaysUnderAClearSkyAndTowardTheNights)
{
    Game& game = campaign();
    game.cloudiness = 0.4f;
    game.haze = 0.5f;  // k = 3.3 - 0.8 - 0.5 = 2; fog lightened by (2 + 1) x 0.08 = 0.24
    set_hour_of_day(12);
    // A black start leaves target x 0.45, while the white start of the light adds 0.55: red ends
    // at 0.65 x 0.45 + 0.55 = 0.8425.
    game.map_ambient = core::Color{0.0f, 0.0f, 0.0f, 1.0f};
    game.map_light = core::Color{1.0f, 1.0f, 1.0f, 1.0f};
    game.map_fog = core::Color{0.0f, 0.0f, 0.0f, 1.0f};
    game.update_map_lighting();
    expect_colour(game.map_ambient, 0.678f * 0.45f, 0.6f * 0.45f, 0.396f * 0.45f, "day ambient");
    expect_colour(game.map_light, 0.65f * 0.45f + 0.55f, 0.68f * 0.45f + 0.55f, 0.71f * 0.45f + 0.55f, "day light");
    expect_colour(game.map_fog, 0.48f * 0.45f, 0.52f * 0.45f, 0.68f * 0.45f, "day fog");
    EXPECT_EQ(game.map_ambient.a, 1.0f);

    set_hour_of_day(23);
    // The first update overwrote the colours, so they are set again before the night's blend is
    // measured.
    game.map_ambient = core::Color{1.0f, 1.0f, 1.0f, 1.0f};
    game.map_light = core::Color{0.0f, 0.0f, 0.0f, 1.0f};
    game.map_fog = core::Color{0.0f, 0.0f, 0.0f, 1.0f};
    game.update_map_lighting();
    expect_colour(game.map_ambient, 0.095f * 0.45f + 0.55f, 0.116f * 0.45f + 0.55f, 0.24f * 0.45f + 0.55f,
                  "night ambient");
    expect_colour(game.map_light, 0.11f * 0.45f, 0.18f * 0.45f, 0.25f * 0.45f, "night light");
    expect_colour(game.map_fog, 0.035f * 0.45f, 0.04f * 0.45f, 0.14f * 0.45f, "night fog");
}

TEST_F(MapLightingTest, TheLitEntitiesTheSunAndTheMapSceneTakeTheBlendedColours)
{
    load_fixture_map();
    Game& game = campaign();
    // This overrides the half second from SetUp, giving the blend no weight.
    core::clock_delta[core::kApplicationClock] = 0.0f;  // nothing blends: the colours as they are
    set_hour_of_day(12);
    game.map_ambient = core::Color{0.5f, 0.25f, 0.0f, 1.0f};
    game.map_fog = core::Color{0.75f, 0.25f, 0.125f, 1.0f};
    scene::Entity lit;
    lit.add_mesh(std::make_unique<resources::Mesh>());
    scene::Entity terrain;
    terrain.add_mesh(std::make_unique<resources::Mesh>());
    core::Light sun;
    // The game keeps plain pointers to this test's locals, so they are cleared again straight
    // after the update.
    game.map_lit_entities = {&lit};
    game.map_terrain_entity = &terrain;
    game.map_scene_settings = &sun;
    game.update_map_lighting();
    game.map_lit_entities.clear();
    game.map_terrain_entity = nullptr;
    game.map_scene_settings = nullptr;

    // (fog + ambient) x 256, clamped: 320 -> 255, 128, 32.
    EXPECT_EQ(lit.meshes[0]->color, 0xFFFF8020u);
    EXPECT_EQ(terrain.meshes[0]->color, 0xFFFF8020u);
    // The sun takes the ambient colour in both of its slots, the scene the fog colour in both.
    expect_colour(sun.color, 0.5f, 0.25f, 0.0f, "sun");
    expect_colour(sun.second_color, 0.5f, 0.25f, 0.0f, "sun");
    expect_colour(map_scene()->ambient_color, 0.75f, 0.25f, 0.125f, "scene");
    expect_colour(map_scene()->secondary_color, 0.75f, 0.25f, 0.125f, "scene");
}

TEST_F(MapLightingTest, EachStepScrollsTheWaterByItsKindAndGivesItTheApplicationTime)
{
    resources::Mesh ocean;
    resources::Mesh foam;
    resources::Mesh reverse_foam;
    resources::Mesh river;
    MapWaterMeshes& water = campaign().map_water_meshes;
    water.ocean = {{&ocean, core::Vec2(0.0f, 0.0f)}};
    water.foam = {{&foam, core::Vec2(0.0f, 0.0f)}};
    water.reverse_foam = {{&reverse_foam, core::Vec2(0.0f, 0.0f)}};
    water.river = {{&river, core::Vec2(1.0f, 1.0f)}};
    core::clock_ticks[core::kApplicationClock] = 1234567;
    // The scroll follows the application frame, not the 0.1 passed here: the river moves by 0.5 x
    // (0.01, -0.01) from (1, 1).
    campaign().advance_campaign(0.1f);  // the application frame was 0.5 s

    struct Case {
        // A reference into the live list, so the offsets are read as the step left them.
        const MapWaterMesh& water;
        float first;
        float second;
    };
    const Case cases[] = {
        {water.ocean[0], 0.0f, -0.01f},
        {water.foam[0], 0.03f, -0.03f},  // 3 x 0.5 x (0.02, -0.02)
        {water.reverse_foam[0], 0.02f, -0.02f},
        {water.river[0], 1.005f, 0.995f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.water.offsets.x, c.first);
        EXPECT_FLOAT_EQ(c.water.offsets.y, c.second);
        // 1234567 ticks over 100000 give 12.34567.
        EXPECT_FLOAT_EQ(c.water.mesh->time_value, 12.34567f);
    }
    // Drops the pointers to the local meshes; the cases refer into these lists, so this has to
    // follow the loop.
    water = MapWaterMeshes{};
}

}  // namespace zyn::campaign
