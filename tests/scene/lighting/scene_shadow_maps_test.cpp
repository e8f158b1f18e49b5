// A scene's sun shadow map through the real renderer on the headless
// device: preparing it draws the scene's casters from the sun into the
// map, and a view of the scene then draws its meshes with the shadowed
// technique and the map bound; without a sun, with maps switched off or
// without static collision, views draw unshadowed.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/math/light.h"
#include "core/math/position.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless/headless_effect.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/resource_fixture.h"
#include "scene/lighting/shadow_casting_scene.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

constexpr const char* kMainEffect = "zyn2_effect 1\n"
                                    "technique stone_technique\n"
                                    "technique stone_technique_SHDW\n"
                                    "technique stone_technique_SHDWNVIDIA\n"
                                    "technique render_to_depth\n"
                                    "parameter texture diffuse_texture\n"
                                    "parameter texture shadowmap_texture\n"
                                    "parameter float4x4 matSunViewProj\n"
                                    "parameter float4x4 matWorldViewProj\n";

class SceneShadowMapTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        m_saved_shadow = config::settings::shadow_map;
        m_saved_flora = config::settings::flora;
        config::settings::shadow_map.bShadowMap = true;
        config::settings::shadow_map.iShadowMapTextureSize = 512;
        config::settings::shadow_map.iShadowMapNumPasses = 2;
        install_device();
        graphics::render_device().init_after_create();
        write_file("tv_2b.fxo", kMainEffect);
        load_meshes_for_drawing(shadow_scene_meshes("stone_technique").c_str(), "shadow.brf");
        resources::load_main_effect();
        ASSERT_TRUE(resources::main_effect());
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        backend().record_calls(true);

        m_scene = make_shadow_casting_scene(*manager);
        m_view.camera.frame.set_identity();
        m_view.camera.frame.origin = core::Vec4{0.0f, 0.0f, 30.0f, 0.0f};
    }
    void TearDown() override
    {
        resources::renderer().clear_render_lists();
        m_scene.reset();
        forget_mapper_targets();
        resources::renderer().release_renderer_device_objects();
        config::settings::shadow_map = m_saved_shadow;
        config::settings::flora = m_saved_flora;
        resources::ResourceTest::TearDown();
    }

    // The mapper lets go of its targets before the manager that owns them goes.
    static void forget_mapper_targets()
    {
        resources::shadow_mapper().release();
        resources::shadow_mapper().size = 0;
        resources::shadow_mapper().view.reset();
    }
    void add_sun(float brightness)
    {
        auto sun = std::make_unique<core::Light>();
        sun->kind = core::kLightDirectional;
        sun->direction = {0.0f, 0.0f, -1.0f, 0.0f};
        sun->color = core::Color(brightness, brightness, brightness, 1.0f);
        m_scene->add_light(std::move(sun));
    }
    // The techniques of the draws recorded since the last clear.
    std::vector<std::string> drawn_techniques()
    {
        std::vector<std::string> names;
        for (const platform::HeadlessCall& call : backend().calls())
            if (call.name == "draw_indexed_primitive")
                names.push_back(call.detail.substr(0, call.detail.find(' ')));
        return names;
    }
    size_t depth_draws()
    {
        const std::vector<std::string> names = drawn_techniques();
        return static_cast<size_t>(std::count(names.begin(), names.end(), std::string("render_to_depth")));
    }
    // Draws one frame of the scene seen from above; the techniques it drew.
    std::vector<std::string> draw_main_view()
    {
        backend().clear_calls();
        m_scene->render_to_view(m_view, true);
        EXPECT_TRUE(resources::renderer().render_frame());
        resources::renderer().clear_render_lists();
        return drawn_techniques();
    }
    platform::HeadlessEffect& effect() { return dynamic_cast<platform::HeadlessEffect&>(*resources::main_effect()); }
    // The cull mode in force at each draw recorded since the last clear, by
    // the technique drawn; `before` is the mode when the calls were cleared.
    std::vector<std::pair<std::string, uint32_t>> culls_of_draws(uint32_t before)
    {
        const std::string cull_state = std::to_string(static_cast<uint32_t>(platform::RenderState::cull_mode)) + " ";
        std::vector<std::pair<std::string, uint32_t>> culls;
        uint32_t cull = before;
        for (const platform::HeadlessCall& call : backend().calls()) {
            if (call.name == "set_render_state" && call.detail.rfind(cull_state, 0) == 0)
                cull = static_cast<uint32_t>(std::stoul(call.detail.substr(cull_state.size())));
            else if (call.name == "draw_indexed_primitive")
                culls.emplace_back(call.detail.substr(0, call.detail.find(' ')), cull);
        }
        return culls;
    }

    std::unique_ptr<Scene> m_scene;
    resources::RenderView m_view;
    config::settings::ShadowMapSettings m_saved_shadow;
    config::settings::FloraSettings m_saved_flora;
};

