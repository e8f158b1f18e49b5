// A scene under the sun's shadow mapper: the light frame looks back along
// the sun's light, and the mapper's distance factor and shadow map reach
// the scene's own fields.

#include <gtest/gtest.h>

#include <memory>

#include "core/math/light.h"
#include "scene/entity_fixture.h"
#include "scene/lighting/scene_shadow_caster.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

using SceneShadowCasterTest = EntityTest;

TEST_F(SceneShadowCasterTest, TheLightFrameLooksAlongTheSunsLight)
{
    Scene scene;
    SceneShadowCaster caster(scene);
    // Each case gives the direction the light travels and the direction expected back towards the
    // sun.
    struct Case {
        const char* what;
        bool sun;
        core::Vec3 light_travels;
        core::Vec3 towards_sun;
    };
    // The light's direction is turned round and brought to unit length: (0, 0, -2) becomes (0, 0,
    // 1), and (-1, 0, -1), whose length is 1.414, becomes (0.7071, 0, 0.7071).
    const Case cases[] = {
        {"no sun: from straight above", false, {}, {0.0f, 0.0f, 1.0f}},
        {"a sun shining down", true, {0.0f, 0.0f, -2.0f}, {0.0f, 0.0f, 1.0f}},
        {"a low sun", true, {-1.0f, 0.0f, -1.0f}, {0.70710677f, 0.0f, 0.70710677f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one scene, so the sun of the case before must go first.
        scene.lights.clear();
        if (c.sun) {
            auto sun = std::make_unique<core::Light>();
            sun->kind = core::kLightDirectional;
            sun->direction = {c.light_travels.x, c.light_travels.y, c.light_travels.z, 0.0f};
            scene.lights.push_back(std::move(sun));
        }
        resources::shadow_bounds_begin(caster);
        const resources::SunShadowData& data = caster.sun_shadow();
        EXPECT_NEAR(data.light_direction.x, c.towards_sun.x, 1e-5f);
        EXPECT_NEAR(data.light_direction.y, c.towards_sun.y, 1e-5f);
        EXPECT_NEAR(data.light_direction.z, c.towards_sun.z, 1e-5f);
        EXPECT_NEAR(data.light_frame.u.z, c.towards_sun.z, 1e-5f);
        // The box starts inside out, its minimum of 10000 above its maximum of -10000, so it holds
        // no point yet.
        EXPECT_EQ(data.bounds_min.x, 10000.0f);
        EXPECT_EQ(data.bounds_max.x, -10000.0f);
    }
    // The mapper outlives this test's scene and caster, so its targets and size are reset here
    // rather than left for the next test.
    scene.lights.clear();
    resources::shadow_mapper().release();
    resources::shadow_mapper().size = 0;
}

TEST_F(SceneShadowCasterTest, TheMappersSettingsReachTheScenesFields)
{
    Scene scene;
    SceneShadowCaster caster(scene);
    caster.set_distance_factor(1000000.0f);
    EXPECT_EQ(scene.lod_factor, 1000000.0f);
    EXPECT_EQ(caster.distance_factor(), 1000000.0f);
    // The scene's address serves as a distinct non-null value, since the pointer is only compared.
    auto* marker = reinterpret_cast<resources::Texture*>(&scene);  // never dereferenced
    caster.set_shadow_map(marker, true);
    EXPECT_EQ(scene.environment.shadow_texture, marker);
    EXPECT_TRUE(scene.environment.shadow_ready);
    // Null and false must overwrite the values set above, so the fields follow the mapper in both
    // directions.
    caster.set_shadow_map(nullptr, false);
    EXPECT_EQ(scene.environment.shadow_texture, nullptr);
    EXPECT_FALSE(scene.environment.shadow_ready);
}

}  // namespace

}  // namespace zyn::scene
