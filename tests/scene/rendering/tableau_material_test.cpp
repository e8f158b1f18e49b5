// Tableau materials: the records of tableau_materials.txt, the instance a
// key gets (its size by the texture quality, the same one while a mesh uses
// it), the render callback that runs the tableau's script and draws its
// scene into the instance when a view first draws with it, the bounded
// retries of a failing render, and the cap on override items.

#include "resources/materials/tableau_material.h"

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "config/rendering_settings.h"
#include "core/files/text_file_reader.h"
#include "core/math/light.h"
#include "core/math/position.h"
#include "resources/effects/main_effect.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/gpu_buffer.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"
#include "scene/entities/entity.h"
#include "scene/rendering/tableau_rendering.h"
#include "scene/rendering/tableau_scene.h"
#include "scene/scene.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_host.h"
#include "script/interpreter/statement.h"
#include "support/seam_guard.h"
#include "support/test_statements.h"

namespace zyn::scene {

namespace {

// Opcodes of this test's executor.
constexpr uint32_t kRecordKey = 3100;  // records op0's value
constexpr uint32_t kAddBlock = 3101;   // adds the resource mesh "block" to the current tableau scene

class TableauOperations final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement& statement, int64_t* locals, int32_t, bool) override
    {
        if (statement.opcode() == kRecordKey) {
            keys.push_back(script::evaluate_operand_or_zero(statement, locals, 0));
        } else if (statement.opcode() == kAddBlock) {
            core::Position frame;
            frame.set_identity();
            scene_entities += tableau_add_mesh(core::EngineString("block"), 1.0f, frame) != nullptr;
        }
        return script::OperationResult::kTrue;
    }
    std::vector<int64_t> keys;
    int scene_entities = 0;
};

// Two tableaus: a 512 x 256 banner on the stone material whose script
// stores its key in local 0, records it and adds a block to its scene, and a
// portrait on no base material with an empty script.
std::string tableau_file()
{
    constexpr int32_t kStoreFirstParameter = 21;
    const std::string local0 = std::to_string(test_support::local(0));
    return "2\n"
           "tab_game_party_window 0 stone 512 256 -1000 -500 1000 500\n"
           "3 " +
           std::to_string(kStoreFirstParameter) + " 1 " + local0 + " " + std::to_string(kRecordKey) + " 1 " + local0 +
           " " + std::to_string(kAddBlock) +
           " 0\n"
           "tab_portrait 7 none 128 128 0 0 250 125 0\n";
}

class TableauMaterialTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        m_saved_graphics = config::settings::graphics;
        install_device();
        // The main effect with the stone meshes' technique, so their batches draw.
        write_file("tv_2b.fxo", "zyn2_effect 1\n"
                                "technique stone_technique\n"
                                "parameter texture diffuse_texture\n"
                                "parameter float4x4 matWorldViewProj\n");
        load_stone_meshes_for_drawing();
        resources::load_main_effect();
        ASSERT_TRUE(resources::main_effect());
        manager->create_technique_records();
        manager->resolve_shader_techniques();
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(core::EngineString(write_file("tableau_materials.txt", tableau_file()).c_str())));
        ASSERT_EQ(resources::load_tableau_materials(reader), 2);
    }
    void TearDown() override
    {
        resources::clear_tableau_materials();
        while (tableau_has_scene())
            tableau_pop_scene();
        resources::renderer().clear_render_lists();
        config::settings::graphics = m_saved_graphics;
        resources::ResourceTest::TearDown();
    }

    static resources::TableauMaterial& banner() { return *resources::find_tableau_material(0); }

    config::settings::GraphicsSettings m_saved_graphics;
};

TEST_F(TableauMaterialTest, RecordsReadInMetresWithTheirBaseMaterialAndTheEngineTableausMapped)
{
    ASSERT_EQ(resources::tableau_material_count(), 2);
    const resources::TableauMaterial& portrait = *resources::find_tableau_material(1);
    EXPECT_EQ(banner().id, "tab_game_party_window");
    EXPECT_EQ(banner().width, 512);
    EXPECT_EQ(banner().height, 256);
    EXPECT_FLOAT_EQ(banner().quad_min_x, -1.0f);
    EXPECT_FLOAT_EQ(banner().quad_max_y, 0.5f);
    EXPECT_EQ(banner().script.count(), 3);
    EXPECT_EQ(banner().script.name, "Tableau Material [0] tab_game_party_window");
    ASSERT_NE(banner().base_material, nullptr);
    EXPECT_EQ(banner().base_material->name, "stone");
    EXPECT_EQ(portrait.flags, 7);
    EXPECT_EQ(portrait.base_material, nullptr);
    EXPECT_EQ(portrait.script.count(), 0);

    EXPECT_EQ(resources::engine_tableau_material(resources::EngineTableau::party_window), 0);
    EXPECT_EQ(resources::engine_tableau_material(resources::EngineTableau::character_sheet), -1);
    EXPECT_EQ(logged("Unable to map tableau material tab_game_character_sheet"), 1);
    EXPECT_EQ(logged_containing("Unable to map tableau material"), resources::kEngineTableauCount - 1);
    EXPECT_EQ(script::script_record_counts().tableau_materials, 2);
}

