// Flora built into the scene over a generated terrain: bodies, chunk
// batches, tree entities with billboards, grass cells near the camera, baked
// light, and the site's own flora objects at mission start. The flora kinds
// and their meshes are made here; the fake physics kit takes the bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "config/campaign_settings.h"
#include "platform/physics/fake_physics_kit.h"
#include "resources/bodies/body.h"
#include "resources/materials/material.h"
#include "resources/meshes/argb.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/flora/site_flora.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene_fixture.h"
#include "scene/sites/scene_object_file.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/flora_kind.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

// SetUp parses this and then replaces the river, the polygon size and both side lengths, so the
// tests' numbers rest on those setters.
constexpr const char* kMeadowCode = "0x00000000364a321480019064000007770005432100012345";
// Set on m_leaf and not on m_bark, which is how the light tests tell a baked mesh from one left
// alone.
constexpr uint32_t kTakesBakedLight = 0x40;
// Each colour channel is 128, the starting value behind the expected light and tint results.
constexpr uint32_t kGrey = 0xFF808080;

// Filled by position in the tests, so the order of the fields matters: {"pine", kFloraTree, 1, 3,
// 6, &m_leaf} is one variation of three levels with six vertices each. A null material stands for
// m_bark.
struct KindRecipe {
    const char* id;
    uint64_t flags;
    int32_t variations = 1;
    int32_t levels = 1;  // 0: no meta mesh
    int32_t vertices = 3;
    resources::Material* material = nullptr;
    bool body = false;
};

// A test registers kinds with add_kind, changes the terrain code or flora settings where it needs
// to, calls generate, places instances with add_at and then builds. The kinds live in the script
// module's global list, so SetUp and TearDown both empty it.
class FloraBuildTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
        // Cleared after the sample records are loaded, so the indices add_kind returns start at 0
        // and the test's own kinds are the only ones.
        script::flora_kinds().clear();
        m_leaf.name = "test_leaf";
        m_leaf.shader_name = "flora_shader";
        m_leaf.flags = kTakesBakedLight;
        m_leaf.power = 7.0f;
        m_leaf.texture_names[0] = "leaf.dds";
        m_bark.name = "test_bark";
        m_bark.shader_name = "standard";
        m_generator.site_name = "scn_test";
        m_generator.code.parse(core::EngineString(kMeadowCode));
        // The setters come after parse, so their values replace those read from the code. A test
        // that needs another size calls them again before generate.
        m_generator.code.set_place_river(0);
        m_generator.code.set_polygon_size(0);  // 2-metre cells
        m_generator.code.set_size_x(200.0f);   // 100 cells: 2 x 2 chunks
        m_generator.code.set_size_y(200.0f);
        physics_bridge().start_with_kit(std::make_unique<platform::FakePhysicsKit>());
        physics_bridge().reset();
    }
    // The kinds and the scene's entities go while the bridge is still running and the fixture's
    // materials still exist, since their meshes point to those materials.
    void TearDown() override
    {
        script::flora_kinds().clear();
        m_scene.entities.clear();
        physics_bridge().shut_down();
        SceneTest::TearDown();
    }

    // The kind's variations each get a meta mesh of `levels` levels, one
    // mesh each, and optionally a 2 x 2 roof 3 m up as collision body.
    int32_t add_kind(const KindRecipe& recipe)
    {
        // Built up completely before it is moved into the global list. With zero levels the
        // variation's mesh stays null and its box is left as constructed.
        script::FloraKind kind;
        kind.id = recipe.id;
        kind.flags = recipe.flags;
        kind.variation_count = recipe.variations;
        for (int32_t v = 0; v < recipe.variations; ++v) {
            auto variation = std::make_unique<script::FloraVariation>();
            if (recipe.levels > 0) {
                auto meta = std::make_unique<resources::MetaMesh>();
                // The height passed to mesh_of is variation plus level, so level 2 of variation 1
                // lies at z 3, while the first level of the first variation lies at 0.
                for (int32_t level = 0; level < recipe.levels; ++level)
                    meta->add_mesh(level, mesh_of(recipe.material ? recipe.material : &m_bark, recipe.vertices,
                                                  static_cast<float>(v + level)));
                meta->compute_bounds();
                // The box must be copied out here, before the meta mesh is moved into the
                // variation.
                meta->get_bounding_box(variation->box_min, variation->box_max);
                variation->mesh = std::move(meta);
            }
            if (recipe.body) {
                const core::Vec4 roof[4] = {{-1, -1, 3, 0}, {1, -1, 3, 0}, {1, 1, 3, 0}, {-1, 1, 3, 0}};
                // The variation and m_bodies share this body. m_bodies gets one entry per
                // variation with a body, in the order of the add_kind calls, so a test can compare
                // a placed body with the kind's own.
                auto body = std::make_shared<resources::FaceBody>(roof, 4);
                variation->body_shape = body;
                m_bodies.push_back(std::move(body));
            }
            kind.variations.push_back(std::move(variation));
        }
        script::flora_kinds().push_back(std::move(kind));
        // The index of the kind just added, which the tests pass on as the kind of an instance.
        return static_cast<int32_t>(script::flora_kinds().size()) - 1;
    }

    // `count` vertices in triangles of grey corners at the height.
    static std::unique_ptr<resources::Mesh> mesh_of(resources::Material* material, int32_t count, float height)
    {
        // Each vertex gets a position of its own, so vertex and position indices agree and a count
        // of 6 gives six of both.
        auto mesh = std::make_unique<resources::Mesh>();
        mesh->material_name = material->name;
        mesh->set_material(material);
        const float uv[2] = {0.0f, 0.0f};
        for (int32_t i = 0; i < count; ++i) {
            // The corners of the first triangle are (0, 0), (0.5, 1) and (1, 0). The second starts
            // at (0, 1), because x repeats every three vertices and y every two.
            const int32_t p = mesh->add_position({static_cast<float>(i % 3) * 0.5f, static_cast<float>(i % 2), height});
            mesh->add_vertex(p, uv, kGrey, core::Vec3{0.0f, 0.0f, 1.0f});
        }
        // A count that is not a multiple of three leaves its last one or two vertices without a
        // face.
        for (int32_t i = 0; i + 2 < count; i += 3)
            mesh->add_face(i, i + 1, i + 2);
        mesh->compute_bounds();
        return mesh;
    }

    // Comes after changes to the terrain code and before add_at, since the instances belong to the
    // generated terrain.
    void generate() { m_generator.generate(m_scene, nullptr, false); }
    // The instance stands at z 1 whatever the ground height, which the expected heights below
    // count on: a roof 3 m up ends at z 4.
    void add_at(int32_t kind, float x, float y, bool from_site = false, int32_t variation = 0,
                core::Vec3 scale = {1.0f, 1.0f, 1.0f})
    {
        core::Position frame;
        frame.origin = {x, y, 1.0f, 0.0f};
        m_generator.add_flora_instance(kind, variation, frame, scale, from_site);
    }
    [[nodiscard]] Scene& scene() { return m_scene.entities; }

    // Meshes keep plain pointers to these two materials. They are declared before m_generator and
    // m_scene, so they are destroyed after both.
    resources::Material m_leaf;
    resources::Material m_bark;
    std::vector<std::shared_ptr<resources::Body>> m_bodies;  // also held by the variations
    TerrainGenerator m_generator;
    RecordingScene m_scene;
    test_support::SettingsGuard<config::settings::FloraSettings> m_flora_settings{config::settings::flora};
};

