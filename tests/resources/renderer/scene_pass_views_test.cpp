// The scene pass's per-view work on the recording device: fog from the
// scene's environment, the post effect's light factors, water and its
// reflection, the linked view's matrices, the early-Z depth pre-pass, and
// runs of equal batches drawn as instances.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/light.h"
#include "core/math/position.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "platform/gfx/headless/headless_effect.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/effects/main_effect.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/post_effects/post_effects.h"
#include "resources/renderer/batch_lights.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/scene_environment.h"
#include "resources/renderer/view_matrices.h"
#include "resources/resource_fixture.h"
#include "script/records/post_effect.h"

namespace zyn::resources {

namespace {

// Set on the stone shader by the water test, so that the batches drawn with it count as water.
constexpr uint32_t kShaderWater = 0x100;
// Set on a material to keep its batches out of the depth pre-pass.
constexpr uint32_t kMaterialNoDepthWrite = 0x8;
// A material of a skinned shader, for the skinned meshes drawn here.
constexpr const char* kScenePassSkinnedHide = R"(
shader skinned
  flags 0xA0000000
  technique stone_technique
end
material hide
  shader skinned
end)";

// Render states carry 32-bit integers, so a float state is recorded as its bit pattern. Copying
// the bytes turns it back without breaking the aliasing rules: 0x41200000 gives 10.0f.
float float_of(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The tests look at a frame in two ways. The recorded calls give its history, such as each draw
// and each target bound, while the headless effects and device hold just the value set last. A
// test that draws several frames has to clear the calls, or allow for the earlier ones, before it
// counts them.
class ScenePassViewsTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // The settings are global and the water test changes the reflection mode, so TearDown()
        // puts this copy back.
        m_saved_reflections = config::settings::reflections;
        install_device();
        graphics::render_device().init_after_create();  // the caps: instancing needs vertex shader 3
        // The effect has one technique, stone_technique, so the shaders the tests add later name
        // it too. A parameter has to be declared here before a test can read its value back, as
        // with vSunColor or matWorldArray.
        write_file("tv_2b.fxo", "zyn2_effect 1\n"
                                "technique stone_technique\n"
                                "parameter texture diffuse_texture\n"
                                "parameter texture env_texture\n"
                                "parameter texture depth_texture\n"
                                "parameter bool use_depth_effects\n"
                                "parameter float far_clip_Inv\n"
                                "parameter float fFogDensity\n"
                                "parameter float spec_coef\n"
                                "parameter float4 vSunColor\n"
                                "parameter float4 vAmbientColor\n"
                                "parameter float4x4 matWaterViewProj\n"
                                "parameter float4x4 matViewProj\n"
                                "parameter float4x4 matWorld\n"
                                "parameter float4x4 matWorldArray 64\n");
        load_stone_meshes_for_drawing();
        load_main_effect();
        ASSERT_TRUE(main_effect());
        // The records come first and the shaders are then resolved against them. A test that loads
        // more shaders afterwards has to run both steps again.
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        // Recording starts last, so the device calls made by the loading above do not mix with
        // those of the frames.
        backend().record_calls(true);
    }
    void TearDown() override
    {
        config::settings::reflections = m_saved_reflections;
        // The post effect, the flags and the instancing switch are global state, so they go back
        // to their plain values before the next test.
        script::set_current_post_effect(script::default_post_effect());
        graphics::render_device().post_effect_flags = 0;
        post_effect_passes() = PostEffectPasses();  // its targets die with the manager
        renderer().set_instancing(false);
        graphics::graphics_manager().force_reset = false;
        // The lists, the renderer's device objects and the state objects go before the base
        // fixture is torn down, because the manager they depend on dies there.
        renderer().clear_render_lists();
        renderer().release_renderer_device_objects();
        graphics::render_device().free_render_state_objects();
        ResourceTest::TearDown();
    }
    // The name must belong to a loaded mesh, as the pointer found is dereferenced at once. This is
    // the loaded mesh itself and not a copy, so a change made through it is seen by later draws in
    // the same test.
    Mesh& mesh(const char* name) { return *manager->find_mesh(core::EngineString(name)); }
    Material& stone() { return *manager->find_material(core::EngineString("stone")); }
    // A cast to a reference throws std::bad_cast when the main effect is not a headless one, so a
    // wrong device shows up at once.
    platform::HeadlessEffect& effect() { return dynamic_cast<platform::HeadlessEffect&>(*main_effect()); }

    // A copy of the mesh skinned by the skeleton with one bone moved to the
    // origin; the animator must outlive the drawing.
    std::unique_ptr<Mesh> posed_copy(const char* name, const char* skeleton, int32_t bone, const core::Vec4& origin,
                                     SkeletonAnimator& animator)
    {
        // Only the copy is skinned, which leaves the loaded mesh unposed for later copies. The
        // order matters: the bone's local frame is written before compute_world_frames() works
        // from it, and the mesh is skinned last, from the finished frames.
        std::unique_ptr<Mesh> copy = mesh(name).create_copy();
        animator.bind_skeleton(*manager->find_skeleton(core::EngineString(skeleton)));
        animator.physics_driven = true;
        animator.bone(bone).local_frame.origin = origin;
        animator.compute_world_frames();
        animator.skin_mesh(*copy);
        return copy;
    }