// tableau_materials.txt is module text: a texture size from it becomes a
// render target, and the quad corners a mesh. Sizes are kept within what a
// texture may be and corners that are no numbers become 0, each warned of
// with the file and the record.
TEST_F(TableauMaterialTest, SizesAndCornersOutsideTheirBoundsAreKeptWithinThemWhenRead)
{
    resources::clear_tableau_materials();
    const std::string path = write_file("tableau_materials.txt",
                                        "1\ntab_hostile 0 none 2000000000 -5 nan -1000 inf 1e30 0\n");
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
    ASSERT_EQ(resources::load_tableau_materials(reader), 1);
    const resources::TableauMaterial& hostile = *resources::find_tableau_material(0);
    EXPECT_EQ(hostile.width, resources::kMaxTableauEdge);
    EXPECT_EQ(hostile.height, 1);
    EXPECT_EQ(hostile.quad_min_x, 0.0f);
    EXPECT_EQ(hostile.quad_min_y, -1.0f);
    EXPECT_EQ(hostile.quad_max_x, 0.0f);
    EXPECT_FLOAT_EQ(hostile.quad_max_y, 1e27f);
    const std::string record = path + ", tableau 0 'tab_hostile': ";
    for (const char* warning :
         {"width 2000000000 is outside 1..8192 pixels; 8192 is used", "height -5 is outside 1..8192 pixels; 1 is used",
          "quad min x nan is not a number; 0 is used", "quad max x inf is not a number; 0 is used"})
        EXPECT_EQ(logged("WARNING: " + record + warning), 1) << warning;
    EXPECT_EQ(logged_containing(record), 4);

    config::settings::graphics.iTextureQuality = 3;
    std::unique_ptr<resources::Mesh> mesh = create_tableau_mesh(0, 1);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->material->textures[0], nullptr);
    EXPECT_EQ(mesh->material->textures[0]->width, static_cast<uint32_t>(resources::kMaxTableauEdge));
    EXPECT_EQ(mesh->material->textures[0]->height, 1u);
}

TEST_F(TableauMaterialTest, TheInstanceTakesTheSizeOfTheTextureQuality)
{
    struct Case {
        int32_t quality;
        uint32_t width, height;
    };
    const Case cases[] = {{0, 64, 32}, {1, 128, 64}, {2, 256, 128}, {3, 512, 256}};
    int32_t key = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quality);
        config::settings::graphics.iTextureQuality = c.quality;
        std::unique_ptr<resources::Mesh> mesh = create_tableau_mesh(0, ++key);
        ASSERT_NE(mesh, nullptr);
        const resources::Texture* target = mesh->material->textures[0];
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->width, c.width);
        EXPECT_EQ(target->height, c.height);
        EXPECT_EQ(target->format, platform::PixelFormat::a8r8g8b8);
    }
    // A quality outside 0..3 keeps the size it had.
    banner().update_effective_size(7);
    EXPECT_EQ(banner().effective_width, 512);
    EXPECT_EQ(banner().effective_height, 256);
}

TEST_F(TableauMaterialTest, TheSameKeyGetsTheSameInstanceWhileAMeshUsesIt)
{
    std::unique_ptr<resources::Mesh> first = create_tableau_mesh(0, 42);
    std::unique_ptr<resources::Mesh> second = create_tableau_mesh(0, 42);
    ASSERT_NE(first, nullptr);
    resources::Material* instance = first->material;
    EXPECT_EQ(second->material, instance);
    EXPECT_EQ(instance->user_count, 2);
    EXPECT_EQ(instance->tableau_id, 0);
    EXPECT_EQ(instance->tableau_key, 42);
    EXPECT_EQ(get_tableau_material_instance(0, 42), instance);
    // The base material lends its shader and name; the diffuse slot stays the target.
    EXPECT_EQ(instance->name, "stone");
    EXPECT_EQ(instance->shader, banner().base_material->shader);
    EXPECT_NE(instance->textures[0], banner().base_material->textures[0]);

    std::unique_ptr<resources::Mesh> other = create_tableau_mesh(0, 43);
    EXPECT_NE(other->material, instance);
    EXPECT_EQ(banner().instances.size(), 2u);

    // Once no mesh uses it, the next request frees it and its material is taken again.
    first.reset();
    second.reset();
    std::unique_ptr<resources::Mesh> recycled = create_tableau_mesh(0, 44);
    EXPECT_EQ(recycled->material, instance);
    EXPECT_EQ(instance->tableau_key, 44);
    EXPECT_EQ(banner().instances.size(), 2u);
    EXPECT_EQ(create_tableau_mesh(2, 1), nullptr) << "no tableau 2";
}

