// The game folder's own resources, read as the program reads them: the core
// resources at start, the Sample module's resource lines, the texture stage
// and the shader binding that follows it.

#include <gtest/gtest.h>

#include "core/math/math_constants.h"
#include "resources/shipped_game_fixture.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/materials/physics_material.h"
#include "resources/effects/shader.h"
#include "resources/animation/anim_range.h"
#include "resources/animation/skeleton.h"
#include "resources/animation/skeleton_anim.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/animation/skeleton_bodies.h"
#include "resources/effects/technique_record.h"
#include "resources/materials/texture.h"

namespace zyn::resources {

namespace {

class ShippedResourcesTest : public ShippedGameTest {};

}  // namespace

TEST_F(ShippedResourcesTest, TheCoreAndSampleResourcesLoadWithEverythingTheyName)
{
    install_device();
    manager->load_resource_blacklist();
    manager->load_core_resources();
    // What the cached defaults name is there, not a fallback.
    EXPECT_EQ(manager->get_default_shader()->name, core::EngineString("def_shader"));
    for (const auto& [material, name] : {std::pair{manager->get_default_material(), "default"},
                                         {manager->get_ui_font_material(), "ui_font"},
                                         {manager->get_ui_font_outline_material(), "ui_font_outline"},
                                         {manager->get_ui_font_background_material(), "ui_font_background"},
                                         {manager->get_matte_material(), "matte"},
                                         {manager->get_shadow_default_material(), "shadow_default"}})
        EXPECT_EQ(material->name, core::EngineString(name));
    EXPECT_EQ(manager->get_default_texture()->name, core::EngineString("cursor.dds"));
    for (const auto& [mesh, name] : {std::pair{manager->get_default_mesh(), "track"},
                                     {manager->get_battle_track_mesh(), "battle_track"},
                                     {manager->get_troop_label_banner_mesh(), "troop_label_banner"},
                                     {manager->get_troop_label_banner_hl_mesh(), "troop_label_banner_hl"}})
        EXPECT_EQ(mesh->name, core::EngineString(name));
    EXPECT_EQ(manager->get_default_physics_material()->occlusion, 0.5f);
    EXPECT_TRUE(manager->find_mesh(core::EngineString("load_menu_back_a")));
    EXPECT_TRUE(manager->find_mesh(core::EngineString("drakhun_logo")));

    // The module's resource lines, and the finishing steps.
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("common_props"), true, false));
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_props"), false, false));
    manager->bind_mesh_materials();
    manager->bind_material_textures();
    manager->convert_vertex_colors_to_linear();
    manager->sort_meshes();
    EXPECT_TRUE(manager->find_mesh(core::EngineString("sample_flag")));
    EXPECT_TRUE(manager->find_skeleton(core::EngineString("skel_sample")));
    EXPECT_TRUE(manager->find_skeleton_anim(core::EngineString("anim_sample_wave")));
    EXPECT_EQ(manager->bodies.size(), 9u);
    // The bodies the Sample's scene props and flora name.
    for (const char* body : {"bo_sample_crate", "bo_sample_gate", "bo_sample_pine"})
        EXPECT_TRUE(manager->find_body_resource(core::EngineString(body))) << body;
    // A skinned mesh and a vertex-animated one, whole.
    const Mesh* arm = manager->find_mesh(core::EngineString("sample_arm"));
    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->bone_count, 2);
    EXPECT_EQ(arm->skinning.size(), arm->vertices.size());
    const Mesh* flag = manager->find_mesh(core::EngineString("sample_flag"));
    ASSERT_TRUE(flag);
    EXPECT_TRUE(flag->has_vertex_animation());
    EXPECT_EQ(flag->anim_keys.frames[1].positions.size(), flag->positions.size());

    // The texture stage, one step a frame, and the shader binding after the last.
    // The main effect is the game folder's precompiled file.
    load_main_effect();
    for (int32_t i = 0; i < manager->texture_count(); ++i)
        manager->load_texture_step(i);
    for (const Texture* texture : manager->textures)
        EXPECT_TRUE(texture->loaded) << texture->name.c_str();
    for (const Material* material : manager->materials) {
        ASSERT_TRUE(material->shader) << material->name.c_str();
        EXPECT_TRUE(material->shader->is_supported()) << material->name.c_str();
        EXPECT_TRUE(material->shader->technique && material->shader->technique->resolved) << material->name.c_str();
    }
    // The carrier shader "standard" resolves to plain bump mapping at the default quality.
    EXPECT_EQ(manager->find_material(core::EngineString("banner"))->shader->name, core::EngineString("bump"));
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;
}

TEST_F(ShippedResourcesTest, TheSampleSkeletonsTakeTheirBodiesAndTheirAnimationsPlay)
{
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skeletons"), false, false));
    ASSERT_TRUE(manager->load_resource_file(core::EngineString("sample_skins"), false, false));
    load_skeleton_bodies();
    skeleton_body_defs().clear();
    const Skeleton* human = manager->find_skeleton(core::EngineString("skel_human"));
    const Skeleton* horse = manager->find_skeleton(core::EngineString("skel_horse"));
    ASSERT_TRUE(human && horse);
    EXPECT_EQ(human->bones.size(), 20u);
    EXPECT_EQ(horse->body_mask_a.low, 0x0FFFFF0Fu);
    EXPECT_EQ(human->bones[0].bone_mass, 12.0f);
    EXPECT_EQ(human->bones[1].name, core::EngineString("thigh.L"));
    EXPECT_EQ(human->bones[1].bone_twist_limit_min, -20.0f);
    EXPECT_EQ(human->bones[1].bone_twist_limit_max, 20.0f);
    EXPECT_EQ(human->bones[13].collision_capsules.size(), 1u);  // a hand's capsule is for hits only
    EXPECT_TRUE(human->bones[13].ragdoll_capsules.empty());
    EXPECT_EQ(horse->bones[13].collision_capsules.size(), 1u);
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << line;

    // A quarter into the walk the left thigh has swung forward 25 degrees.
    static const AnimRange walk{1.0f, manager->find_skeleton_anim(core::EngineString("anim_human_walk")), 0, 32};
    ASSERT_TRUE(walk.anim);
    SkeletonAnimator animator;
    animator.bind_skeleton(*human);
    animator.create_channels();
    AnimChannel& channel = animator.channel(0);
    channel.anim = walk.anim;
    channel.range = &walk;
    channel.progress = 0.25f;
    channel.weight = 1.0f;
    channel.snap = true;
    animator.evaluate();
    EXPECT_NEAR(animator.bone(1).local_rotation.to_axis_angle().angle, 25.0f * core::kDegreesToRadians, 1e-4f);
    EXPECT_GT(animator.get_bone_frame(3).origin.y,
              animator.get_bone_frame(6).origin.y + 0.5f);  // the left foot ahead (+y)
}

}  // namespace zyn::resources
