// The water's mirror view through the renderer on the headless device: a
// main view that shows water takes a reflection view and its two targets,
// the mirror draws into them, the water samples the reflection, and the
// pool gets every view and target back once when the main view goes back.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tasks/game_clock.h"
#include "core/math/position.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless/headless_effect.h"
#include "resources/resource_fixture.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/effects/shader.h"
#include "resources/materials/texture.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

constexpr uint32_t kShaderWater = 0x100;

class SceneReflectionTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        m_saved_reflections = config::settings::reflections;
        config::settings::reflections.iReflectionsMode = 2;
        config::settings::reflections.iReflectionsTextureSize = 128;
        install_device();
        graphics::render_device().init_after_create();
        write_file("tv_2b.fxo", "zyn2_effect 1\n"
                                "technique stone_technique\n"
                                "parameter texture env_texture\n"
                                "parameter float4x4 matWaterWorldViewProj\n"
                                "parameter float4x4 matWorld\n");
        load_stone_meshes_for_drawing();
        resources::load_main_effect();
        ASSERT_TRUE(resources::main_effect());
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        manager->find_material(core::EngineString("stone"))->shader->flags |= kShaderWater;
        backend().record_calls(true);
    }
    void TearDown() override
    {
        config::settings::reflections = m_saved_reflections;
        resources::renderer().clear_render_lists();
        manager->free_render_views();
        resources::renderer().release_renderer_device_objects();
        graphics::render_device().free_render_state_objects();
        resources::ResourceTest::TearDown();
    }

    // A pond: the water mesh (a unit box) raised to the height.
    resources::Mesh& add_water(Scene& scene, float height = 0.0f)
    {
        Entity* pond = scene.add_entity();
        core::Position frame;
        frame.set_identity();
        frame.origin.z = height;
        pond->set_frame_scaled(frame, core::Vec3{1.0f, 1.0f, 1.0f});
        pond->add_mesh(manager->find_mesh(core::EngineString("block"))->create_copy());
        return *pond->meshes.back();
    }
    // A main view from the pool, looking down on the origin from 10 up.
    resources::RenderView* acquire_main_view()
    {
        resources::RenderView* view = manager->acquire_render_view();
        view->is_main_view = true;
        view->dynamic_lights = true;  // a whole scene's view: particles and reflections
        view->viewport = {0, 0, 64, 64, 0.0f, 1.0f};
        view->camera.frame.set_identity();
        view->camera.frame.origin = {0.0f, 0.0f, 10.0f, 0.0f};
        return view;
    }
    platform::HeadlessEffect& effect() { return dynamic_cast<platform::HeadlessEffect&>(*resources::main_effect()); }
    std::vector<std::string> calls(const std::string& name)
    {
        std::vector<std::string> out;
        for (const platform::HeadlessCall& call : backend().calls())
            if (call.name == name)
                out.push_back(call.detail);
        return out;
    }
    [[nodiscard]] size_t times_pooled(const resources::RenderView* view) const
    {
        return static_cast<size_t>(std::count(manager->free_views.begin(), manager->free_views.end(), view));
    }

    config::settings::ReflectionsSettings m_saved_reflections;
};

TEST_F(SceneReflectionTest, WaterIsDrawnWithTheReflectionItsMainViewTook)
{
    Scene scene;
    add_water(scene);

    // A view that is not the main view takes no reflection, so its water
    // is left out while reflections are on.
    resources::RenderView* side = acquire_main_view();
    side->is_main_view = false;
    scene.render_to_view(*side, false);
    EXPECT_EQ(side->linked_view, nullptr);
    ASSERT_TRUE(resources::renderer().render_frame());
    EXPECT_TRUE(calls("draw_indexed_primitive").empty());
    manager->release_render_view(side);

    backend().clear_calls();
    resources::RenderView* view = acquire_main_view();
    scene.render_to_view(*view, true);
    resources::RenderView* mirror = view->linked_view;
    ASSERT_TRUE(mirror);
    resources::Texture* reflection = view->reflection_texture;
    resources::Texture* depth = view->second_render_texture;
    ASSERT_TRUE(reflection);
    ASSERT_TRUE(depth);
    EXPECT_EQ(reflection->width, 128u);
    EXPECT_EQ(depth->format, platform::PixelFormat::d16);
    EXPECT_EQ(mirror->current_color_target, reflection) << "the mirror draws into the main view's targets";
    EXPECT_EQ(mirror->current_depth_target, depth);
    EXPECT_TRUE(mirror->clip_plane_enabled);
    ASSERT_NE(reflection->get_d3d_texture(), 0u);

    ASSERT_TRUE(resources::renderer().render_frame());
    const std::vector<std::string> targets = calls("set_render_target");
    EXPECT_NE(std::find(targets.begin(), targets.end(), "0 " + std::to_string(reflection->target_surface)),
              targets.end())
        << "the mirror view was drawn into the reflection";
    ASSERT_EQ(calls("draw_indexed_primitive").size(), 1u) << "the main view's water (the mirror leaves it out)";
    EXPECT_EQ(effect().texture_value("env_texture"), reflection->get_d3d_texture());
    EXPECT_EQ(effect().float_values("matWaterWorldViewProj").size(), 16u);

    // The next frame reuses the same mirror and targets.
    scene.render_to_view(*view, true);
    EXPECT_EQ(view->linked_view, mirror);
    EXPECT_EQ(view->reflection_texture, reflection);
    ASSERT_TRUE(resources::renderer().render_frame());
    manager->release_render_view(view);
}