    // Draws a frame of the main view holding the mesh alone.
    void draw_alone(Mesh& m)
    {
        // The view lives on the stack, so the frame is drawn and the render lists are cleared
        // before it goes out of scope.
        RenderView view;
        make_main_view(view);
        submit(view, m);
        draw_frame();
    }

    // The x offset doubles as a tag for the batch. It ends up in m[3][0] of the world matrix and
    // in the first float of the instance record, where the tests look for it.
    void submit(RenderView& view, Mesh& m, float x = 0.0f)
    {
        core::Position at;
        at.origin.x = x;
        m.submit_to_view(view, at);
    }
    void draw_frame()
    {
        // A failed ASSERT leaves this helper but not the test that called it. The lists are then
        // left for TearDown() to clear; otherwise they are emptied here, so that the next frame of
        // the test starts with none.
        ASSERT_TRUE(renderer().render_frame());
        renderer().clear_render_lists();
    }
    std::vector<std::string> details(const std::string& name)
    {
        // Gives the details of the calls with exactly this name, in the order they were made since
        // the calls were last cleared. The list is empty when there were none, which some tests
        // check for.
        std::vector<std::string> out;
        for (const platform::HeadlessCall& call : backend().calls())
            if (call.name == name)
                out.push_back(call.detail);
        return out;
    }
    std::vector<std::string> drawn_techniques()
    {
        std::vector<std::string> out;
        // The technique is the first word of a draw's detail. There is one entry for each draw
        // call, so an instanced draw of three meshes counts once.
        for (const std::string& detail : details("draw_indexed_primitive"))
            out.push_back(detail.substr(0, detail.find(' ')));
        return out;
    }
    // The last value the frame gave the render state.
    float last_float_state(platform::RenderState state)
    {
        // The space belongs to the prefix: without it state 3 would also match a detail that
        // begins with "36". What follows is the value as a decimal number, so "36 1092616192"
        // gives 10.0f for state 36. A state that was not set gives -1, which no fog case expects.
        const std::string prefix = std::to_string(static_cast<uint32_t>(state)) + " ";
        float value = -1.0f;
        for (const std::string& detail : details("set_render_state"))
            if (detail.rfind(prefix, 0) == 0)
                value = float_of(static_cast<uint32_t>(std::stoul(detail.substr(prefix.size()))));
        return value;
    }
    // The device texture is created at once, so a test can compare its handle with the one the
    // effect was given.
    Texture* render_target(uint32_t size, platform::PixelFormat format)
    {
        Texture* texture = manager->acquire_render_target_texture(size, size, format, TextureKind::color_target, 0, 0);
        texture->create_device_resources();
        return texture;
    }

    // The early-Z effect of the depth pre-pass, installed in the renderer.
    platform::HeadlessEffect& install_early_z_effect()
    {
        // Solid and alpha-tested batches have techniques of their own, and so do normal and
        // skinned ones, which lets a test tell from the name how a batch went through the
        // pre-pass.
        write_file("earlyZ.fxo", "zyn2_effect 1\n"
                                 "technique earlyz_normal_solid_shader\n"
                                 "technique earlyz_normal_solid_shader_Instanced\n"
                                 "technique earlyz_normal_alphatested_shader\n"
                                 "technique earlyz_normal_alphatested_shader_Instanced\n"
                                 "technique earlyz_skinned_solid_shader\n"
                                 "technique earlyz_skinned_alphatested_shader\n"
                                 "parameter float far_clip\n"
                                 "parameter float alpha_ref\n"
                                 "parameter texture earlyz_alphatest_texture\n"
                                 "parameter float4x4 matViewProj\n"
                                 "parameter float4x4 matWorldViewProj\n"
                                 "parameter float4x4 matWorldArray 64\n");
        std::unique_ptr<platform::Effect> early_z;
        std::string errors;
        // EXPECT is used because the fatal ASSERT macros need a function that returns void, and
        // this one returns a reference.
        EXPECT_EQ(device().create_effect_from_file("earlyZ.fxo", {}, 0, early_z, errors), platform::GfxResult::ok);
        // The reference is taken before the pointer is moved. The move hands over ownership but
        // leaves the object where it is, so the reference holds for as long as the renderer keeps
        // this effect.
        platform::HeadlessEffect& depth_effect = dynamic_cast<platform::HeadlessEffect&>(*early_z);
        renderer().set_early_z_effect(std::move(early_z));
        return depth_effect;
    }
    // A main view of 32 × 32 texels.
    static void make_main_view(RenderView& view)
    {
        view.is_main_view = true;
        view.viewport = {0, 0, 32, 32, 0.0f, 1.0f};
        // The depth tests read this distance back as far_clip, 400, and as far_clip_Inv, 1/400.
        view.camera.far = 400.0f;
    }

