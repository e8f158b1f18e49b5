// The rain, snow and fog scripts force on a battle, through the script
// machine: the precipitation's kind and strength with the sky darkening
// only above half strength, and the fog kept by the game, taken by the
// mission's weather, the sky record's colour and the scene's fog.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "campaign/game.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "scene/scene.h"
#include "script/records/skybox.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

constexpr uint32_t kSkyColour = 0xFF102030;
constexpr uint32_t kScriptColour = 0xFF405060;

class SceneWeatherTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        script::skyboxes().assign(2, script::Skybox{});
        script::skyboxes()[1].packed_color = kSkyColour;
        the_mission().weather.skybox = 1;
    }
    void TearDown() override
    {
        campaign::set_game(nullptr);
        MissionOperationTest::TearDown();
    }

    test_support::SettingsGuard<std::vector<script::Skybox>> m_skies{script::skyboxes()};
};

TEST_F(SceneWeatherTest, PrecipitationDarkensTheSkyOnlyAboveHalfStrength)
{
    scene::Weather& weather = the_mission().weather;
    constexpr int32_t kCalmSky = 1;
    struct Case {
        int64_t kind;
        int64_t strength;
        float strength_after;
        int32_t sky_class;
    };
    const Case cases[] = {
        {1, 50, 0.5f, kCalmSky}, {1, 51, 0.51f, 3}, {2, 100, 1.0f, 3}, {0, 80, 0.8f, kCalmSky}, {1, 0, 0.0f, kCalmSky},
    };
    for (const Case& c : cases) {
        weather.sky_class = kCalmSky;
        ASSERT_TRUE(run(script::kOpSetPrecipitation, {c.kind, c.strength}));
        EXPECT_EQ(weather.precipitation, c.kind) << c.kind << " " << c.strength;
        EXPECT_FLOAT_EQ(weather.precipitation_strength, c.strength_after) << c.kind << " " << c.strength;
        EXPECT_EQ(weather.sky_class, c.sky_class) << c.kind << " " << c.strength;
    }
}

TEST_F(SceneWeatherTest, FogReachesTheGameTheMissionTheSkyAndTheScene)
{
    campaign::set_game(std::make_unique<campaign::Game>());
    mission::Mission& m = the_mission();
    ASSERT_TRUE(run(script::kOpSetFog, {300, kScriptColour}));
    EXPECT_FLOAT_EQ(campaign::game()->mission_weather.fog_distance, 300.0f);
    EXPECT_EQ(campaign::game()->mission_weather.fog_color, kScriptColour);
    EXPECT_FLOAT_EQ(m.weather.fog_distance, 300.0f);
    EXPECT_EQ(script::skyboxes()[1].packed_color, kScriptColour) << "the sky keeps the colour for later missions";
    EXPECT_EQ(script::skyboxes()[0].packed_color, 0u);
    const resources::SceneEnvironment& fog = m.scene->environment;
    EXPECT_TRUE(fog.fog_on);
    EXPECT_FLOAT_EQ(fog.fog_end, 300.0f);
    EXPECT_FLOAT_EQ(fog.fog_density, 0.01f);
    EXPECT_EQ(fog.fog_color, kScriptColour);

    ASSERT_TRUE(run(script::kOpSetFog, {1, 0}));
    EXPECT_EQ(campaign::game()->mission_weather.fog_color, 0u);
    EXPECT_EQ(script::skyboxes()[1].packed_color, kScriptColour) << "colour 0 leaves the sky's";
    EXPECT_EQ(fog.fog_color, kScriptColour) << "and the scene takes the sky's";
    EXPECT_FLOAT_EQ(fog.fog_density, 0.95f) << "a near fog is as thick as fog gets";
}

// No sky record to keep the colour: the scene takes the script's; no scene:
// only the weather keeps the distance; no game: nothing to keep it in.
TEST_F(SceneWeatherTest, FogWithoutASkyRecordOrASceneChangesWhatThereIs)
{
    mission::Mission& m = the_mission();
    m.weather.skybox = 7;
    ASSERT_TRUE(run(script::kOpSetFog, {600, kScriptColour}));
    EXPECT_EQ(m.scene->environment.fog_color, kScriptColour);
    EXPECT_FLOAT_EQ(m.scene->environment.fog_end, 600.0f);
    EXPECT_EQ(script::skyboxes()[1].packed_color, kSkyColour);

    m.scene.reset();
    m.weather.skybox = -1;
    ASSERT_TRUE(run(script::kOpSetFog, {250, kScriptColour}));
    EXPECT_FLOAT_EQ(m.weather.fog_distance, 250.0f);
    EXPECT_EQ(campaign::game(), nullptr);
    EXPECT_FALSE(logged("SCRIPT ERROR"));
}

}  // namespace
}  // namespace zyn::operations
