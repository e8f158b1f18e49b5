// Submitting meshes to a render view: the visibility masks, the batch
// records and their pools, small meshes merged per material in views of a
// whole scene, the meshes' lights and particle systems, and what a batch
// copies of its mesh for drawing.

#include <cstring>
#include <gtest/gtest.h>

#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Submits copies of two loaded boxes, the unit box twig and the 2-unit box bough, to fresh render
// views and reads back what each view holds. Both boxes share the material leaves, which is what
// lets them merge. A view with dynamic_lights set is treated as a scene's view, where small meshes
// merge and lights and particles are taken; a default view gets one batch per mesh. The batch
// pools belong to the renderer and not to a view, so the fixture restarts them around each test to
// keep pool positions predictable.
class MeshSubmissionTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        renderer().restart_batch_pools();
        ASSERT_TRUE(read_brf(brf_bytes(R"(
shader plain
  flags 0x20000000
end
material default
  shader plain
end
material leaves
  flags 0x40000
  shader plain
end
mesh twig
  material leaves
  box 0 0 0  1 1 1
end
mesh bough
  material leaves
  box 0 0 0  2 2 2
end
)"),
                             "submission.brf"));
        // Shaders and materials are given by name in the text, so both links are made after the
        // whole description is read, material to shader first and then mesh to material.
        manager->resolve_material_shaders();
        manager->bind_mesh_materials();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, while the base fixture is still up.
        renderer().restart_batch_pools();
        ResourceTest::TearDown();
    }
    // The result is dereferenced unchecked, so the name must be one of the meshes described in
    // SetUp.
    Mesh& mesh(const char* name) { return *manager->find_mesh(core::EngineString(name)); }
};

// Reports through pointers into the test's own variables, because the mesh takes ownership of the
// system. Those variables must outlive the mesh; last_frame may be null when the frame is of no
// interest.
class CountingParticles final : public MeshParticleSystem {
public:
    explicit CountingParticles(int32_t kind, int32_t* renders, core::Position* last_frame = nullptr)
        : m_kind(kind), m_renders(renders), m_last_frame(last_frame)
    {
    }
    int32_t kind_id() const override { return m_kind; }
    void update(float, const core::Position& frame, const core::Vec3&) override
    {
        if (m_last_frame)
            *m_last_frame = frame;
    }
    // Systems given the same counter add up, so two systems on one mesh drawn once give 2.
    void render(RenderView&) override { ++*m_renders; }

private:
    int32_t m_kind;
    int32_t* m_renders;
    core::Position* m_last_frame;
};

// Sets the origin alone; the rotation stays as a default Position has it.
core::Position at(float x, float y, float z)
{
    core::Position frame;
    frame.origin = {x, y, z, 0};
    return frame;
}

}  // namespace

TEST_F(MeshSubmissionTest, AViewOfAnotherMaskGetsNothingNotEvenTheAnimation)
{
    Mesh& twig = mesh("twig");
    // A key needs one point per position and one normal per vertex, hence the two different sizes.
    const VertexAnimFrame key{std::vector<core::Vec3>(twig.positions.size()),
                              std::vector<core::Vec3>(twig.vertices.size())};
    twig.anim_keys = VertexAnimKeys{{key, key}, {0, 10}, 2};
    const std::unique_ptr<Mesh> copy = twig.create_copy();
    // 0x2 shares no bit with the view's 0x1, so the first submit is refused; against 0x3 the
    // common bit 0x2 lets the second through.
    copy->set_visibility_mask(0x2);
    copy->set_vertex_anim_time(5.0f);
    RenderView view;
    view.visibility_mask = 0x1;
    copy->submit_to_view(view, at(0, 0, 0));
    EXPECT_TRUE(view.batches.empty());
    // Setting the time merely records it. The applied time stays at -1 until a view accepts the
    // mesh, so a hidden mesh costs no animation work.
    EXPECT_EQ(copy->applied_anim_time, -1.0f);
    view.visibility_mask = 0x3;
    copy->submit_to_view(view, at(0, 0, 0));
    EXPECT_EQ(view.batches.size(), 1u);
    EXPECT_EQ(copy->applied_anim_time, 5.0f);
}