    config::settings::ReflectionsSettings m_saved_reflections;
};

// The camera's z is compared with the water level of 5: at 10 and at exactly 5 the fog above the
// water applies, at 4 the underwater fog. With underwater_invert set the answer flips, so a camera
// at 10 gets the underwater fog. The two sets share no value, so each number checked tells which
// set was used.
TEST_F(ScenePassViewsTest, FogFollowsTheWaterLineOfTheCamera)
{
    SceneEnvironment environment;
    environment.fog_on = true;
    environment.fog_start = 10.0f;
    environment.fog_end = 100.0f;
    environment.fog_density = 0.25f;
    environment.water_level = 5.0f;
    environment.underwater_fog_start = 1.0f;
    environment.underwater_fog_end = 20.0f;
    environment.underwater_fog_density = 0.75f;
    struct Case {
        const char* name;
        float camera_z;
        bool invert;
        float start, end, density;
    };
    const Case cases[] = {
        {"above the water", 10.0f, false, 10.0f, 100.0f, 0.25f},
        {"exactly at the water level is above it", 5.0f, false, 10.0f, 100.0f, 0.25f},
        {"below the water", 4.0f, false, 1.0f, 20.0f, 0.75f},
        {"a view looking up from below inverts the test", 10.0f, true, 1.0f, 20.0f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, last_float_state() could find the value of the case before when a frame
        // sets no fog.
        backend().clear_calls();
        RenderView view;
        view.fog = &environment;
        view.underwater_invert = c.invert;
        view.camera.frame.origin.z = c.camera_z;
        submit(view, mesh("block"));
        draw_frame();
        EXPECT_EQ(last_float_state(platform::RenderState::fog_start), c.start);
        EXPECT_EQ(last_float_state(platform::RenderState::fog_end), c.end);
        EXPECT_EQ(effect().float_values("fFogDensity"), std::vector<float>{c.density});
        EXPECT_EQ(device().render_state(platform::RenderState::fog_enable), 1u);
    }
    // A material without fog switches it off for its batches.
    stone().flags |= 0x1;
    RenderView view;
    view.fog = &environment;
    submit(view, mesh("block"));
    draw_frame();
    // The environment still has its fog on and the last case left the state at 1, so a 0 here
    // shows that the material switched it off.
    EXPECT_EQ(device().render_state(platform::RenderState::fog_enable), 0u);
    stone().flags &= ~0x1u;
}

TEST_F(ScenePassViewsTest, ThePostEffectScalesAmbientSunAndSpecular)
{
    script::PostEffect lighter = script::default_post_effect();
    // The first factor scales the ambient light, the second the sun and the third the specular
    // light. They all differ, so a mix-up would show in the results.
    lighter.params_3 = {2.0f, 3.0f, 0.5f, 1.0f};
    script::set_current_post_effect(lighter);
    SceneEnvironment environment;
    core::Light sun;
    sun.kind = core::kLightDirectional;
    sun.direction = {0.0f, 0.0f, -2.0f, 0.0f};
    sun.color = core::Color(0.5f, 0.25f, 0.0f, 1.0f);
    RenderView view;
    view.fog = &environment;
    view.lights = {&sun};
    view.ambient_color[0] = view.ambient_color[1] = view.ambient_color[2] = 0.25f;
    view.ambient_color[3] = 0.7f;
    submit(view, mesh("block"));
    draw_frame();
    // The sun's four components are all multiplied by 3, its alpha too: 0.5, 0.25, 0 and 1 become
    // 1.5, 0.75, 0 and 3. The ambient colour is doubled from 0.25 to 0.5, but its alpha of 0.7 is
    // passed on as it is.
    EXPECT_EQ(effect().float_values("vSunColor"), (std::vector<float>{1.5f, 0.75f, 0.0f, 3.0f}));
    EXPECT_EQ(effect().float_values("vAmbientColor"), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.7f}));
    EXPECT_EQ(effect().float_values("spec_coef"), std::vector<float>{0.5f});
}