TEST_F(TableauMaterialTest, TheTableausLetGoOfTheMaterialsOfAManagerThatGoesAway)
{
    // The module's tableaus stay loaded while the resource manager is
    // replaced (a test after another, a module reloaded): neither the base
    // material nor the instances of the old one may be used again.
    {
        std::unique_ptr<resources::Mesh> shown = create_tableau_mesh(0, 42);
        ASSERT_NE(shown, nullptr);
    }
    ASSERT_EQ(banner().instances.size(), 1u);
    ASSERT_NE(banner().base_material, nullptr);
    reset_manager();
    EXPECT_TRUE(banner().instances.empty());
    EXPECT_EQ(banner().base_material, nullptr);
    std::unique_ptr<resources::Mesh> again = create_tableau_mesh(0, 42);
    ASSERT_NE(again, nullptr) << "a new instance from the new manager";
    EXPECT_EQ(banner().instances.size(), 1u);
}

TEST_F(TableauMaterialTest, ADrawWithANewInstanceRunsTheScriptAndRendersItsSceneIntoTheTarget)
{
    TableauOperations operations;
    test_support::SeamGuard<script::OperationExecutor> executor(script::operation_executor_seam(), &operations);
    config::settings::graphics.iTextureQuality = 2;
    std::unique_ptr<resources::Mesh> mesh = create_tableau_mesh(0, 42);
    resources::Texture* target = mesh->material->textures[0];
    backend().record_calls(true);
    const size_t errors_before = backend().stats().call_errors.size();

    resources::RenderView view;
    mesh->submit_to_view(view, core::Position());
    EXPECT_EQ(operations.keys, std::vector<int64_t>{42});
    EXPECT_EQ(operations.scene_entities, 1);
    EXPECT_TRUE(target->loaded);
    EXPECT_GT(target->rendered, 0);
    EXPECT_FALSE(tableau_has_scene());
    int32_t draws = 0;
    for (const platform::HeadlessCall& call : backend().calls())
        draws += call.name == "draw_indexed_primitive";
    EXPECT_GT(draws, 0) << "the block of the tableau's scene";
    // The view's 256 x 128 viewport fits the target, which a full-size one would not.
    const std::vector<std::string> errors = backend().stats().call_errors;
    for (size_t i = errors_before; i < errors.size(); ++i)
        EXPECT_EQ(errors[i].find("viewport"), std::string::npos) << errors[i];

    // Drawn once, the instance is not drawn again...
    resources::renderer().clear_render_lists();
    mesh->submit_to_view(view, core::Position());
    EXPECT_EQ(operations.keys.size(), 1u);
    // ... until a device reset makes its target again, empty.
    manager->release_default_pool_textures(false);
    manager->recreate_render_target_textures();
    resources::renderer().clear_render_lists();
    mesh->submit_to_view(view, core::Position());
    EXPECT_EQ(operations.keys, (std::vector<int64_t>{42, 42}));
    EXPECT_GT(target->rendered, 0);
    resources::renderer().clear_render_lists();
}

TEST_F(TableauMaterialTest, AFailingRenderIsTriedABoundedNumberOfTimesAndReported)
{
    TableauOperations operations;
    test_support::SeamGuard<script::OperationExecutor> executor(script::operation_executor_seam(), &operations);
    config::settings::graphics.iGraphicsBufferLockFailThreshold = 1000;
    const resources::BufferRetryPolicy saved_policy = resources::buffer_retry_policy();
    resources::buffer_retry_policy().lock_wait_ms = 0;
    std::unique_ptr<resources::Mesh> mesh = create_tableau_mesh(0, 5);
    resources::Texture* target = mesh->material->textures[0];
    backend().fail_locks(platform::HeadlessObjectKind::vertex_buffer, 1000);

    tableau_render_callback(*mesh->material);
    EXPECT_EQ(target->rendered, 0);
    EXPECT_FALSE(tableau_has_scene());
    EXPECT_EQ(logged_containing("Unable to render tableau material tab_game_party_window after 3 attempts"), 1);

    // With the device answering again, the next draw renders it.
    backend().fail_locks(platform::HeadlessObjectKind::vertex_buffer, 0);
    tableau_render_callback(*mesh->material);
    EXPECT_GT(target->rendered, 0);
    EXPECT_EQ(operations.keys, (std::vector<int64_t>{5, 5}));
    resources::buffer_retry_policy() = saved_policy;
}