// Follows collision bodies from the kind's shared shape to the scaled copy in the scene and its
// rigid body in the physics world, then checks that repeated builds do not add them again.
TEST_F(FloraBuildTest, BodiesArePlacedCopiesFlaggedUnlessTheyStandOnThePlane)
{
    // Two variations put two bodies into m_bodies, at 0 and 1, and the rock's comes after them at
    // 2.
    const int32_t tree = add_kind({"roofed_tree", kFloraTree, 2, 1, 3, nullptr, true});
    const int32_t rock = add_kind({"roofed_rock", kFloraOnPlane, 1, 1, 3, nullptr, true});
    const int32_t bush = add_kind({"bare_bush", 0, 1, 1, 3, nullptr, false});
    ASSERT_TRUE(physics_bridge().create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{300, 300, 100, 0}));
    generate();
    m_generator.flora_meshes = {};  // only bodies here
    add_at(tree, 20.0f, 30.0f, false, 3, {2.0f, 2.0f, 1.0f});
    add_at(rock, 50.0f, 30.0f);
    add_at(bush, 60.0f, 30.0f);
    // The tree has two variations, so 7 becomes 7 % 2 = 1.
    m_generator.tree_flora.instances[0].variation = 7;  // taken modulo the count when built

    m_generator.build_flora_bodies(m_generator.tree_flora, false);
    m_generator.build_flora_bodies(m_generator.bush_flora, false);
    EXPECT_TRUE(scene().static_bodies.empty()) << "no bodies without physics";
    // The variation is brought into range even when no bodies are asked for.
    EXPECT_EQ(m_generator.tree_flora.instances[0].variation, 1);

    m_generator.build_flora_bodies(m_generator.tree_flora, true);
    m_generator.build_flora_bodies(m_generator.bush_flora, true);
    ASSERT_EQ(scene().static_bodies.size(), 2u);
    resources::Body& tree_body = *scene().static_bodies[0];
    resources::Body& rock_body = *scene().static_bodies[1];
    // Variation 1 was placed, so the shape to compare with is the tree's second one.
    EXPECT_NE(&tree_body, m_bodies[1].get()) << "a copy, the kind's own stays as it is";
    // The tree's copy carries this bit, while the rock's does not because its kind has
    // kFloraOnPlane.
    EXPECT_NE(tree_body.flags & 0x200u, 0u);
    EXPECT_EQ(rock_body.flags & 0x200u, 0u);
    // The 2 x 2 roof scaled by 2 across, at the instance's origin, 3 m up.
    EXPECT_FLOAT_EQ(tree_body.min.x, 18.0f);
    EXPECT_FLOAT_EQ(tree_body.max.x, 22.0f);
    // The z scale is 1, so the roof lies at the instance's 1 plus 3.
    EXPECT_FLOAT_EQ(tree_body.max.z, 4.0f);
    // The rock is unscaled, so its roof reaches one metre to the side: 50 - 1.
    EXPECT_FLOAT_EQ(rock_body.min.x, 49.0f);
    EXPECT_EQ(physics_bridge().world()->body_count(), 2);
    EXPECT_NE(physics_bridge().find_rigid_body(&tree_body), nullptr);

    // The whole build makes them once per generation, however often it runs.
    generate();
    add_at(tree, 20.0f, 30.0f);
    add_at(bush, 60.0f, 30.0f);
    // Counted after the second generate, so what that call leaves in the scene does not disturb
    // the differences below.
    const size_t before = scene().static_bodies.size();
    // A build without physics adds no bodies and does not use up the one time they are made.
    m_generator.build_flora_and_meshes(false);
    EXPECT_EQ(scene().static_bodies.size(), before);
    m_generator.build_flora_and_meshes(true);
    // One more body, for the new tree: the bush has none, and the tree and rock placed before the
    // second generate do not come back.
    EXPECT_EQ(scene().static_bodies.size(), before + 1);
    m_generator.build_flora_and_meshes(true);
    EXPECT_EQ(scene().static_bodies.size(), before + 1);
}