TEST_F(ScenePassViewsTest, WaterNeedsItsReflectionWhileReflectionsAreOn)
{
    Shader& shader = *stone().shader;
    shader.flags |= kShaderWater;
    config::settings::reflections.iReflectionsMode = 2;
    RenderView view;
    submit(view, mesh("block"));
    draw_frame();
    // The batch was submitted, but the view has no reflection texture, so the water is left out of
    // the frame and not drawn without one.
    EXPECT_TRUE(drawn_techniques().empty());

    Texture* reflection = render_target(64, platform::PixelFormat::a8r8g8b8);
    RenderView reflected;
    reflected.reflection_texture = reflection;
    submit(reflected, mesh("block"));
    draw_frame();
    // The calls were not cleared after the first frame. The count is still 1 because that frame
    // drew nothing.
    EXPECT_EQ(drawn_techniques().size(), 1u);
    EXPECT_EQ(effect().texture_value("env_texture"), reflection->get_d3d_texture());

    config::settings::reflections.iReflectionsMode = 0;  // without reflections water draws with no reflection
    backend().clear_calls();
    RenderView plain;
    submit(plain, mesh("block"));
    draw_frame();
    EXPECT_EQ(drawn_techniques().size(), 1u);
    // The frame before left the reflection in this parameter, so the 0 shows that it is reset and
    // not merely left unset.
    EXPECT_EQ(effect().texture_value("env_texture"), 0u);
    shader.flags &= ~kShaderWater;
}

TEST_F(ScenePassViewsTest, ALinkedViewGivesTheWaterItsMatrices)
{
    SceneEnvironment environment;
    RenderView mirror;
    mirror.camera.set_perspective(1.0f, 0.75f, 0.5f, 300.0f);
    mirror.camera.frame.origin = {3.0f, 4.0f, -5.0f, 0.0f};
    RenderView view;
    view.fog = &environment;
    // The view keeps a pointer to the mirror, so the mirror has to live until the frame is drawn.
    view.linked_view = &mirror;
    submit(view, mesh("block"));
    draw_frame();
    // Vectors are rows here, so the view matrix comes first and the projection second. The sixteen
    // floats are compared exactly, in the matrix's own element order and not transposed as the
    // bone matrices are.
    const core::Matrix4 expected = mirror.camera.get_view_matrix() * camera_projection(mirror.camera);
    EXPECT_EQ(effect().float_values("matWaterViewProj"), std::vector<float>(expected.data(), expected.data() + 16));
}

TEST_F(ScenePassViewsTest, TheDepthPrePassDrawsEveryOpaqueBatchIntoTheDepthTextureFirst)
{
    platform::HeadlessEffect& depth_effect = install_early_z_effect();
    // This flag turns the depth effects on. With it the frame runs the pre-pass and sets
    // use_depth_effects to 1; the second half of the test clears it and expects neither.
    graphics::render_device().post_effect_flags = graphics::kPostEffectDof;

    // A second material that writes no depth stays out of the pre-pass.
    Mesh& glass = mesh("slab");
    // The slab gets a material of its own because it shares stone with the block. Setting the flag
    // on stone would take the block out of the pre-pass as well.
    Material* glass_material = manager->get_dynamic_material(core::EngineString("glass"), core::EngineString("plain"),
                                                             0);
    ASSERT_TRUE(glass_material);
    glass_material->flags |= kMaterialNoDepthWrite;
    Material* stone_material = glass.material;
    glass.set_material(glass_material);

    // The frame's restore gives the main view its colour and depth textures.
    RenderView view;
    make_main_view(view);
    submit(view, mesh("block"));
    submit(view, glass);
    draw_frame();
    Texture* depth = view.depth_texture;
    ASSERT_TRUE(depth);
    EXPECT_EQ(depth->format, platform::PixelFormat::r16f);
    const std::vector<std::string> techniques = drawn_techniques();
    // Two batches give three draws: the block once for depth and once for the scene, the slab for
    // the scene alone.
    EXPECT_EQ(techniques,
              (std::vector<std::string>{"earlyz_normal_solid_shader", "stone_technique", "stone_technique"}));
    EXPECT_EQ(depth_effect.float_values("far_clip"), std::vector<float>{400.0f});
    EXPECT_EQ(effect().int_values("use_depth_effects"), std::vector<int32_t>{1});
    EXPECT_EQ(effect().float_values("far_clip_Inv"), std::vector<float>{1.0f / 400.0f});
    EXPECT_EQ(effect().texture_value("depth_texture"), depth->get_d3d_texture());
    const std::vector<std::string> targets = details("set_render_target");
    // The view's colour texture, the depth texture for the pre-pass, then
    // the colour texture again for the scene.
    ASSERT_TRUE(view.color_target);
    // The detail of a bind is the target's index followed by the surface, and index 0 is the one
    // used here.
    const std::string color_bind = "0 " + std::to_string(view.color_target->target_surface);
    // The frame may bind more targets after these, so the test asks for at least three before it
    // reads them by index.
    ASSERT_GE(targets.size(), 3u);
    EXPECT_EQ(targets[0], color_bind);
    EXPECT_EQ(targets[1], "0 " + std::to_string(depth->target_surface));
    EXPECT_EQ(targets[2], color_bind);
    // Without depth effects there is no pre-pass.
    graphics::render_device().post_effect_flags = 0;
    backend().clear_calls();
    RenderView plain;
    plain.is_main_view = true;
    // The view is given the depth texture from the first frame, so a missing texture cannot be the
    // reason why no pre-pass runs.
    plain.depth_texture = depth;
    submit(plain, mesh("block"));
    draw_frame();
    EXPECT_EQ(drawn_techniques(), std::vector<std::string>{"stone_technique"});
    EXPECT_EQ(effect().int_values("use_depth_effects"), std::vector<int32_t>{0});
    glass.set_material(stone_material);
}