TEST_F(TableauMaterialTest, OperationsBuildTheCurrentScene)
{
    core::Position frame;
    frame.set_identity();
    EXPECT_EQ(tableau_add_mesh(core::EngineString("block"), 1.0f, frame), nullptr) << "no scene";
    tableau_push_scene();
    TableauScene& tableau = *current_tableau_scene();

    tableau_set_camera_box(2.0f, 1.5f, true, 0.5f, 90.0f);
    EXPECT_FLOAT_EQ(tableau.camera.left, -1.0f);
    EXPECT_FLOAT_EQ(tableau.camera.top, 0.75f);
    EXPECT_TRUE(tableau.camera.perspective);
    EXPECT_FLOAT_EQ(tableau.camera.far, 90.0f);

    // Scales within 0.99999 .. 1.00001 leave the mesh as it is; others scale it.
    struct ScaleCase {
        float scale;
        float top;  // the block's highest z afterwards (it spans 0 .. 1)
    };
    for (const ScaleCase& c : {ScaleCase{1.000005f, 1.0f}, ScaleCase{2.0f, 2.0f}}) {
        SCOPED_TRACE(c.scale);
        Entity* entity = tableau_add_mesh(core::EngineString("block"), c.scale, frame);
        ASSERT_NE(entity, nullptr);
        float top = 0.0f;
        for (const resources::MeshPosition& position : entity->meshes.front()->get_positions())
            top = std::max(top, position.rest.z);
        EXPECT_FLOAT_EQ(top, c.top);
    }
    Entity* quad = tableau_add_tableau_mesh(0, 9, frame, core::Vec3{2.0f, 1.0f, 1.0f});
    ASSERT_NE(quad, nullptr);
    float right = 0.0f;
    for (const resources::MeshPosition& position : quad->meshes.front()->get_positions())
        right = std::max(right, position.rest.x);
    EXPECT_FLOAT_EQ(right, 2.0f) << "the banner's quad reaches 1 m, scaled by 2 in x";

    // A map icon's colour is made linear (each channel to the power 2.2); its alpha scaled by 256.
    auto icon = std::make_unique<resources::Mesh>();
    const float uv0[2] = {0.0f, 0.0f};
    const float uv1[2] = {1.0f, 1.0f};
    icon->add_quad_between(core::Vec3{0.0f, 0.0f, 0.0f}, core::Vec3{1.0f, 1.0f, 0.0f}, uv0, uv1, 0xFFFFFFFF);
    Entity* marker = tableau_add_map_icon_mesh(std::move(icon), frame, 1.0f, 0xFF80FF00, 0.5f);
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->meshes.front()->get_vertices().front().color, 0x8038FF00u);

    core::Position sun_frame;
    sun_frame.set_identity();
    sun_frame.origin = core::Vec4{1.0f, 2.0f, 3.0f, 1.0f};
    tableau_add_sun_light(sun_frame, core::Color(1.0f, 0.5f, 0.25f));
    tableau_add_point_light(sun_frame, core::Color(1.0f, 0.5f, 0.25f));
    ASSERT_EQ(tableau.scene->lights.size(), 2u);
    const core::Light& sun = *tableau.scene->lights[0];
    EXPECT_EQ(sun.kind, core::kLightDirectional);
    EXPECT_FLOAT_EQ(sun.position.y, 2.0f - 1000.0f) << "1000 m back along the forward axis";
    EXPECT_FLOAT_EQ(sun.direction.y, 1.0f);
    EXPECT_FLOAT_EQ(tableau.scene->lights[1]->radius, 17.5f) << "10 x (r + g + b)";
    tableau_pop_scene();
}

TEST_F(TableauMaterialTest, AnEleventhOverrideItemIsRefused)
{
    EXPECT_FALSE(tableau_add_override_item(1)) << "no scene";
    tableau_push_scene();
    for (int32_t item = 0; item < kMaxTableauOverrideItems; ++item)
        EXPECT_TRUE(tableau_add_override_item(item));
    EXPECT_FALSE(tableau_add_override_item(99));
    EXPECT_EQ(current_tableau_scene()->override_items.size(), static_cast<size_t>(kMaxTableauOverrideItems));
    EXPECT_EQ(current_tableau_scene()->override_items.back(), kMaxTableauOverrideItems - 1);
    EXPECT_EQ(logged_containing("A tableau scene holds at most 10 override items; item 99 is refused."), 1);
    tableau_clear_override_items();
    EXPECT_TRUE(tableau_add_override_item(99));
    tableau_pop_scene();
}

}  // namespace

}  // namespace zyn::scene