// Merging is by chunk and material: two leafy bushes share a batch, the woody one beside them gets
// its own, and a leafy one in the next chunk starts another.
TEST_F(FloraBuildTest, BushesMergeIntoChunkBatchesPerMaterial)
{
    const int32_t leafy = add_kind({"leafy_bush", 0, 1, 1, 6, &m_leaf});
    const int32_t woody = add_kind({"woody_bush", 0, 1, 1, 3, &m_bark});
    // Zero levels means no meta mesh, so its instance goes into the list without giving the build
    // any geometry.
    const int32_t bare = add_kind({"bare_bush", 0, 1, 0});
    generate();
    ASSERT_EQ(m_generator.chunks_x, 2);
    add_at(leafy, 10.0f, 10.0f);
    add_at(woody, 12.0f, 10.0f, false, 0, {2.0f, 1.0f, 1.0f});
    add_at(leafy, 14.0f, 12.0f);
    add_at(leafy, 150.0f, 10.0f);  // cell 75: the second chunk column
    add_at(bare, 16.0f, 10.0f);
    m_generator.build_flora_and_meshes(false);

    // The batches join the terrain's chunk entities, beside the layer meshes.
    const FloraMeshBuild& build = m_generator.flora_meshes;
    ASSERT_EQ(build.batches.size(), 3u);
    Entity* first_chunk = m_generator.chunk_entity(0, 0);
    ASSERT_NE(first_chunk, nullptr);
    EXPECT_EQ(build.chunk_entities[0], first_chunk);
    // Chunk indices run column first: column times kMaxTerrainChunks plus row, so column 1, row 0
    // is kMaxTerrainChunks.
    EXPECT_EQ(build.chunk_entities[1 * kMaxTerrainChunks + 0], m_generator.chunk_entity(1, 0));
    // The chunk entity owns the batch's mesh and the batch record only points to it, so this looks
    // for the same address.
    const auto holds = [](const Entity* entity, const resources::Mesh* mesh) {
        for (const auto& held : entity->meshes)
            if (held.get() == mesh)
                return true;
        return false;
    };
    // Batches come in the order in which instances first need them: leafy in chunk 0, woody in
    // chunk 0, then leafy in the second column.
    EXPECT_EQ(build.batches[0].chunk, 0);
    EXPECT_EQ(build.batches[1].chunk, 0);
    EXPECT_EQ(build.batches[2].chunk, 1 * kMaxTerrainChunks + 0);
    EXPECT_TRUE(holds(first_chunk, build.batches[0].mesh));
    EXPECT_TRUE(holds(first_chunk, build.batches[1].mesh));
    EXPECT_TRUE(holds(m_generator.chunk_entity(1, 0), build.batches[2].mesh));
    const resources::Mesh& leaves = *build.batches[0].mesh;
    EXPECT_EQ(leaves.material, &m_leaf);
    // Two bushes of six vertices. The third leafy bush is in the other chunk and does not count
    // here.
    EXPECT_EQ(leaves.get_vertices().size(), 12u);
    EXPECT_EQ(build.batches[1].mesh->get_vertices().size(), 3u);

    // Each instance knows its range; the geometry sits under its scaled
    // frame, held in the chunk entity's frame (the chunk's middle, 2 m up).
    const std::vector<FloraInstance>& bushes = m_generator.bush_flora.instances;
    ASSERT_EQ(bushes.size(), 5u);
    EXPECT_EQ(bushes[0].batch_count, 1);
    EXPECT_EQ(bushes[0].batches[0].mesh, &leaves);
    // The second leafy bush was appended after the first one's six vertices, and the end of a
    // range is one past its last vertex.
    EXPECT_EQ(bushes[2].batches[0].first_vertex, 6);
    EXPECT_EQ(bushes[2].batches[0].end_vertex, 12);
    EXPECT_EQ(bushes[4].batch_count, 0) << "no levels of detail, nothing built";
    const resources::Mesh& wood = *bushes[1].batches[0].mesh;
    // With a chunk origin at zero, chunk-local and world coordinates would agree in x and the
    // check of the local position below would prove nothing.
    ASSERT_NE(first_chunk->frame.origin.x, 0.0f);
    // The x scale of 2 turns (0.5, 1, 0) into (1, 1, 0), and the instance's origin (12, 10, 1)
    // moves it to (13, 11, 1).
    const core::Vec3 corner = first_chunk->frame.transform_point(wood.get_positions()[1].rest);  // (0.5, 1, 0) locally
    EXPECT_FLOAT_EQ(corner.x, 13.0f);
    EXPECT_FLOAT_EQ(corner.y, 11.0f);
    EXPECT_FLOAT_EQ(corner.z, 1.0f);
    EXPECT_FLOAT_EQ(wood.get_positions()[1].rest.x, 13.0f - first_chunk->frame.origin.x);
    EXPECT_EQ(scene().flora_substitute, nullptr) << "no billboards without trees";

    // Building again replaces the flora's meshes: nothing is added twice.
    const size_t entities = scene().pending_entities.size();
    const size_t chunk_meshes = first_chunk->meshes.size();
    // Had the rebuild appended to the old batches, the leafy one would hold 24 vertices instead of
    // 12 and the chunk entity would hold more meshes.
    m_generator.build_flora_and_meshes(false);
    EXPECT_EQ(scene().pending_entities.size(), entities);
    EXPECT_EQ(first_chunk->meshes.size(), chunk_meshes);
    ASSERT_EQ(m_generator.flora_meshes.batches.size(), 3u);
    EXPECT_EQ(m_generator.flora_meshes.batches[0].mesh->get_vertices().size(), 12u);
}

