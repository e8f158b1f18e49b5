// The scene pass on the recording device: a frame issues its batches' draws
// with their techniques, textures reach the device once per frame through
// the effect state manager, and each batch gets the lights in its reach.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/light.h"
#include "core/math/position.h"
#include "platform/gfx/headless/headless_effect.h"
#include "resources/effects/effect_state_manager.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/batch_lights.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// The brightness goes into all three colour channels, so the channels add up to three times its
// value. The light's kind is left at its default, which the tests below count as a point light.
core::Light point_light(float x, float y, float z, float radius, float brightness)
{
    core::Light light;
    light.position = {x, y, z, 0.0f};
    light.radius = radius;
    light.color = core::Color(brightness, brightness, brightness, 1.0f);
    return light;
}

TEST(BatchLightsTest, TheFourStrongestLightsInReachInDescendingInfluence)
{
    core::Light sun;
    sun.kind = core::kLightDirectional;
    sun.color = core::Color(5.0f, 5.0f, 5.0f, 1.0f);
    const core::Light far_away = point_light(100, 0, 0, 10, 1);
    // Influence is the sum of the colour channels divided by the squared distance: 3 x 1 / (2 x 2)
    // = 0.75.
    const core::Light near_weak = point_light(2, 0, 0, 10, 1);    // influence 3 / 4
    const core::Light near_strong = point_light(0, 2, 0, 10, 4);  // 12 / 4
    const core::Light equal_later = point_light(0, 0, 2, 10, 1);  // 3 / 4, as near_weak
    struct Case {
        const char* what;
        std::vector<const core::Light*> lights;
        bool instanced;
        // Indices count point lights alone, so the sun takes no number, and 9 fills a slot that
        // has no light.
        std::vector<int32_t> indices;
        int32_t count;
    };
    // In the last case near_weak, far_away, near_strong and equal_later are numbered 0 to 3.
    // far_away is out of reach. near_strong leads with 3, then equal_later and near_weak tie at
    // 0.75 and the later one goes first, giving 2, 3, 0.
    const Case cases[] = {
        {"no light in reach", {&sun, &far_away}, false, {9, 9, 9, 9}, 0},
        {"an instanced shader takes lights out of reach", {&sun, &far_away}, true, {0, 9, 9, 9}, 1},
        {"strongest first, the later of equal ones ahead",
         {&sun, &near_weak, &far_away, &near_strong, &equal_later},
         false,
         {2, 3, 0, 9},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table holds const pointers while select_batch_lights takes a list of non-const ones,
        // so the list is built again for each case.
        std::vector<core::Light*> lights;
        for (const core::Light* light : c.lights)
            lights.push_back(const_cast<core::Light*>(light));
        const BatchLights chosen = select_batch_lights(lights, core::Vec3(0, 0, 0), 1.0f, c.instanced);
        EXPECT_EQ(std::vector<int32_t>(chosen.indices.begin(), chosen.indices.end()), c.indices);
        EXPECT_EQ(chosen.count, c.count);
    }
}

TEST(BatchLightsTest, OnlyTheFirstTenPointLightsCountAndAFifthIsDropped)
{
    std::vector<core::Light> store;
    for (int i = 0; i < 12; ++i)  // the later ones brighter: the last of the first ten wins
        store.push_back(point_light(1, 0, 0, 10, static_cast<float>(i + 1)));
    // The pointers are collected in a second loop because store may move its lights while it
    // grows.
    std::vector<core::Light*> lights;
    for (core::Light& light : store)
        lights.push_back(&light);
    const BatchLights chosen = select_batch_lights(lights, core::Vec3(0, 0, 0), 0.0f, false);
    // Lights 10 and 11 are the brightest but come after the first ten. Of the rest, 9, 8, 7 and 6
    // have brightness 10, 9, 8 and 7; light 5 would be the fifth and finds no slot.
    EXPECT_EQ(std::vector<int32_t>(chosen.indices.begin(), chosen.indices.end()), (std::vector<int32_t>{9, 8, 7, 6}));
    EXPECT_EQ(chosen.count, 4);
}

class ScenePassTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        install_device();
        // The headless effect is described in text and must be written before load_main_effect
        // reads it. Its parameter names have to match those the renderer sets and the tests read
        // back. The stone technique is listed second, so a draw that simply took the first
        // technique would be noticed.
        write_file("tv_2b.fxo", "zyn2_effect 1\n"
                                "technique first\n"
                                "technique stone_technique\n"
                                "parameter texture diffuse_texture\n"
                                "parameter texture normal_texture\n"
                                "parameter int iLightIndices 4\n"
                                "parameter int iLightPointCount\n"
                                "parameter float4x4 matWorld\n"
                                "parameter float4x4 matWorldViewProj\n"
                                "parameter float4 vMaterialColor\n");
        load_stone_meshes_for_drawing();
        load_main_effect();
        ASSERT_TRUE(main_effect());
        // The technique records have to exist before the materials' techniques can be resolved
        // against them.
        manager->create_technique_records();
        manager->resolve_shader_techniques();

        platform::TextureDesc desc;
        desc.width = desc.height = 4;
        desc.format = platform::PixelFormat::a8r8g8b8;
        ASSERT_EQ(device().create_texture(desc, m_texture_id), platform::GfxResult::ok);
        // The texture is filled in by hand: it is marked as loaded and given one frame with a real
        // device id, so drawing has something to bind.
        m_texture.loaded = true;
        m_texture.frames = {m_texture_id};
        stone().textures[0] = &m_texture;
        // Recording starts last, so creating the texture and loading the effect do not show up in
        // the counted calls.
        backend().record_calls(true);
    }
    void TearDown() override
    {
        // The material outlives this test's texture member, so its slot is emptied first. The
        // device texture is released only after the renderer has let go of its own device objects.
        stone().textures[0] = nullptr;
        renderer().clear_render_lists();
        renderer().release_renderer_device_objects();
        device().release_texture(m_texture_id);
        ResourceTest::TearDown();
    }
    Mesh& mesh(const char* name) { return *manager->find_mesh(core::EngineString(name)); }
    Material& stone() { return *manager->find_material(core::EngineString("stone")); }
    // Casting to a reference throws if the main effect is not the headless one, so a wrong setup
    // fails at once and not through a null pointer.
    platform::HeadlessEffect& effect() { return dynamic_cast<platform::HeadlessEffect&>(*main_effect()); }

    // Submitting a mesh is also what gets the view queued, as there is no queue_view call here.
    // The lists are cleared before returning because the view is usually a local of the caller.
    void draw(RenderView& view, std::initializer_list<Mesh*> meshes)
    {
        for (Mesh* m : meshes)
            m->submit_to_view(view, core::Position());
        ASSERT_TRUE(renderer().render_frame());
        renderer().clear_render_lists();
    }
    // An empty detail matches every call of that name; otherwise the whole detail text has to be
    // equal, not just its beginning.
    int32_t calls_named(const std::string& name, const std::string& detail = std::string())
    {
        const std::vector<platform::HeadlessCall> calls = backend().calls();
        return static_cast<int32_t>(std::count_if(calls.begin(), calls.end(), [&](const platform::HeadlessCall& call) {
            return call.name == name && (detail.empty() || call.detail == detail);
        }));
    }

    platform::TextureId m_texture_id = 0;
    Texture m_texture;
};

