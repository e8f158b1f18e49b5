// The sun and fill lights of a scene: where the sun stands by the hour,
// the fill light beside it, clouds, dark scenes, the skybox's no-shadow
// flag and the campaign's forced colours.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/light.h"
#include "core/math/math_constants.h"
#include "scene/lighting/campaign_lighting.h"
#include "scene/lighting/scene_sun_lights.h"
#include "scene/scene.h"
#include "script/records/skybox.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"

namespace zyn::scene {

namespace {

constexpr float kDegrees = core::kDegreesToRadians;
constexpr int64_t kTicksPerHour = 100000;

// Takes the campaign's place behind the lighting seam. Tests write its public fields before they
// call light(); left alone, the clock reads 1,200,000 ticks, which is noon, and no colour is
// forced.
class FixedCampaign final : public CampaignLighting {
public:
    [[nodiscard]] int64_t campaign_ticks() const override { return ticks; }
    [[nodiscard]] SunLightOverrides overrides() const override { return forced; }

    int64_t ticks = 12 * kTicksPerHour;
    SunLightOverrides forced;
};

// Compares x, y and z only; w is left unchecked.
void expect_vec(const core::Vec4& actual, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(actual.x, x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, z, 1e-5f) << what;
}

// A directional light stands 10,000 units back along its direction.
void expect_placed_back(const core::Light& light)
{
    // The tolerance is wider than for directions because coordinates reach 10,000, where
    // neighbouring floats already lie about 0.001 apart.
    EXPECT_NEAR(light.position.x, -10000.0f * light.direction.x, 1e-2f);
    EXPECT_NEAR(light.position.y, -10000.0f * light.direction.y, 1e-2f);
    EXPECT_NEAR(light.position.z, -10000.0f * light.direction.z, 1e-2f);
}

void expect_color(const core::Color& actual, const core::Color& expected, const char* what)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// Lights one scene from a one-record skybox table and a fixed campaign. The order of the members
// matters: the log capture needs the home's path, and the guard needs the campaign, which is
// destroyed after it. The scene owns the lights; sun and fill only point at them and stay null
// until light() is called.
class SceneSunLightsTest : public ::testing::Test {
protected:
    SceneSunLightsTest()
    {
        // The members are built before this body runs, so the home and the log capture are already
        // in place when the log opens.
        EXPECT_TRUE(core::open_log());
        script::Skybox sky;
        sky.values_a = {0.0f, 30.0f, 1.0f};  // 30 degrees up
        sky.light_color = {0.8f, 0.6f, 0.4f};
        sky.light_alpha = 0.9f;
        sky.ambient_color = {0.2f, 0.3f, 0.4f};
        sky.value_b = 0.7f;
        // The bytes 0x33, 0x66 and 0x99 are the red, green and blue that the cloud test expects in
        // the ambient tint.
        sky.packed_color = 0xFF336699u;
        // Replaces the whole global table, so index 0 is the only valid one. The old table was
        // already copied when m_saved_skyboxes was initialised, and the destructor puts it back.
        script::skyboxes() = {sky};
    }
    ~SceneSunLightsTest() override { script::skyboxes() = m_saved_skyboxes; }