// A mesh skinned to bone 0 alone is a batch of one bone: the scene pass and
// the depth pre-pass both draw it skinned, with that bone's matrix.
TEST_F(ScenePassViewsTest, ABatchOfOneBoneIsDrawnSkinnedByThatBonesMatrix)
{
    load_meshes_for_drawing((std::string(kScenePassSkinnedHide) + R"(
mesh limb
  material hide
  box 0 0 0  1 1 1
  skin 0  0 1.0  1 1.0
end
skeleton skel_one
  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 0
end
)")
                                .c_str(),
                            "limb.brf");
    // The skinned shader was loaded after SetUp() had resolved the others, so the records are made
    // and the shaders resolved again before it is drawn.
    manager->create_technique_records();
    manager->resolve_shader_techniques();
    platform::HeadlessEffect& depth_effect = install_early_z_effect();
    graphics::render_device().post_effect_flags = graphics::kPostEffectDof;
    SkeletonAnimator animator;
    // The three parts of the move differ, so a swapped axis or a matrix that was not transposed
    // would be noticed.
    std::unique_ptr<Mesh> limb = posed_copy("limb", "skel_one", 0, {1.0f, 2.0f, 3.0f, 0.0f}, animator);
    ASSERT_EQ(limb->bone_count, 1);
    draw_alone(*limb);
    // The scene pass uses stone_technique because the skinned shader names it. In the pre-pass the
    // skinned technique is chosen, although the batch has a single bone.
    EXPECT_EQ(drawn_techniques(), (std::vector<std::string>{"earlyz_skinned_solid_shader", "stone_technique"}));
    // The bone's matrix goes to the effects transposed: its move is the last column.
    for (const platform::HeadlessEffect* drawn : {&depth_effect, &effect()}) {
        const std::vector<float> bones = drawn->float_values("matWorldArray");
        ASSERT_GE(bones.size(), 16u);
        EXPECT_EQ(bones[3], 1.0f) << drawn->path();
        EXPECT_EQ(bones[7], 2.0f) << drawn->path();
        EXPECT_EQ(bones[11], 3.0f) << drawn->path();
    }
}

// A skinned mesh no animator poses (an item's picture in a window) is drawn
// in its rest pose: every bone it uses gets the identity, not the matrix a
// figure drawn before it (a fallen man's, in the battle just ended) left in
// the effect.
TEST_F(ScenePassViewsTest, ASkinnedMeshNoAnimatorPosesIsDrawnInItsRestPoseAfterAPosedOne)
{
    load_meshes_for_drawing((std::string(kScenePassSkinnedHide) + R"(
mesh two_limbs
  material hide
  box 0 0 0  1 1 1
  skin 0  0 1.0  1 1.0  2 1.0  3 1.0
  skin 1  4 1.0  5 1.0  6 1.0  7 1.0
end
skeleton skel_two
  bone -1 root 0  1 0 0  0 1 0  0 0 1  0 0 0
  bone 0 tip 0  1 0 0  0 1 0  0 0 1  0 0 1
end
)")
                                .c_str(),
                            "two_limbs.brf");
    manager->create_technique_records();
    manager->resolve_shader_techniques();
    SkeletonAnimator animator;
    // The tip, bone 1, is the one moved, so its matrix is the second group of sixteen floats in
    // the array.
    std::unique_ptr<Mesh> posed = posed_copy("two_limbs", "skel_two", 1, {5.0f, 6.0f, 7.0f, 0.0f}, animator);
    ASSERT_EQ(posed->bone_count, 2);
    draw_alone(*posed);
    // The values are copied out now, because the second frame writes the same parameter.
    const std::vector<float> posed_bones = effect().float_values("matWorldArray");
    ASSERT_GE(posed_bones.size(), 32u);
    ASSERT_NE(posed_bones[16 + 3], 0.0f);  // the tip's move, which the rest pose must not keep

    std::unique_ptr<Mesh> at_rest = mesh("two_limbs").create_copy();
    // Having no bone matrices is what marks a mesh that no animator has posed. Were they set, the
    // test would not reach the case it is meant for.
    ASSERT_EQ(at_rest->bone_matrices, nullptr);
    draw_alone(*at_rest);
    const std::vector<float> bones = effect().float_values("matWorldArray");
    ASSERT_GE(bones.size(), 32u);
    // The elements 0, 5, 10 and 15 are the diagonal of a 4 × 4 matrix, so i % 5 == 0 picks the
    // ones of the identity. It is the same when transposed, so the element order does not matter
    // here.
    for (size_t bone = 0; bone < 2; ++bone)
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(bones[bone * 16 + i], i % 5 == 0 ? 1.0f : 0.0f) << "bone " << bone << ", element " << i;
}