TEST_F(ScenePassTest, AFrameDrawsEveryBatchWithItsTechnique)
{
    RenderView view;
    draw(view, {&mesh("block"), &mesh("slab")});
    const std::vector<platform::HeadlessCall> calls = backend().calls();
    std::vector<std::string> draws;
    for (const platform::HeadlessCall& call : calls)
        if (call.name == "draw_indexed_primitive")
            draws.push_back(call.detail.substr(0, call.detail.find(' ')));
    EXPECT_EQ(draws, (std::vector<std::string>{"stone_technique", "stone_technique"}));
    EXPECT_EQ(calls_named("effect.begin", "stone_technique"), 1);                // both batches in one run of it
    // Calls with detail 0 unbind the index buffer. Taking them away leaves the real bindings, and
    // one is enough for both meshes.
    EXPECT_EQ(calls_named("set_indices") - calls_named("set_indices", "0"), 1);  // the frame's end unbinds it
    EXPECT_EQ(calls_named("set_indices", "0"), 1);
    EXPECT_EQ(effect().float_values("vMaterialColor"), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(renderer().frame_stats().skipped_batches, 0);
}

TEST_F(ScenePassTest, TheSameTextureSetTwiceInAFrameReachesTheDeviceOnce)
{
    const std::string set_on_stage_0 = "0 " + std::to_string(m_texture_id);
    // The second frame must set the texture once again. A count of 0 there would mean that the
    // filter had carried its memory over from the frame before.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        backend().clear_calls();
        RenderView view;
        draw(view, {&mesh("block"), &mesh("slab")});
        EXPECT_EQ(calls_named("set_texture", set_on_stage_0), 1);
        EXPECT_EQ(calls_named("set_vertex_shader"), 1);
        // Two draws show that the single texture call comes from filtering and not from a batch
        // that was left out.
        EXPECT_EQ(calls_named("draw_indexed_primitive"), 2);
    }
}