TEST_F(MeshSubmissionTest, ABatchPointsAtTheMeshPlacedAtItsFrame)
{
    const std::unique_ptr<Mesh> copy = mesh("bough").create_copy();
    copy->local_frame = at(0, 0, 1);
    copy->set_material(nullptr);  // takes the default material when drawn
    RenderView view;
    copy->submit_to_view(view, at(10, 0, 0));
    ASSERT_EQ(view.batches.size(), 1u);
    MeshBatch& batch = *view.batches[0];
    EXPECT_EQ(batch.mesh, copy.get());
    EXPECT_EQ(copy->material, manager->find_material(core::EngineString("default")));
    // Row 3 of the matrix holds the translation: the submitted (10, 0, 0) and the mesh's own (0,
    // 0, 1) combine to (10, 0, 1).
    EXPECT_EQ(copy->world_matrix.m[3][0], 10.0f);
    EXPECT_EQ(copy->world_matrix.m[3][2], 1.0f);

    // What the renderer copies for drawing: the geometry owner's slot and counts.
    mesh("bough").vertex_slot.buffer_index = 3;
    batch.fill_from_mesh(*copy);
    EXPECT_EQ(batch.base, &mesh("bough"));
    EXPECT_EQ(batch.vertex_slot.buffer_index, 3);
    // A box has six sides of four vertices and two triangles each: 24 and 12.
    EXPECT_EQ(batch.vertex_count, 24);
    EXPECT_EQ(batch.face_count, 12);
    EXPECT_EQ(batch.world_matrix.m[3][0], 10.0f);
    EXPECT_FALSE(batch.owns_geometry);
    EXPECT_FALSE(batch.has_bone_matrices);
    batch.reset_mesh_data();
    EXPECT_EQ(batch.vertex_slot.buffer_index, -1);
    EXPECT_EQ(batch.vertex_count, 0);
}

// A mesh's render class goes with its copies into every batch drawn of it,
// and a pooled batch drawn next for a plain mesh takes that mesh's class.
TEST_F(MeshSubmissionTest, ABatchIsPlacedByItsMeshsRenderClass)
{
    std::unique_ptr<Mesh> flare = mesh("bough").create_copy();
    flare->render_class = 3;
    const std::unique_ptr<Mesh> flare_copy = flare->create_copy();
    const std::unique_ptr<Mesh> plain = mesh("twig").create_copy();
    struct Case {
        const char* name;
        const Mesh* mesh;
        int32_t expected;
    };
    const Case cases[] = {{"flare", flare.get(), 3},
                          {"copy of the flare", flare_copy.get(), 3},
                          {"plain", plain.get(), 0}};
    // One batch serves all the cases in order, so a class of 3 left over from the flares would
    // show up in the plain case.
    MeshBatch batch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        batch.fill_from_mesh(*c.mesh);
        EXPECT_EQ(batch.transform_kind, c.expected);
    }
}

TEST_F(MeshSubmissionTest, TheTwoHundredAndFiftySeventhBatchOpensASecondPool)
{
    RenderView view;
    const std::unique_ptr<Mesh> copy = mesh("twig").create_copy();
    // Batches 0 to 255 fill the first pool, and number 256 is the first one used in the pool of
    // index 1.
    for (int i = 0; i < 257; ++i)
        copy->submit_to_view(view, at(0, 0, 0));
    EXPECT_EQ(view.batches.size(), 257u);
    // At least, not exactly: pools may already have been allocated beyond those this test needs.
    EXPECT_GE(renderer().batch_pools().pool_count(), 2);
    EXPECT_EQ(renderer().batch_pools().pool_index(), 1);
    EXPECT_EQ(renderer().batch_pools().pool_used(), 1);
    // Neighbours within a pool are adjacent in memory, so a successor that is not at the next
    // address comes from another pool.
    EXPECT_NE(view.batches[256], view.batches[255] + 1);
    renderer().restart_batch_pools();
    RenderView next;
    copy->submit_to_view(next, at(0, 0, 0));
    // After the restart the old view's pointers name reused batches, so they are compared here and
    // not read.
    EXPECT_EQ(next.batches[0], view.batches[0]);  // reused from the start
}