// Small meshes of a normal-mapped material merge into the view's batch mesh
// of that material, which is written and drawn in the normal-map layout
// (64 bytes: position, normal, two colours, uv, tangent, binormal).
TEST_F(ScenePassViewsTest, MergedNormalMappedMeshesAreDrawnInTheNormalMapLayout)
{
    load_meshes_for_drawing(R"(
shader bumpy
  flags 0x60000000
  technique stone_technique
end
material bark
  flags 0x40000
  shader bumpy
end
mesh knot
  material bark
  box 0 0 0  1 1 1
end
)",
                            "bark.brf");
    manager->create_technique_records();
    manager->resolve_shader_techniques();
    const Mesh& knot = mesh("knot");
    RenderView scene_view;
    scene_view.dynamic_lights = true;  // a view of the whole scene merges
    const std::unique_ptr<Mesh> a = knot.create_copy();
    const std::unique_ptr<Mesh> b = knot.create_copy();
    submit(scene_view, *a, 10.0f);
    submit(scene_view, *b, 20.0f);
    // Neither copy has a batch of its own, which shows that both went into the merged mesh. If
    // merging were off, the draw below would prove nothing about it.
    ASSERT_TRUE(scene_view.batches.empty());
    renderer().queue_view(&scene_view);  // as the scene queues its views
    draw_frame();

    EXPECT_EQ(drawn_techniques(), std::vector<std::string>{"stone_technique"}) << "one draw for both";
    // The stream bound for the draw: "stream buffer offset stride".
    std::string stream;
    // The loop stops at the first draw and keeps the last stream set before it, which is the one
    // that draw reads.
    for (const platform::HeadlessCall& call : backend().calls()) {
        if (call.name == "draw_indexed_primitive")
            break;
        if (call.name == "set_stream_source")
            stream = call.detail;
    }
    ASSERT_FALSE(stream.empty());
    EXPECT_EQ(stream.substr(stream.rfind(' ') + 1), "64");
    // The number after the first space is the buffer, and std::stoul stops at the next space: "0 7
    // 0 64" gives buffer 7, while the text after the last space gives the stride, 64.
    const auto buffer = static_cast<platform::VertexBufferId>(std::stoul(stream.substr(stream.find(' ') + 1)));
    const std::vector<uint8_t> bytes = device().vertex_buffer_bytes(buffer);
    // The buffer may be larger than the two copies need, so the size is a lower bound. It keeps
    // the reads below inside the bytes.
    ASSERT_GE(bytes.size(), 2u * knot.vertices.size() * 64u);
    // Each merged vertex in order, placed at its copy's frame, with its tangent and binormal.
    for (size_t v = 0; v < 2 * knot.vertices.size(); ++v) {
        // The first half of the vertices comes from copy a and the second from copy b, so the
        // remainder gives the source vertex for both.
        const MeshVertex& source = knot.vertices[v % knot.vertices.size()];
        // Sixteen floats make the 64 bytes: position at 0, normal at 3, the two colours at 6 and
        // 7, uv at 8, tangent at 10 and binormal at 13.
        float record[16];
        std::memcpy(record, bytes.data() + v * 64, sizeof record);
        // The copies were submitted at x = 10 and x = 20. They are moved and not turned, so the
        // tangent and binormal must match the source unchanged.
        const float shift = v < knot.vertices.size() ? 10.0f : 20.0f;
        EXPECT_EQ(record[0], knot.positions[source.position_index].rest.x + shift) << v;
        EXPECT_EQ(core::Vec3(record[10], record[11], record[12]), source.tangent) << v;
        EXPECT_EQ(core::Vec3(record[13], record[14], record[15]), source.binormal) << v;
    }
}