TEST_F(ScenePassTest, ABatchWithNoLightInReachGetsNoLightIndices)
{
    core::Light sun;
    sun.kind = core::kLightDirectional;
    core::Light far_away = point_light(500, 0, 0, 5, 1);
    core::Light close = point_light(1, 0, 0, 5, 1);
    struct Case {
        core::Light* light;
        std::vector<int32_t> indices;
        int32_t count;
    };
    // The first light is 500 away with a radius of 5, so all four slots hold 9. The second is 1
    // away and gets index 0 although it stands second in the list, because the sun is not counted.
    const Case cases[] = {{&far_away, {9, 9, 9, 9}, 0}, {&close, {0, 9, 9, 9}, 1}};
    for (const Case& c : cases) {
        RenderView view;
        view.dynamic_lights = true;
        view.lights = {&sun, c.light};
        draw(view, {&mesh("block")});
        EXPECT_EQ(effect().int_values("iLightIndices"), c.indices);
        EXPECT_EQ(effect().int_values("iLightPointCount"), (std::vector<int32_t>{c.count}));
    }
}

TEST_F(ScenePassTest, TheStateManagerFiltersRepeatsAndDropsStates)
{
    // A state manager of its own starts with nothing remembered, apart from the one the renderer
    // uses. The name hides the fixture's manager inside this test.
    EffectStateManager manager(&device());
    backend().clear_calls();
    EXPECT_EQ(manager.set_texture(3, m_texture_id), platform::GfxResult::ok);
    EXPECT_EQ(manager.set_texture(3, m_texture_id), platform::GfxResult::ok);
    EXPECT_EQ(manager.set_texture(17, m_texture_id), platform::GfxResult::ok);  // a vertex stage: uncached
    EXPECT_EQ(manager.set_texture(17, m_texture_id), platform::GfxResult::ok);
    // The call reports success although nothing is passed on, as the count of 0 further down
    // confirms.
    EXPECT_EQ(manager.set_render_state(platform::RenderState::cull_mode, 1), platform::GfxResult::ok);
    EXPECT_TRUE(manager.change_vertex_shader(5));
    EXPECT_FALSE(manager.change_vertex_shader(5));
    // The pixel shader is remembered separately from the vertex shader, so the same id 5 still
    // counts as a change here.
    EXPECT_TRUE(manager.change_pixel_shader(5));
    EXPECT_EQ(calls_named("set_texture", "3 " + std::to_string(m_texture_id)), 1);
    EXPECT_EQ(calls_named("set_texture", "17 " + std::to_string(m_texture_id)), 2);
    EXPECT_EQ(calls_named("set_render_state"), 0);
    // After forgetting, values that were filtered as repeats count as new: the texture on stage 3
    // reaches the device a second time and shader 5 is a change again.
    manager.forget_current();
    EXPECT_EQ(manager.set_texture(3, m_texture_id), platform::GfxResult::ok);
    EXPECT_TRUE(manager.change_vertex_shader(5));
    EXPECT_EQ(calls_named("set_texture", "3 " + std::to_string(m_texture_id)), 2);
}

}  // namespace

}  // namespace zyn::resources