// The limit decides whether a batch may take another mesh, not how large it may end up.
TEST_F(FloraBuildTest, ABatchTakesMeshesUntilItHolds32001Vertices)
{
    const int32_t big = add_kind({"big_bush", 0, 1, 1, 9000, &m_bark});
    generate();
    for (int32_t i = 0; i < 5; ++i)
        add_at(big, 10.0f + static_cast<float>(i), 10.0f);
    m_generator.build_flora_and_meshes(false);
    const FloraMeshBuild& build = m_generator.flora_meshes;
    // With 9000 vertices a bush, the batch holds 27000 after three and still takes the fourth,
    // ending at 36000. That is past the limit, so the fifth bush opens a second batch.
    ASSERT_EQ(build.batches.size(), 2u);
    EXPECT_EQ(build.batches[0].mesh->get_vertices().size(), 36000u) << "30000 is below the limit: one more fits";
    EXPECT_EQ(build.batches[1].mesh->get_vertices().size(), 9000u);
    EXPECT_EQ(m_generator.bush_flora.instances[4].batches[0].mesh, build.batches[1].mesh);
    // Ranges count from the start of their own batch, so the first bush in the new one begins at 0
    // again.
    EXPECT_EQ(m_generator.bush_flora.instances[4].batches[0].first_vertex, 0);
}