// Copies of one mesh share its base link, which is what lets their batches
// merge: nothing but the copying sets it.
TEST_F(ScenePassViewsTest, CopiesOfOneMeshDrawAsOneInstancedDraw)
{
    stone().shader->flags |= kShaderInstanced;
    renderer().set_instancing(true);
    graphics::graphics_manager().force_reset = false;
    // What each of the three batches draws: a copy sharing the loaded
    // mesh's geometry, a copy that took geometry of its own, or the loaded
    // mesh itself (which has no base).
    enum class Drawn { copy, own_geometry, loaded };
    // The frequencies are the complete list of stream frequency calls expected in the frame, in
    // order, and draws is the number of draw calls.
    struct Case {
        const char* name;
        Drawn drawn[3];
        bool block_third;  // the third batch stops merges into it
        std::vector<std::string> frequencies;
        size_t draws;
    };
    // Stream 0 holds the geometry and is repeated once for each instance in the draw. Stream 1
    // holds the instance records and moves on by one record per instance.
    const auto indexed = [](uint32_t count) { return "0 " + std::to_string(platform::kStreamIndexedData | count); };
    const std::string instance = "1 " + std::to_string(platform::kStreamInstanceData | 1u);
    // A pair is drawn and then a single mesh. Just the count on stream 0 changes between the two
    // draws, so stream 1 is not set again. The closing "0 1" and "1 1" put both streams back to
    // plain drawing.
    const std::vector<std::string> two_then_one = {indexed(2), instance, indexed(1), "0 1", "1 1"};
    // In the last case three draws follow one frequency setting: each has a count of 1, and a
    // value that has not changed is not sent again.
    const Case cases[] = {
        {"three copies in one draw",
         {Drawn::copy, Drawn::copy, Drawn::copy},
         false,
         {indexed(3), instance, "0 1", "1 1"},
         1},
        {"a blocked copy draws on its own", {Drawn::copy, Drawn::copy, Drawn::copy}, true, two_then_one, 2},
        {"a copy with geometry of its own draws on its own",
         {Drawn::copy, Drawn::copy, Drawn::own_geometry},
         false,
         two_then_one,
         2},
        {"the loaded mesh has no base to share", {Drawn::copy, Drawn::copy, Drawn::loaded}, false, two_then_one, 2},
        {"copies with geometry of their own share none",
         {Drawn::own_geometry, Drawn::own_geometry, Drawn::own_geometry},
         false,
         {indexed(1), instance, "0 1", "1 1"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend().clear_calls();
        RenderView view;
        // The order of submission is kept, so the third mesh is also the third batch drawn, and
        // record i belongs to the mesh placed at i + 1.
        view.flags = kViewKeepBatchOrder;
        // The batches point at these meshes, so the copies have to outlive the frame. Holding them
        // by pointer keeps each one in place when the vector grows.
        std::vector<std::unique_ptr<Mesh>> copies;  // as entities draw them: copies sharing the geometry
        for (int i = 0; i < 3; ++i) {
            Mesh* drawn = &mesh("block");
            if (c.drawn[i] != Drawn::loaded) {
                copies.push_back(mesh("block").create_copy());
                drawn = copies.back().get();
            }
            if (c.drawn[i] == Drawn::own_geometry)
                drawn->unshare_geometry();
            // The places start at 1, so a record left at zero cannot pass for the first mesh.
            submit(view, *drawn, static_cast<float>(i + 1));
        }
        view.batches[2]->merge_blocked[0] = c.block_third;
        draw_frame();
        EXPECT_EQ(details("set_stream_source_freq"), c.frequencies);
        EXPECT_EQ(drawn_techniques().size(), c.draws);
        // Each batch has a record however the draws are split, since a batch drawn on its own goes
        // out as an instanced draw of one.
        ASSERT_EQ(renderer().instance_data_length(), 3 * Renderer::kInstanceRecordSize);
        for (int i = 0; i < 3; ++i) {
            float origin[3];
            std::memcpy(origin, renderer().instance_record(i), sizeof origin);
            EXPECT_EQ(origin[0], static_cast<float>(i + 1));
        }
    }
}

// A frame gives every record its own mesh's data and sorts each view's
// records by their meshes' keys, ties by record, across more than one pool
// of records; a view that keeps its order is drawn as submitted. The
// instance records, written in draw order, show both.
TEST_F(ScenePassViewsTest, AFramesBatchesDrawInKeyOrderEachAtItsOwnMeshsPlace)
{
    stone().shader->flags |= kShaderInstanced;
    renderer().set_instancing(true);
    graphics::graphics_manager().force_reset = false;
    constexpr int kCopies = MeshBatchPools::kPoolSize + 44;
    for (const bool keep_order : {false, true}) {
        SCOPED_TRACE(keep_order ? "order kept" : "sorted");
        RenderView view;
        if (keep_order)
            view.flags = kViewKeepBatchOrder;
        std::vector<std::unique_ptr<Mesh>> copies;
        for (int i = 0; i < kCopies; ++i) {
            copies.push_back(mesh("block").create_copy());
            // For i from 0 to 4 the keys are 0, 2, 4, 1 and 3, and then they repeat, so neighbours
            // differ and sorting has to move records.
            copies.back()->render_order_base = (i * 7) % 5;  // five keys, submitted interleaved
            submit(view, *copies.back(), static_cast<float>(i));
        }
        const std::vector<MeshBatch*> submitted = view.batches;  // the frame takes the list
        std::vector<MeshBatch*> expected = submitted;
        // The frame is rendered directly and not through draw_frame(), which would clear the lists
        // while the batches and instance records are still to be read.
        ASSERT_TRUE(renderer().render_frame());
        // The expected order is worked out after the frame, because the frame is what gives the
        // records the mesh data they are compared by.
        if (!keep_order)
            std::stable_sort(expected.begin(), expected.end(), compare_batches);
        ASSERT_EQ(renderer().instance_data_length(), kCopies * Renderer::kInstanceRecordSize);
        for (int i = 0; i < kCopies; ++i) {
            float origin[3];
            std::memcpy(origin, renderer().instance_record(i), sizeof origin);
            const float placed = expected[static_cast<size_t>(i)]->mesh->world_matrix.m[3][0];
            // The record at place i is checked against the mesh of the batch expected there, and
            // the next check holds the batch's own matrix to the same mesh. A batch given another
            // mesh's data would fail one of them.
            EXPECT_EQ(origin[0], placed) << i;
            EXPECT_EQ(expected[static_cast<size_t>(i)]->world_matrix.m[3][0], placed) << i;
        }
        if (!keep_order) {
            // This looks at the keys themselves, so it does not depend on compare_batches() being
            // right. The check after it makes sure that the submitted order was not sorted
            // already.
            EXPECT_TRUE(std::is_sorted(expected.begin(), expected.end(), [](const MeshBatch* a, const MeshBatch* b) {
                return a->mesh->sort_key < b->mesh->sort_key;
            }));
            EXPECT_NE(expected, submitted);
        }
        renderer().clear_render_lists();
    }
}

TEST_F(ScenePassViewsTest, InstancingGoesOffPastTheMostRecordsAndTheFrameStillDraws)
{
    config::settings::graphics.iInitialNumBufferedInstances = 1;
    // Three batches need three records, one more than this limit allows.
    config::settings::graphics.iMaxNumBufferedInstances = 2;
    stone().shader->flags |= kShaderInstanced;
    renderer().set_instancing(true);
    // Cleared after instancing is switched on, so that the true found below was set by the frame.
    graphics::graphics_manager().force_reset = false;
    RenderView view;
    for (int i = 0; i < 3; ++i)
        submit(view, mesh("block"), static_cast<float>(i));
    draw_frame();
    EXPECT_FALSE(renderer().instancing);
    EXPECT_TRUE(graphics::graphics_manager().force_reset);  // the device is reset for the plain techniques
    EXPECT_EQ(drawn_techniques().size(), 3u);
    // No stream frequency was set at all, so instancing was given up before the first draw and not
    // halfway through the frame.
    EXPECT_TRUE(details("set_stream_source_freq").empty());
}

TEST(ObliqueClipPlaneTest, PointsOnThePlaneLieOnTheNewNearOrFarPlane)
{
    core::Camera camera;
    camera.set_perspective(1.2f, 0.75f, 0.5f, 500.0f);
    camera.frame.origin = {0.0f, 0.0f, 10.0f, 0.0f};
    const core::Matrix4 view = camera.get_view_matrix();
    const core::Matrix4 projection = camera_projection(camera);
    // A plane is a, b, c, d with ax + by + cz + d = 0. The second is z = 2 written with a normal
    // of length 2, and the third is tilted, so neither unit length nor a level plane is taken for
    // granted.
    const float planes[][4] = {{0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f, -4.0f}, {0.3f, 0.0f, 1.0f, 1.0f}};
    for (const auto& plane : planes) {
        const core::Matrix4 oblique = oblique_clip_projection(view, projection, plane);
        const core::Matrix4 to_clip = view * oblique;
        // Points of the plane in front of the camera (looking along -u).
        for (const float x : {-3.0f, 0.0f, 2.0f}) {
            for (const float y : {-1.0f, 1.5f}) {
                // Solves the plane's equation for z, which needs c to be other than zero. For the
                // third plane x = 2 gives -(1 + 0.6) / 1 = -1.6. The points stay at or below z =
                // 2, well under the camera at 10, so the division by clip[3] below is sound.
                const float z = -(plane[3] + plane[0] * x + plane[1] * y) / plane[2];
                const float p[4] = {x, y, z, 1.0f};
                float clip[4] = {};
                // The point is a row vector multiplied from the left, which matches the product of
                // view and projection above.
                for (int j = 0; j < 4; ++j)
                    for (int i = 0; i < 4; ++i)
                        clip[j] += p[i] * to_clip.m[i][j];
                // After the division by w the near plane is at depth 0 and the far plane at 1.
                // Either is accepted, and the tolerance takes up the rounding.
                const float depth = clip[2] / clip[3];
                EXPECT_TRUE(std::abs(depth) < 1e-3f || std::abs(depth - 1.0f) < 1e-3f) << depth;
            }
        }
    }
    core::Matrix4 inverse;
    // A default Matrix4 is not the identity and has no inverse. The function reports this through
    // its return value, which a caller has to check before using the result.
    EXPECT_FALSE(invert_matrix(core::Matrix4{}, inverse));
}

}  // namespace

}  // namespace zyn::resources