TEST_F(MeshSubmissionTest, SmallMeshesOfAScenesViewMergeIntoOneMeshPerMaterial)
{
    RenderView scene_view;
    scene_view.dynamic_lights = true;
    const std::unique_ptr<Mesh> a = mesh("twig").create_copy();
    const std::unique_ptr<Mesh> b = mesh("bough").create_copy();
    a->submit_to_view(scene_view, at(5, 0, 0));
    b->submit_to_view(scene_view, at(0, 5, 0));
    EXPECT_TRUE(scene_view.batches.empty());
    ASSERT_EQ(scene_view.material_batch_meshes.size(), 1u);
    const Mesh& merged = *scene_view.material_batch_meshes[0];
    EXPECT_EQ(merged.material, manager->find_material(core::EngineString("leaves")));
    EXPECT_EQ(merged.vertices.size(), 48u);
    EXPECT_EQ(merged.vertex_slot.dynamic, 1);
    // The twig at x 5 spans (5, 0, 0) to (6, 1, 1) and the bough at y 5 spans (0, 5, 0) to (2, 7,
    // 2); the merged bounds enclose both.
    EXPECT_EQ(merged.bounds.min.to_vec3(), (core::Vec3{0, 0, 0}));
    EXPECT_EQ(merged.bounds.max.to_vec3(), (core::Vec3{6, 7, 2}));
    // Its vertices lie in the world already: it is drawn where they are.
    EXPECT_EQ(std::memcmp(merged.world_matrix.m, core::Position().to_matrix().m, sizeof merged.world_matrix.m), 0);

    // A batch mesh that already holds more than iMaxNumBatchedMeshVertices refuses more.
    config::settings::graphics.iMaxNumBatchedMeshVertices = 48;
    a->submit_to_view(scene_view, at(0, 0, 0));
    EXPECT_TRUE(scene_view.batches.empty());  // 48 is not more than 48
    // The previous twig raised the merged mesh from 48 to 72 vertices, which is over the limit, so
    // this one falls back to a batch of its own.
    a->submit_to_view(scene_view, at(0, 0, 0));
    EXPECT_EQ(scene_view.batches.size(), 1u);

    // Other views draw each mesh by itself; without batching every view does.
    RenderView plain_view;
    a->submit_to_view(plain_view, at(0, 0, 0));
    EXPECT_EQ(plain_view.batches.size(), 1u);
    config::settings::graphics.bDynamicMeshBatching = false;
    RenderView other_scene;
    other_scene.dynamic_lights = true;
    a->submit_to_view(other_scene, at(0, 0, 0));
    EXPECT_EQ(other_scene.batches.size(), 1u);

    scene_view.reset_queues();
    // The reset empties the merged mesh but leaves it in the view's list.
    EXPECT_TRUE(scene_view.material_batch_meshes[0]->vertices.empty());
}