// Three ways to draw a tree or rock: with several levels it gets an entity and a billboard, as the
// site's own object it gets the billboard alone, and with a single level it is merged into a
// batch.
TEST_F(FloraBuildTest, TreesWithLevelsGetEntitiesAndBillboardsStandInForThem)
{
    const int32_t pine = add_kind({"pine", kFloraTree, 1, 3, 6, &m_leaf});
    const int32_t sapling = add_kind({"sapling", kFloraTree, 1, 1, 3, &m_bark});
    // Not a tree, so it goes to the bush list, but its two levels still earn it an entity and a
    // billboard.
    const int32_t rock = add_kind({"rock", kFloraOnPlane, 1, 2, 3, &m_bark});
    generate();
    add_at(pine, 20.0f, 20.0f, false, 0, {1.0f, 1.0f, 2.0f});
    add_at(pine, 40.0f, 20.0f, true);  // the site's own: its mission object draws it
    add_at(sapling, 60.0f, 20.0f);
    add_at(rock, 80.0f, 20.0f);
    m_generator.build_flora_and_meshes(false);

    // Bushes (the rock) first, then trees.
    ASSERT_EQ(scene().flora_entities.size(), 2u) << "the site's pine has no entity of its own";
    EXPECT_FLOAT_EQ(scene().flora_entities[0]->frame.origin.x, 80.0f);
    const Entity& tree = *scene().flora_entities[1];
    ASSERT_EQ(tree.meta_meshes.size(), 1u);
    EXPECT_EQ(tree.meta_meshes[0]->lod_count, 3);
    EXPECT_EQ(tree.meta_meshes[0]->visibility_mask(), 0x1FFFFu);
    // The instance's z scale is part of the entity's frame, as the length of its up axis.
    EXPECT_FLOAT_EQ(tree.frame.u.z, 2.0f);
    EXPECT_FLOAT_EQ(tree.frame.origin.x, 20.0f);

    // One billboard batch per source material, named after it, with the
    // billboard shader of its kind and the source's textures.
    Entity* billboards = m_generator.flora_meshes.billboard_entity;
    ASSERT_NE(billboards, nullptr);
    EXPECT_EQ(scene().flora_substitute, billboards);
    // The bark batch is first because the rock's list is handled before the trees'. The sapling
    // shares that material but adds no batch of its own.
    ASSERT_EQ(billboards->meshes.size(), 2u);
    const resources::Mesh& leaves = *billboards->meshes[1];
    EXPECT_EQ(leaves.name, core::EngineString("nt_low_materialtest_leaf"));
    // The last level has six vertices, and the site's pine counts too although it has no entity.
    EXPECT_EQ(leaves.get_vertices().size(), 12u) << "both pines' last level";
    EXPECT_EQ(leaves.render_order_base, 10);
    ASSERT_NE(leaves.material, nullptr);
    EXPECT_EQ(leaves.material->shader_name, core::EngineString("tree_billboards_flora"));
    EXPECT_EQ(leaves.material->flags, 0x4002004u);
    EXPECT_EQ(leaves.material->texture_names[0], core::EngineString("leaf.dds"));
    EXPECT_FLOAT_EQ(leaves.material->power, 7.0f);
    const resources::Mesh& bark = *billboards->meshes[0];
    EXPECT_EQ(bark.name, core::EngineString("nt_low_materialtest_bark"));
    EXPECT_EQ(bark.material->shader_name, core::EngineString("tree_billboards_bark"));
    // Differs from the leaf billboards' flags in the bit 0x4 alone.
    EXPECT_EQ(bark.material->flags, 0x4002000u);
    // Far larger than the 200 m terrain, so the bounds do not follow where the trees stand.
    EXPECT_FLOAT_EQ(billboards->bounds.radius, 10000.0f);
    EXPECT_FLOAT_EQ(billboards->bounds.max.x, 10000.0f);
    EXPECT_FLOAT_EQ(billboards->bounds.min.z, -10000.0f);

    // The sapling, without levels, is batched like a bush.
    ASSERT_EQ(m_generator.tree_flora.instances.size(), 3u);
    // Instances keep the order in which they were added: pine, site's pine, sapling. The pine at 0
    // has its entity instead of a batch range.
    EXPECT_EQ(m_generator.tree_flora.instances[2].batch_count, 1);
    EXPECT_EQ(m_generator.tree_flora.instances[0].batch_count, 0);
}