    // Fills in sun and fill for the tests to read. The defaults give a lit scene under skybox 0
    // with a clear sky. Tests that light more than once empty the scene before each call.
    void light(bool dark = false, int32_t skybox = 0, float cloud = 0.0f)
    {
        create_scene_sun_lights(scene, sun, fill, dark, skybox, cloud);
    }

    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    FixedCampaign campaign;
    test_support::SeamGuard<CampaignLighting> guard{campaign_lighting_seam(), &campaign};
    Scene scene;
    core::Light* sun = nullptr;
    core::Light* fill = nullptr;

private:
    std::vector<script::Skybox> m_saved_skyboxes = script::skyboxes();
};

TEST_F(SceneSunLightsTest, TheSunTurnsWithTheCampaignHour)
{
    // The height of 30 degrees splits the unit direction into a level part of 0.866 and a downward
    // part of 0.5.
    const float c = std::cos(30.0f * kDegrees);
    const float s = std::sin(30.0f * kDegrees);
    struct Case {
        int64_t hours;
        float x, y;
    };
    // The heading turns 15 degrees an hour: x is c times the sine and y is c times the cosine of
    // that angle. Hour 6 is 90 degrees and gives (c, 0); hour 18 is 270 degrees and gives (-c, 0).
    const Case cases[] = {
        {12, 0.0f, -c},           // noon: from the south
        {18, -c, 0.0f},           // evening
        {6, c, 0.0f},             // morning
        {24 * 5 + 18, -c, 0.0f},  // whole days do not count
        {0, 0.0f, c},             // midnight: from the north
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hours);
        // For 138 hours the clock reads 13,850,000 ticks. The half hour is dropped, and 138 less
        // five days of 24 leaves hour 18.
        campaign.ticks = k.hours * kTicksPerHour + kTicksPerHour / 2;  // half an hour past counts as the whole hour
        scene.clear_entities();
        light();
        ASSERT_TRUE(sun);
        EXPECT_EQ(sun->kind, core::kLightDirectional);
        expect_vec(sun->direction, k.x, k.y, -s, "direction");
        expect_placed_back(*sun);
        // The reach is twice the 10,000 units that the light stands back from the origin.
        EXPECT_EQ(sun->radius, 20000.0f);
        EXPECT_EQ(sun->flags, 0);
        EXPECT_EQ(scene.find_sun_light(), sun);
        EXPECT_EQ(scene.find_fill_light(), fill);
    }
}

TEST_F(SceneSunLightsTest, TheFillLightComesFromTheSideWithHalfTheAmbientColour)
{
    light();
    ASSERT_TRUE(fill);
    // At noon the sun's heading is (0, -1); turned by 3.5 radians.
    const float g = std::sin(3.5f);
    const float k = -std::cos(3.5f);
    // Turning (0, -1) by 3.5 radians gives about (-0.351, 0.936), a heading of length 1. With the
    // drop of 0.9 the length is the root of 1.81, about 1.345, so the direction is about (-0.261,
    // 0.696, -0.669).
    const float length = std::sqrt(g * g + k * k + 0.81f);
    expect_vec(fill->direction, g / length, k / length, -0.9f / length, "direction");
    expect_placed_back(*fill);
    EXPECT_EQ(fill->kind, core::kLightDirectional);
    EXPECT_EQ(fill->flags, core::kLightFill);
    EXPECT_EQ(fill->radius, 20000.0f);
    // Only red, green and blue are halved; the alpha is the record's value_b of 0.7 unchanged.
    expect_color(fill->color, core::Color(0.1f, 0.15f, 0.2f, 0.7f), "colour");
    expect_color(fill->second_color, fill->color, "second colour");
    ASSERT_EQ(scene.lights.size(), 2u);
    // The sun is added before the fill light.
    EXPECT_EQ(scene.lights[0].get(), sun);
    EXPECT_EQ(scene.lights[1].get(), fill);
}

TEST_F(SceneSunLightsTest, CloudsDimTheSunAndTintTheAmbientColour)
{
    struct Case {
        const char* what;
        float cloud;
        float cover;  // clamp(cloud x 60, 0, 1)
        bool no_fake_shadows;
    };
    const Case cases[] = {
        {"a clear sky", 0.0f, 0.0f, false},
        {"some cloud", 0.005f, 0.3f, false},
        {"full overcast", 0.02f, 1.0f, true},
        {"a negative cloud value is a clear sky", -1.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene.clear_entities();
        light(false, 0, c.cloud);
        // A cloud of 0.005 gives a cover of 0.3 and a factor of 0.7 to the power 1.5, about 0.586,
        // so the sun's red falls from 0.8 to about 0.469 while its alpha stays 0.9. A cloud of
        // 0.02 would give 1.2 unclamped, and the power of a negative base is not a number.
        const float f = std::pow(1.0f - c.cover, 1.5f);
        expect_color(sun->color, core::Color(0.8f * f, 0.6f * f, 0.4f * f, 0.9f), "sun");
        expect_color(sun->second_color, sun->color, "second colour");
        EXPECT_EQ((sun->flags & core::kLightNoFakeShadows) != 0, c.no_fake_shadows);
        // With a cover of 0.3 the tint is 0.06, and the ambient red becomes 0.2 + 0.06 x 51 / 255
        // = 0.212.
        const float tint = 0.2f * c.cover;
        const core::Color ambient(0.2f + tint * 0x33 / 255.0f, 0.3f + tint * 0x66 / 255.0f, 0.4f + tint * 0x99 / 255.0f,
                                  0.7f);
        expect_color(scene.ambient_color, ambient, "ambient");
        expect_color(scene.secondary_color, ambient, "ground ambient");
    }
}

TEST_F(SceneSunLightsTest, ASkyboxCanForbidFakeShadowsUnderABrightSun)
{
    // Changes the global record in place; the fixture's destructor undoes it.
    script::skyboxes()[0].flags = 0x10000000;
    light();
    // The flag is set by the skybox alone here, since the sky is clear and the sun keeps its full
    // colour.
    EXPECT_EQ(sun->flags, core::kLightNoFakeShadows);
    expect_color(sun->color, core::Color(0.8f, 0.6f, 0.4f, 0.9f), "the sun still shines");
}

TEST_F(SceneSunLightsTest, ADarkSceneHasABlackSunAndAFaintFill)
{
    light(true, 0, 0.0f);
    // A dark scene takes fixed colours instead of the skybox's, and its alphas are 1, not the
    // record's 0.9 and 0.7.
    expect_color(sun->color, core::Color(0.0f, 0.0f, 0.0f, 1.0f), "sun");
    expect_color(fill->color, core::Color(0.06f, 0.05f, 0.04f, 1.0f), "fill");
    expect_color(fill->second_color, fill->color, "fill's second colour");
    expect_color(scene.ambient_color, core::Color(0.03f, 0.03f, 0.03f, 1.0f), "ambient");
    expect_color(scene.secondary_color, core::Color(0.03f, 0.03f, 0.03f, 1.0f), "ground ambient");
}

TEST_F(SceneSunLightsTest, TheCampaignsForcedColoursWinWhenTheirRedIsNotNegative)
{
    struct Case {
        const char* what;
        SunLightOverrides forced;
        core::Color sun, ambient, ground;
    };
    const core::Color sky_sun(0.8f, 0.6f, 0.4f, 0.9f);
    const core::Color sky_ambient(0.2f, 0.3f, 0.4f, 0.7f);
    SunLightOverrides all;
    all.sun = core::Color(1.0f, 0.5f, 0.0f, 1.0f);
    all.ambient = core::Color(0.0f, 0.1f, 0.2f, 1.0f);  // red 0 counts
    all.ground_ambient = core::Color(0.3f, 0.3f, 0.3f, 0.5f);
    // The three colours are decided one by one: forcing the ambient colour leaves the sun and the
    // ground ambient to the skybox.
    SunLightOverrides ambient_only;
    ambient_only.ambient = core::Color(0.5f, 0.5f, 0.5f, 1.0f);
    const Case cases[] = {
        {"nothing forced", SunLightOverrides{}, sky_sun, sky_ambient, sky_ambient},
        {"everything forced", all, all.sun, all.ambient, all.ground_ambient},
        {"only the ambient colour", ambient_only, sky_sun, ambient_only.ambient, sky_ambient},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        campaign.forced = c.forced;
        scene.clear_entities();
        light();
        expect_color(sun->color, c.sun, "sun");
        expect_color(sun->second_color, c.sun, "sun's second colour");
        expect_color(scene.ambient_color, c.ambient, "ambient");
        expect_color(scene.secondary_color, c.ground, "ground ambient");
    }
    // A forced sun colour lights even a dark scene.
    campaign.forced = all;
    // Lit again as a dark scene, whose sun would otherwise be black.
    scene.clear_entities();
    light(true);
    expect_color(sun->color, all.sun, "dark scene's sun");
}

TEST_F(SceneSunLightsTest, ASkyboxIndexOutsideTheTableLightsWithAnEmptyRecord)
{
    // The table holds one record, so 1 is the first index past its end.
    for (int32_t index : {-1, 1, 1000}) {
        SCOPED_TRACE(index);
        // Without this, the message of an earlier index could still be in the log.
        log.clear();
        scene.clear_entities();
        light(false, index);
        ASSERT_TRUE(sun);
        ASSERT_TRUE(fill);
        EXPECT_TRUE(
            log.logged("No skybox " + std::to_string(index) + " for the sun lights; the scene is lit without one"));
        // An empty record puts the sun at height 0, so the whole length of the direction is level
        // and nothing points down.
        expect_vec(sun->direction, 0.0f, -1.0f, 0.0f, "on the horizon at noon");
        expect_color(sun->color, core::Color(), "no light");
        // The flag goes with a sun that gives no light, as under full overcast.
        EXPECT_EQ(sun->flags, core::kLightNoFakeShadows);
    }
}

}  // namespace

}  // namespace zyn::scene