TEST_F(MeshSubmissionTest, AScenesViewTakesTheMeshesLightsAndParticles)
{
    // Declared before the mesh so that it outlives the systems that write to it.
    int32_t renders = 0;
    const std::unique_ptr<Mesh> torch = mesh("bough").create_copy();
    torch->local_frame = at(0, 0, 2);
    torch->attach_particle_system(std::make_unique<CountingParticles>(4, &renders));
    torch->attach_particle_system(std::make_unique<CountingParticles>(9, &renders));
    auto light = std::make_unique<MeshLight>();
    light->offset = core::Vec3{0, 0, 1};
    torch->set_light(std::move(light));

    RenderView scene_view;
    scene_view.dynamic_lights = true;
    torch->submit_to_view(scene_view, at(10, 0, 0));
    EXPECT_EQ(renders, 2);
    ASSERT_EQ(scene_view.lights.size(), 1u);
    // The height adds up from the mesh's local 2 and the light's offset 1; the submitted frame
    // gives x 10.
    EXPECT_EQ(scene_view.lights[0]->position.to_vec3(), (core::Vec3{10, 0, 3}));

    RenderView tableau_view;
    torch->submit_to_view(tableau_view, at(0, 0, 0));
    // The count is still 2 from the scene's view: a default view neither renders the particles nor
    // takes the light.
    EXPECT_EQ(renders, 2);
    EXPECT_TRUE(tableau_view.lights.empty());

    torch->remove_particle_systems(4);
    ASSERT_EQ(torch->particle_systems.size(), 1u);
    EXPECT_EQ(torch->particle_systems[0]->kind_id(), 9);
    // -1 matches every kind, while 4 above removed just the system of that kind.
    torch->remove_particle_systems(-1);
    EXPECT_TRUE(torch->particle_systems.empty());
}

TEST_F(MeshSubmissionTest, MeshListsDrawAndExtendTogether)
{
    const std::unique_ptr<Mesh> a = mesh("twig").create_copy();
    const std::unique_ptr<Mesh> b = mesh("bough").create_copy();
    b->local_frame = at(0, 0, 4);
    std::vector<Mesh*> list{a.get(), b.get()};
    RenderView view;
    submit_meshes_to_view(list, view, at(0, 0, 0));
    EXPECT_EQ(view.batches.size(), 2u);
    set_mesh_list_color(list, 0x80FFFFFF);
    set_mesh_list_alpha(list, 0x40);
    // The alpha call replaces the top byte and keeps the colour: 0x80FFFFFF becomes 0x40FFFFFF.
    EXPECT_EQ(b->color, 0x40FFFFFFu);

    int32_t renders = 0;
    core::Position updated;
    // The list function hands ownership to the first mesh, so a carries the system.
    attach_particle_system_to_first_mesh(list, std::make_unique<CountingParticles>(1, &renders, &updated));
    EXPECT_EQ(a->particle_systems.size(), 1u);
    a->update_particle_systems(0.1f, at(1, 0, 0), core::Vec3{});
    EXPECT_EQ(updated.origin.to_vec3(), (core::Vec3{1, 0, 0}));

    std::vector<Mesh*> extended;
    append_meshes_to_list(extended, list, -1, core::Position{});  // copies with their frames
    append_meshes_to_list(extended, list, 0, at(0, 10, 0));       // merged, placed
    // Each call appends two meshes, so index 1 is the copied bough and index 3 the merged one.
    ASSERT_EQ(extended.size(), 4u);
    EXPECT_EQ(extended[1]->base, &mesh("bough"));
    EXPECT_EQ(extended[1]->local_frame.origin.z, 4.0f);
    EXPECT_TRUE(extended[3]->owns_geometry);
    EXPECT_EQ(extended[3]->local_frame.origin.z, 4.0f);
    // In a merged mesh the given frame is baked into the positions, here 10 along y, while the
    // local frame keeps its own z of 4.
    EXPECT_EQ(extended[3]->positions[0].rest.y, 10.0f + mesh("bough").positions[0].rest.y);
    // The appended meshes are new and belong to the caller. Those in list belong to a and b and
    // must not be deleted here.
    for (Mesh* mesh : extended)
        delete mesh;
    EXPECT_EQ(load_pending_textures_of_meshes(list), 0);  // on-demand textures are off
}

}  // namespace zyn::resources