// Follows one grass cell through its states: an entity with an empty mesh after the build, filled
// and shown when the camera comes near, hidden but kept when it leaves.
TEST_F(FloraBuildTest, GrassCellsAreBuiltWhenTheCameraComesNearAndShownWhileItIs)
{
    const int32_t grass = add_kind({"meadow_grass", kFloraGrass, 2, 1, 3, &m_leaf});
    config::settings::flora.fGrassDensity = 1.0f;
    // Mode 2 gives the cells the material "grass". The next test covers the other one.
    config::settings::flora.iFloraShadows = 2;
    m_generator.code.set_size_x(1000.0f);  // 250 cells of 4 m: more than 48 grass cells across
    m_generator.code.set_polygon_size(2);
    generate();
    add_at(grass, 30.0f, 30.0f, false, 1);
    add_at(grass, 35.0f, 32.0f);
    add_at(grass, 130.0f, 30.0f);
    m_generator.build_flora_and_meshes(false);

    GrassGrid& cells = m_generator.grass_cells;
    // Grass cells are 20 m wide, so 1000 m would need 50 columns, and the grid stops at 48.
    EXPECT_EQ(cells.columns, 48);
    EXPECT_EQ(cells.rows, 10);  // 200 m
    // Points (30, 30) and (35, 32) both fall into cell (1, 1) when divided by 20, while (130, 30)
    // falls into (6, 1).
    GrassCell& near = cells.at(1, 1);
    ASSERT_EQ(near.instances.size(), 2u);
    EXPECT_TRUE(near.has_bounds);
    // Midway between the two origins, 30 and 35. The width of the grass meshes does not shift it.
    EXPECT_FLOAT_EQ(near.centre.x, 32.5f);
    EXPECT_FALSE(cells.at(0, 0).has_bounds);
    Entity* near_entity = scene().find_entity(near.entity_id);
    ASSERT_NE(near_entity, nullptr);
    EXPECT_NE(near_entity->flags & kEntityNoReflectionInMode2, 0);
    ASSERT_EQ(near_entity->meshes.size(), 1u);
    EXPECT_EQ(near_entity->meshes[0]->material_name, core::EngineString("grass"));
    EXPECT_TRUE(near_entity->meshes[0]->get_vertices().empty()) << "built only when the camera comes near";

    core::Position camera;
    camera.origin = {32.5f, 200.0f, 50.0f, 0.0f};  // far away: nothing built
    m_generator.update_grass_cells(camera);
    EXPECT_FALSE(near.built);
    camera.origin = {32.5f, 70.0f, 50.0f, 0.0f};  // 38 m: within its radius + 40, whatever the height
    m_generator.update_grass_cells(camera);
    EXPECT_TRUE(near.built);
    EXPECT_TRUE(near_entity->visible);
    // Its grass at x 130 is 97.5 m from the camera in x alone.
    EXPECT_FALSE(cells.at(6, 1).built);
    const resources::Mesh& mesh = *near_entity->meshes[0];
    // Two instances of three vertices each, merged into the cell's one mesh.
    EXPECT_EQ(mesh.get_vertices().size(), 6u);
    const FloraInstance& first = m_generator.grass_flora.instances[0];
    EXPECT_EQ(first.batch_count, 1);
    EXPECT_EQ(first.batches[0].mesh, &mesh);
    EXPECT_EQ(first.batches[0].end_vertex, 3);
    // Tinted by the ground's colour at the instance, opaque.
    const core::Color tint = m_generator.ground_tint({30.0f, 30.0f, 1.0f});
    // Scales by 256, cuts the fraction and stops at 255: 0.5 gives 128, and 1.0 would give 256 but
    // is held at 255.
    const auto byte = [](float c) { return static_cast<uint32_t>(std::min(255, static_cast<int>(c * 256.0f))); };
    const uint32_t ground = 0xFF000000u | byte(tint.r) << 16 | byte(tint.g) << 8 | byte(tint.b);
    // The ground's colour multiplies the mesh's own grey instead of replacing it.
    EXPECT_EQ(mesh.get_vertices()[0].color, resources::argb::multiply(kGrey, ground));

    camera.origin = {32.5f, 120.0f, 50.0f, 0.0f};  // away again: hidden, kept
    // About 89 m from the cell's grass. Its vertices stay in the mesh, so coming back does not
    // need a new build.
    m_generator.update_grass_cells(camera);
    EXPECT_FALSE(near_entity->visible);
    EXPECT_EQ(mesh.get_vertices().size(), 6u);

    // Once the scene is cleared, its new entities are never taken for grass
    // cells, even with a cell's id.
    scene().clear_entities();
    Entity* newcomer = nullptr;
    // Adds entities until the id of cell (6, 1) has been handed out, so the last newcomer carries
    // that id. This needs clear_entities to start the ids over, or the loop would not run and
    // newcomer would stay null.
    while (scene().next_id() <= cells.at(6, 1).entity_id)
        newcomer = scene().add_entity();
    newcomer->add_mesh(std::make_unique<resources::Mesh>());
    // Starts hidden, so an update that took it for the cell's entity would show up as a change.
    newcomer->visible = false;
    camera.origin = {130.0f, 30.0f, 0.0f, 0.0f};
    m_generator.update_grass_cells(camera);
    // The cell counts as built although its entity is gone, while the newcomer with its id stays
    // hidden and empty.
    EXPECT_TRUE(cells.at(6, 1).built);
    EXPECT_FALSE(newcomer->visible);
    EXPECT_TRUE(newcomer->meshes[0]->get_vertices().empty());
}

// No instances are placed: build_grass_cells makes a cell entity for each part of the terrain,
// with or without grass on it.
TEST_F(FloraBuildTest, GrassCellsNeedEnoughGrassDensityAndUseTheShadowedMaterialOtherwise)
{
    add_kind({"meadow_grass", kFloraGrass, 1, 1, 3, &m_leaf});
    generate();
    // Just too low: the grid stays empty at 0.05 and is made at 0.1, so the least density that
    // works lies above the first and no higher than the second.
    config::settings::flora.fGrassDensity = 0.05f;
    m_generator.build_grass_cells();
    EXPECT_EQ(m_generator.grass_cells.columns, 0);
    EXPECT_TRUE(m_generator.grass_cells.cells.empty());

    config::settings::flora.fGrassDensity = 0.1f;
    config::settings::flora.iFloraShadows = 1;
    m_generator.build_grass_cells();
    ASSERT_EQ(m_generator.grass_cells.cells.size(), 100u);  // 200 m: 10 x 10
    const Entity* entity = scene().find_entity(m_generator.grass_cells.cells[0].entity_id);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->meshes[0]->material_name, core::EngineString("grass_no_shadow"));
}

