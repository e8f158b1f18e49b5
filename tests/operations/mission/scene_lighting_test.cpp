// The sky and lighting operations through the real executor on a mission
// with a scene: the sun and ambient colours forced on the running scene and
// kept on the campaign game until a mission starts, read back into position
// registers, the skybox choice handed to the next scene, a post effect made
// current, and the river's mud refused with a warning when it cannot be had.

#include <gtest/gtest.h>

#include <memory>

#include "campaign/game.h"
#include "campaign/game_scene_lighting.h"
#include "core/math/light.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "scene/scene.h"
#include "script/interpreter/opcodes.h"
#include "script/records/post_effect.h"

namespace zyn::operations {
namespace {

constexpr int32_t kColourRegister = 9;

class SceneLightingTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        campaign::set_game(std::make_unique<campaign::Game>());
    }
    void TearDown() override
    {
        the_mission().sun_light = nullptr;
        campaign::set_game(nullptr);
        script::set_default_post_effects();
        script::set_current_post_effect(script::default_post_effect());
        MissionOperationTest::TearDown();
    }
    core::Vec4 colour_read(uint32_t opcode)
    {
        pos(kColourRegister).set_identity();
        EXPECT_TRUE(run(opcode, {kColourRegister})) << opcode;
        return pos(kColourRegister).origin;
    }
};

void expect_colour(const core::Color& c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
}

TEST_F(SceneLightingTest, TheSunColourIsForcedOnTheSunAtOnceAndKeptUntilAMissionStarts)
{
    mission::Mission& m = the_mission();
    EXPECT_EQ(colour_read(script::kOpStoreSunColour).x, 0.0f);  // no sun: black
    core::Light sun;
    m.sun_light = &sun;
    ASSERT_TRUE(run(script::kOpSetSunColour, {100, 50, 0}));
    expect_colour(sun.color, 1.0f, 0.5f, 0.0f);
    expect_colour(sun.second_color, 1.0f, 0.5f, 0.0f);
    expect_colour(campaign::game()->mission_lights[0], 1.0f, 0.5f, 0.0f);
    const core::Vec4 read = colour_read(script::kOpStoreSunColour);
    EXPECT_FLOAT_EQ(read.x, 1.0f);
    EXPECT_FLOAT_EQ(read.y, 0.5f);
    EXPECT_FLOAT_EQ(read.z, 0.0f);
    // The scenes that follow take it, until a mission start lets it go.
    EXPECT_FLOAT_EQ(campaign::game_scene_lighting().overrides().sun.g, 0.5f);
    campaign::game_scene_lighting().clear_overrides();
    EXPECT_LT(campaign::game_scene_lighting().overrides().sun.r, 0.0f);
}

TEST_F(SceneLightingTest, TheAmbientColoursAreForcedOnTheSceneAndReadBack)
{
    scene::Scene& s = *the_mission().scene;
    s.ambient_color = core::Color(0.1f, 0.1f, 0.1f, 0.0f);
    s.secondary_color = core::Color(0.2f, 0.2f, 0.2f, 0.0f);
    ASSERT_TRUE(run(script::kOpSetAmbientColour, {20, 40, 60}));
    expect_colour(s.ambient_color, 0.2f, 0.4f, 0.6f);
    EXPECT_FLOAT_EQ(s.secondary_color.a, 1.0f);
    EXPECT_FLOAT_EQ(s.secondary_color.r, 0.2f);
    ASSERT_TRUE(run(script::kOpSetGroundAmbientColour, {10, 0, 30}));
    expect_colour(s.secondary_color, 0.1f, 0.0f, 0.3f);
    expect_colour(campaign::game()->mission_lights[1], 0.2f, 0.4f, 0.6f);
    expect_colour(campaign::game()->mission_lights[2], 0.1f, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ(colour_read(script::kOpStoreAmbientColour).y, 0.4f);
    EXPECT_FLOAT_EQ(colour_read(script::kOpStoreGroundAmbientColour).z, 0.3f);
    // Without a scene the registers are left as they are.
    the_mission().scene.reset();
    EXPECT_FLOAT_EQ(colour_read(script::kOpStoreAmbientColour).x, 0.0f);
}

TEST_F(SceneLightingTest, TheSkyboxChoiceGoesToTheNextScene)
{
    ASSERT_TRUE(run(script::kOpSetSkyboxOverrides, {3, 7}));
    EXPECT_EQ(the_mission().campaign.scene_overrides.skybox, 3);
    EXPECT_EQ(the_mission().campaign.scene_overrides.hdr_skybox, 7);
}

TEST_F(SceneLightingTest, APostEffectBecomesCurrentAndABadIdIsRefused)
{
    script::PostEffect dusk;
    dusk.id = "pfx_dusk";
    dusk.flags = 2;
    script::post_effects().push_back(dusk);
    script::script_record_counts().post_effects = script::post_effect_count();
    ASSERT_TRUE(run(script::kOpApplyPostEffect, {script::post_effect_count() - 1}));
    EXPECT_STREQ(script::current_post_effect().id.c_str(), "pfx_dusk");
    expect_refused({script::kOpApplyPostEffect,
                    {script::post_effect_count()},
                    "Invalid Post Effect ID: " + std::to_string(script::post_effect_count())});
}

TEST_F(SceneLightingTest, RiverMudWithoutARiverIsAWarningOnce)
{
    ASSERT_TRUE(run(script::kOpSetRiverMud, {}));
    EXPECT_TRUE(logged("Failed to change river material to mud"));
}

}  // namespace
}  // namespace zyn::operations