TEST_F(SceneShadowMapTest, TheSunsMapIsDrawnFromTheCastersAndTheScenesViewsSampleIt)
{
    add_ground_and_block_collision(*m_scene);
    add_sun(1.0f);
    backend().clear_calls();
    m_scene->prepare_shadow_maps();

    resources::ShadowMapper& mapper = resources::shadow_mapper();
    ASSERT_NE(mapper.material, nullptr);
    ASSERT_NE(mapper.depth_target, nullptr);
    EXPECT_TRUE(m_scene->environment.shadow_ready);
    EXPECT_EQ(m_scene->environment.shadow_texture, mapper.depth_target) << "hardware shadow maps sample the depth";
    // Two passes, each drawing the casters whose id falls to it: the
    // ground (id 1) in the second, the block (id 2) in the first.
    EXPECT_EQ(depth_draws(), 2u);
    EXPECT_EQ(m_scene->lod_factor, kDefaultLodFactor) << "restored after the passes";
    // The light's camera looks straight down over the collision's box,
    // from 20 units above its top.
    const core::Camera& light = m_scene->environment.shadow_camera;
    EXPECT_FALSE(light.perspective);
    EXPECT_FLOAT_EQ(light.frame.origin.z, 22.0f);
    EXPECT_FLOAT_EQ(light.far - light.near, 2.0f);
    EXPECT_FLOAT_EQ(light.right - light.left, 40.0f);

    const std::vector<std::string> drawn = draw_main_view();
    EXPECT_EQ(drawn, (std::vector<std::string>{"stone_technique_SHDWNVIDIA", "stone_technique_SHDWNVIDIA"}));
    EXPECT_EQ(effect().texture_value("shadowmap_texture"), mapper.depth_target->get_d3d_texture());
}

// The map is drawn from the light with its own cull mode: none where the
// depth is sampled by hardware shadow maps, the other winding where it is
// a colour texture; the scene's views keep culling clockwise faces.
TEST_F(SceneShadowMapTest, TheMapIsDrawnWithTheShadowCullModeAndViewsCullClockwise)
{
    add_ground_and_block_collision(*m_scene);
    add_sun(1.0f);
    struct Case {
        bool hardware_shadow_maps;
        uint32_t map_cull;
    };
    const bool hardware = graphics::render_device().hardware_shadow_maps;
    for (const Case& c : {Case{true, platform::kCullNone}, Case{false, platform::kCullCounterClockwise}}) {
        SCOPED_TRACE(c.hardware_shadow_maps);
        forget_mapper_targets();
        graphics::render_device().hardware_shadow_maps = c.hardware_shadow_maps;
        backend().clear_calls();
        const uint32_t before = graphics::render_device().current_cull;
        m_scene->prepare_shadow_maps();
        const auto map_draws = culls_of_draws(before);
        ASSERT_EQ(map_draws.size(), 2u);
        for (const auto& [technique, cull] : map_draws) {
            EXPECT_EQ(technique, "render_to_depth");
            EXPECT_EQ(cull, c.map_cull);
        }
        const uint32_t after_map = graphics::render_device().current_cull;
        (void)draw_main_view();
        const auto view_draws = culls_of_draws(after_map);
        ASSERT_EQ(view_draws.size(), 2u);
        for (const auto& [technique, cull] : view_draws)
            EXPECT_EQ(cull, platform::kCullClockwise) << technique;
    }
    graphics::render_device().hardware_shadow_maps = hardware;
}

TEST_F(SceneShadowMapTest, ViewsDrawUnshadowedWithoutASunMapsOrStaticCollision)
{
    struct Case {
        const char* what;
        bool collision;
        float sun;  // brightness; 0: no sun light at all
        bool maps_on;
        bool ready;
        size_t depth_draws;
    };
    const Case cases[] = {
        {"a dark sun casts no shadow", true, 0.05f, true, true, 2},
        {"no sun: the map is drawn from above but nothing is lit to shadow", true, 0.0f, true, true, 2},
        {"shadow maps switched off", true, 1.0f, false, false, 0},
        {"no static collision: nothing to cover", false, 1.0f, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_scene = make_shadow_casting_scene(*manager);
        forget_mapper_targets();
        config::settings::shadow_map.bShadowMap = c.maps_on;
        if (c.collision)
            add_ground_and_block_collision(*m_scene);
        if (c.sun > 0.0f)
            add_sun(c.sun);
        backend().clear_calls();
        m_scene->prepare_shadow_maps();
        EXPECT_EQ(m_scene->environment.shadow_ready, c.ready);
        EXPECT_EQ(depth_draws(), c.depth_draws);
        EXPECT_EQ(draw_main_view(), (std::vector<std::string>{"stone_technique", "stone_technique"}));
    }
}

TEST_F(SceneShadowMapTest, AMapTheDeviceCouldNotMakeIsMadeAtTheNextPreparation)
{
    add_ground_and_block_collision(*m_scene);
    add_sun(1.0f);
    backend().fail_object_creations(platform::HeadlessObjectKind::texture, 1000);
    m_scene->prepare_shadow_maps();
    backend().fail_object_creations(platform::HeadlessObjectKind::texture, 0);
    EXPECT_FALSE(m_scene->environment.shadow_ready);
    EXPECT_EQ(logged("Unable to create shadowmap resources"), 1);
    EXPECT_EQ(draw_main_view(), (std::vector<std::string>{"stone_technique", "stone_technique"}));

    m_scene->prepare_shadow_maps();
    EXPECT_TRUE(m_scene->environment.shadow_ready);
    EXPECT_EQ(draw_main_view(), (std::vector<std::string>{"stone_technique_SHDWNVIDIA", "stone_technique_SHDWNVIDIA"}));
}

TEST_F(SceneShadowMapTest, ASceneThatGoesIsForgottenByTheMapper)
{
    add_ground_and_block_collision(*m_scene);
    add_sun(1.0f);
    m_scene->prepare_shadow_maps();
    ASSERT_NE(resources::shadow_mapper().scene, nullptr);
    m_scene.reset();
    EXPECT_EQ(resources::shadow_mapper().scene, nullptr);
    float lit = 0.0f;
    EXPECT_FALSE(resources::sample_sun_shadow(core::Vec3(0.0f, 0.0f, 0.0f), lit)) << "no current shadow scene";
    EXPECT_EQ(lit, 1.0f);
}

}  // namespace

}  // namespace zyn::scene