// Light baked in mode 0: channel x (ambient x 1.5 + sun x g), g cut to 0.1
// where a ray towards the sun is blocked; only materials taking baked light.
TEST_F(FloraBuildTest, BakedLightFollowsTheSunAndItsShadowingRay)
{
    // The leafy bush takes baked light and the woody one does not. The tree is there for its roof,
    // which stands 3 m above the second leafy bush.
    const int32_t bush = add_kind({"leafy_bush", 0, 1, 1, 3, &m_leaf});
    const int32_t woody = add_kind({"woody_bush", 0, 1, 1, 3, &m_bark});
    const int32_t tree = add_kind({"roofed_tree", kFloraTree, 1, 1, 3, &m_bark, true});
    config::settings::flora.iFloraShadows = 0;
    generate();
    // The three channels differ in ambient and sun, so a mixed-up channel would give a wrong
    // value.
    m_generator.ambient_color = {0.2f, 0.1f, 0.0f, 1.0f};
    m_generator.sun_color = {0.5f, 0.5f, 1.0f, 1.0f};
    add_at(bush, 20.0f, 20.0f);   // in the open
    add_at(bush, 60.0f, 60.0f);   // under the tree's roof
    add_at(woody, 24.0f, 20.0f);  // a material without baked light
    add_at(tree, 60.0f, 60.0f);
    // Built with physics, because the roof that shades the second bush is a collision body.
    m_generator.build_flora_and_meshes(true);

    // The grey's 128 times the light, cut to a whole number: a light of 0.8 gives 102.8, so 102.
    const auto expected = [](float light) {
        const int32_t c = static_cast<int32_t>(128.0f / 255.0f * light * 256.0f);
        return static_cast<uint32_t>(std::min(255, c));
    };
    const std::vector<FloraInstance>& bushes = m_generator.bush_flora.instances;
    const auto colour_of = [](const FloraInstance& instance) {
        const FloraBatchRange& range = instance.batches[0];
        return range.mesh->get_vertices()[static_cast<size_t>(range.first_vertex)].color;
    };
    const uint32_t open = colour_of(bushes[0]);
    EXPECT_EQ(open >> 24, 0xFFu);
    // Ambient 0.2 x 1.5 plus the full sun of 0.5 is 0.8, which makes 102. Green comes to 0.65 and
    // 83.
    EXPECT_EQ((open >> 16) & 0xFFu, expected(0.2f * 1.5f + 0.5f));
    EXPECT_EQ((open >> 8) & 0xFFu, expected(0.1f * 1.5f + 0.5f));
    EXPECT_EQ(open & 0xFFu, expected(1.0f)) << "each channel at most 255";
    const uint32_t shaded = colour_of(bushes[1]);
    // The blocked ray leaves a tenth of the sun: 0.3 + 0.05 = 0.35, which makes 44 against 102 in
    // the open.
    EXPECT_EQ((shaded >> 16) & 0xFFu, expected(0.2f * 1.5f + 0.5f * 0.1f));
    EXPECT_EQ(colour_of(bushes[2]), kGrey);

    // Mode 2 bakes nothing.
    config::settings::flora.iFloraShadows = 2;
    // Called directly, so the unchanged colour shows that the mode itself stops the baking.
    m_generator.bake_flora_lighting(m_generator.bush_flora);
    EXPECT_EQ(colour_of(bushes[0]), open);
}

// Grass on a collision face takes the sun by its own tilt; in mode 1 light
// comes from the shadow map only (without its processor copy: fully lit),
// baked when the lighting is refreshed rather than at build time.
TEST_F(FloraBuildTest, GrassLightFollowsItsTiltAndModeOneBakesOnRefresh)
{
    const int32_t grass = add_kind({"meadow_grass", kFloraGrass, 1, 1, 3, &m_leaf});
    const int32_t bush = add_kind({"leafy_bush", 0, 1, 1, 3, &m_leaf});
    const int32_t tree = add_kind({"roofed_tree", kFloraTree, 1, 1, 3, &m_bark, true});
    config::settings::flora.iFloraShadows = 0;
    config::settings::flora.fGrassDensity = 1.0f;
    generate();
    // The grid generate left in the recording scene moves to the entity scene, so m_scene.grid is
    // not to be read after this.
    scene().terrain_grid = std::move(m_scene.grid);
    // Without ambient light and with a white sun, the light that reaches the grass is the sun's
    // share alone.
    m_generator.ambient_color = {0.0f, 0.0f, 0.0f, 1.0f};
    m_generator.sun_color = {1.0f, 1.0f, 1.0f, 1.0f};
    core::Position tilted;
    // A unit vector, as 0.36 + 0.64 = 1. Its z of 0.8 is the share of the sun expected below.
    tilted.u = {0.0f, 0.6f, 0.8f, 0.0f};
    tilted.origin = {30.0f, 30.0f, 1.0f, 0.0f};
    m_generator.add_flora_instance(grass, 0, tilted, {1.0f, 1.0f, 1.0f}, false);
    m_generator.build_flora_and_meshes(false);
    // The reference stays good while it is used, as no grass instance is added after this point.
    const FloraInstance& blade = m_generator.grass_flora.instances[0];
    // The cell's own material ("grass_no_shadow") takes no baked light here: this one does.
    scene().find_entity(m_generator.grass_cells.at(1, 1).entity_id)->meshes[0]->set_material(&m_leaf);
    // Builds the cell directly, without a camera, and only after the material was changed, since
    // the light is baked as the cell is filled.
    m_generator.build_grass_cell(1, 1);
    ASSERT_EQ(blade.batch_count, 1);
    const core::Color tint = m_generator.ground_tint({30.0f, 30.0f, 1.0f});
    const auto byte = [](float c) { return static_cast<uint32_t>(std::min(255, static_cast<int>(c * 256.0f))); };
    // The colour before any light: the mesh's grey multiplied by the ground's tint.
    const uint32_t tinted = resources::argb::multiply(kGrey, 0xFF000000u | byte(tint.r) << 16 | byte(tint.g) << 8 |
                                                                 byte(tint.b));
    const uint32_t lit = blade.batches[0].mesh->get_vertices()[0].color;
    EXPECT_EQ((lit >> 8) & 0xFFu,
              static_cast<uint32_t>(static_cast<float>((tinted >> 8) & 0xFFu) / 255.0f * 0.8f * 256.0f))
        << "the tilt's 0.8 of the sun";

    // Mode 1: nothing at build time; the refresh bakes, and the roof casts no ray.
    config::settings::flora.iFloraShadows = 1;
    add_at(bush, 60.0f, 60.0f);
    add_at(tree, 60.0f, 60.0f);
    // Built with physics again, so the roof's body stands above the bush and would block a ray if
    // one were cast.
    m_generator.build_flora_and_meshes(true);
    const FloraBatchRange& range = m_generator.bush_flora.instances[0].batches[0];
    EXPECT_EQ(range.mesh->get_vertices()[0].color, kGrey);
    m_generator.refresh_flora_lighting();
    // Full light gives 128.5, cut to 128. A tenth of the sun, as behind a blocked ray, would give
    // 12.
    EXPECT_EQ(range.mesh->get_vertices()[0].color & 0xFFu, static_cast<uint32_t>(128.0f / 255.0f * 256.0f));
}