TEST_F(SceneReflectionTest, ThePoolGetsTheMainViewItsMirrorAndTheirTargetsBackOnce)
{
    resources::RenderView* view = acquire_main_view();
    resources::RenderView* mirror = nullptr;
    resources::Texture* reflection = nullptr;
    resources::Texture* depth = nullptr;
    {
        Scene scene;
        add_water(scene);
        scene.render_to_view(*view, true);
        ASSERT_TRUE(resources::renderer().render_frame());
        mirror = view->linked_view;
        reflection = view->reflection_texture;
        depth = view->second_render_texture;
        ASSERT_TRUE(mirror && reflection && depth);
        manager->release_render_view(view);
        manager->recycle_render_views();
    }  // the scene holds nothing of the reflection: its end releases nothing
    EXPECT_EQ(times_pooled(view), 1u);
    EXPECT_EQ(reflection->in_use, 0);
    EXPECT_EQ(depth->in_use, 0);

    // Someone else takes the reflection's colour texture before the mirror
    // is recycled; the mirror must not let go of it for them.
    resources::Texture* taken = manager->acquire_render_target_texture(128, 128, platform::PixelFormat::x8r8g8b8,
                                                                       resources::TextureKind::color_target, 0, 0);
    EXPECT_EQ(taken, reflection);
    manager->recycle_render_views();
    EXPECT_EQ(times_pooled(view), 1u);
    EXPECT_EQ(times_pooled(mirror), 1u);
    EXPECT_EQ(mirror->current_color_target, nullptr);
    EXPECT_EQ(mirror->current_depth_target, nullptr);
    EXPECT_EQ(taken->in_use, 1) << "still the new owner's";
    taken->in_use = 0;

    // The two views come out of the pool as two different views.
    resources::RenderView* first = manager->acquire_render_view();
    resources::RenderView* second = manager->acquire_render_view();
    EXPECT_NE(first, second);
    manager->release_render_view(first);
    manager->release_render_view(second);
}

TEST_F(SceneReflectionTest, WaterGivesTheSceneItsLevelAndRunsItsWavesOnMissionTime)
{
    const uint64_t saved_clock = core::clock_ticks[core::kMissionClock];
    core::clock_ticks[core::kMissionClock] = 40 * 100000 + 1000000000ull * 3;  // 40 s past a wrap of the clock
    struct Case {
        const char* what;
        int32_t mode;
        uint32_t flags;
        float level;  // the scene's water level afterwards
        float time;   // the water mesh's time value afterwards
    };
    const float untouched = resources::SceneEnvironment().water_level;
    const float surface = manager->find_mesh(core::EngineString("block"))->get_positions().front().current.z + 2.0f;
    const Case cases[] = {
        {"reflections on", 2, 0, surface, 30.0f},
        {"water taken at zero", 2, resources::kViewWaterAtZero, 0.0f, 30.0f},
        {"reflections off: water is not looked for", 0, 0, untouched, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        config::settings::reflections.iReflectionsMode = c.mode;
        Scene scene;
        resources::Mesh& water = add_water(scene, 2.0f);
        resources::RenderView* view = acquire_main_view();
        view->flags = c.flags;
        scene.render_to_view(*view, true);
        EXPECT_FLOAT_EQ(scene.environment.water_level, c.level);
        EXPECT_FLOAT_EQ(water.time_value, c.time);
        EXPECT_EQ(water.create_copy()->time_value, c.time) << "copies carry it";
        ASSERT_TRUE(resources::renderer().render_frame());
        manager->release_render_view(view);
    }
    core::clock_ticks[core::kMissionClock] = saved_clock;
}

}  // namespace

}  // namespace zyn::scene