// The same objects are added twice. With false, flora of a known kind joins the instance lists;
// with true, the flora objects keep their mission objects, and only those that need a billboard
// join.
TEST_F(FloraBuildTest, SiteFloraObjectsJoinTheListsOrKeepTheirMissionObjects)
{
    const int32_t pine = add_kind({"pine", kFloraTree, 1, 2, 3, &m_leaf});
    const int32_t sapling = add_kind({"sapling", kFloraTree, 1, 1, 3, &m_bark});
    const int32_t bush = add_kind({"bush", 0, 2, 2, 3, &m_bark});
    generate();
    // All records share y 20 and a scale of 1.5, so x tells which object an instance came from.
    const auto object = [](SceneObjectKind kind, int32_t id, float x, int32_t variation) {
        SceneObjectRecord record;
        record.kind = kind;
        record.kind_id = id;
        record.frame.origin = {x, 20.0f, 0.0f, 0.0f};
        record.variation_1 = variation;
        record.scale = {1.5f, 1.5f, 1.5f};
        return record;
    };
    const std::vector<SceneObjectRecord> objects = {
        object(kSceneObjectFlora, pine, 10.0f, 0),    object(kSceneObjectProp, 0, 12.0f, 0),
        object(kSceneObjectFlora, sapling, 14.0f, 0), object(kSceneObjectFlora, bush, 16.0f, 3),
        object(kSceneObjectFlora, 99, 18.0f, 0),
    };

    // Nothing is returned to keep. The prop and the unknown kind 99 are passed over, which leaves
    // two trees and one bush.
    EXPECT_TRUE(add_site_flora_objects(m_generator, objects, false).empty());
    ASSERT_EQ(m_generator.tree_flora.instances.size(), 2u);
    ASSERT_EQ(m_generator.bush_flora.instances.size(), 1u);
    EXPECT_EQ(m_generator.tree_flora.instances[0].from_site, 0);
    EXPECT_FLOAT_EQ(m_generator.tree_flora.instances[1].frame.origin.x, 14.0f);
    // The bush has two variations, so the record's 3 becomes 1.
    EXPECT_EQ(m_generator.bush_flora.instances[0].variation, 1);
    EXPECT_FLOAT_EQ(m_generator.bush_flora.instances[0].scale.z, 1.5f);

    // Emptied so that the counts below show the second call alone.
    m_generator.tree_flora.instances.clear();
    m_generator.bush_flora.instances.clear();
    // The result holds positions in the object list. The prop at 1 is left out, while the object
    // of unknown kind at 4 is still reported.
    EXPECT_EQ(add_site_flora_objects(m_generator, objects, true), (std::vector<int32_t>{0, 2, 3, 4}));
    ASSERT_EQ(m_generator.tree_flora.instances.size(), 1u) << "only trees and rocks with levels of detail";
    // The sapling has a single level, and the bush has two but is neither a tree nor set on the
    // plane, so the pine is the only one to join. It is marked as the site's own, which keeps the
    // build from giving it a second entity.
    EXPECT_EQ(m_generator.tree_flora.instances[0].kind, pine);
    EXPECT_EQ(m_generator.tree_flora.instances[0].from_site, 1);
    EXPECT_TRUE(m_generator.bush_flora.instances.empty());
}

}  // namespace

}  // namespace zyn::scene
