// The module records through the resource manager's lookups, as the
// program wires them: scene props and flora get meta meshes with their
// levels, boxes from meshes and bodies, and copies of body shapes; item
// pictures are centred and fitted; the loading window's quad is real.

#include <gtest/gtest.h>

#include <cmath>

#include "core/files/text_file_reader.h"
#include "resources/bodies/body.h"
#include "resources/files/record_lookups.h"
#include "resources/files/resource_loading.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_fixture.h"
#include "script/records/flora_kind.h"
#include "script/records/record_resources.h"
#include "script/records/scene_prop_kind.h"
#include "support/seam_guard.h"

namespace zyn::resources {

namespace {

class RecordLookupsTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        ASSERT_TRUE(read_brf(brf_bytes(R"(
shader plain
  flags 0x20000000
end
material default
  shader plain
end
mesh tower
  material default
  box -1 -1 0  1 1 4
end
mesh tower.lod1
  material default
  box -1 -1 0  1 1 3
end
mesh blade
  material default
  box 0 0 0  2 1 0.5
end
body bo_tower
  composite
  capsule 0.5  0 0 0  0 0 6  8
  sphere 1  0 0 6  8
end
skeleton skel_horse
  bone -1 root  0  1 0 0  0 1 0  0 0 1  0 0 0
end
)"),
                             "records.brf"));
        manager->bind_mesh_materials();
        manager->sort_meshes();
    }
    void TearDown() override
    {
        script::clear_scene_prop_kinds();
        script::flora_kinds().clear();
        ResourceTest::TearDown();
    }
    void open_text(core::TextFileReader& reader, const std::string& text)
    {
        write_file("records.txt", text);
        ASSERT_TRUE(reader.open(core::EngineString("records.txt")));
    }

    test_support::SeamGuard<script::RecordResources> m_lookups{script::record_resources_seam(), &resource_record_lookups()};
};

}  // namespace

TEST_F(RecordLookupsTest, AScenePropGetsItsLevelsAndASphereAroundMeshAndBody)
{
    core::TextFileReader reader;
    open_text(reader, "1\nspr_tower 0 0 tower bo_tower\n 0\n");
    script::read_scene_prop_kinds(reader);
    ASSERT_EQ(script::scene_prop_kind_count(), 1);
    const script::ScenePropKind& kind = script::get_scene_prop_kind(0);
    ASSERT_TRUE(kind.mesh);
    EXPECT_EQ(kind.mesh->lod_count, 2);
    EXPECT_EQ(kind.mesh->lod_lists[0][0], manager->find_mesh(core::EngineString("tower")));
    ASSERT_TRUE(kind.body);
    EXPECT_EQ(kind.body->name, core::EngineString("bo_tower"));
    // Mesh box (-1, -1, 0)-(1, 1, 4) widened by the body's to z -0.5 and 7.
    EXPECT_EQ(kind.centre, (core::Vec3{0, 0, 3.25f}));
    EXPECT_FLOAT_EQ(kind.radius, std::sqrt(1 + 1 + 3.75f * 3.75f));
    for (const std::string& line : log_lines())
        EXPECT_EQ(line.find("WARNING"), std::string::npos) << "[" << line << "]";
}

TEST_F(RecordLookupsTest, FloraTakeTheirMeshBoxesAndOwnCopiesOfTheirBodies)
{
    core::TextFileReader reader;
    open_text(reader, "1\ntree 0 1 tower bo_tower\n");
    script::read_flora_kinds(reader);
    const script::FloraVariation& tree = *script::flora_kinds()[0].variations[0];
    ASSERT_TRUE(tree.mesh);
    EXPECT_EQ(tree.box_min, (core::Vec3{-1, -1, 0}));
    EXPECT_EQ(tree.box_max, (core::Vec3{1, 1, 4}));
    ASSERT_TRUE(tree.body_shape);
    ASSERT_EQ(tree.body_shape->type(), BodyType::composite);
    const auto& parts = static_cast<const CompositeBody*>(tree.body_shape)->parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->type(), BodyType::sphere);
    EXPECT_NE(tree.body_shape, tree.body->body.get());  // a copy of its own
    EXPECT_EQ(tree.body_shape->compute_max().z, 7.0f);
}

TEST_F(RecordLookupsTest, AnItemPictureIsCentredAndFittedToItsSize)
{
    script::RecordResources& lookups = script::record_resources();
    MetaMesh* picture = lookups.create_meta_mesh(core::EngineString("blade"), false);
    ASSERT_TRUE(picture);
    core::Position frame;
    frame.origin = {0, 0, 7, 0};
    lookups.fit_item_picture(*picture, frame, 0.5f, 2.0f);
    EXPECT_EQ(picture->local_frame.origin.z, 7.0f);
    core::Vec3 min, max;
    picture->get_bounding_box(min, max);
    // Centred at the origin; the wider side (2 in x) becomes 0.5 × 0.95 × 2.
    EXPECT_FLOAT_EQ(max.x, 0.475f);
    EXPECT_FLOAT_EQ(min.x, -0.475f);
    EXPECT_FLOAT_EQ(max.z, 0.11875f);
    EXPECT_EQ(manager->find_mesh(core::EngineString("blade"))->positions[0].rest.x, 2.0f);  // the resource mesh stays
    lookups.destroy_meta_mesh(picture);

    EXPECT_TRUE(lookups.has_skeletons());
    EXPECT_TRUE(lookups.find_skeleton(core::EngineString("skel_horse")));
    EXPECT_EQ(lookups.first_body_resource(), manager->bodies[0]);
}

TEST_F(RecordLookupsTest, WithoutAnyMeshThereIsNoMetaMesh)
{
    reset_manager();
    EXPECT_EQ(script::record_resources().create_meta_mesh(core::EngineString("tower"), true), nullptr);
    EXPECT_FALSE(script::record_resources().has_skeletons());
}

TEST_F(RecordLookupsTest, TheLoadingWindowsQuadIsAWholeTexturedQuadFittedToItsRectangle)
{
    ResourceLoading& loading = resource_loading();
    const std::shared_ptr<Mesh> quad = loading.create_quad_mesh(0.0f, 0.0f, 1.0f, 1.0f, 0xFFBBBBBB);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->material, manager->find_material(core::EngineString("default")));
    ASSERT_EQ(quad->vertices.size(), 4u);
    ASSERT_EQ(quad->faces.size(), 2u);
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quad->vertices[i].uv[0], uvs[i][0]);
        EXPECT_EQ(quad->vertices[i].uv[1], uvs[i][1]);
        EXPECT_EQ(quad->vertices[i].color, 0xFFBBBBBBu);
    }
    loading.fit_mesh_to_rect(*quad, 0.0f, 0.0f, 1.0f, 0.7505f);
    EXPECT_EQ(quad->positions[2].rest, (core::Vec3{1.0f, 0.7505f, 0.0f}));
    EXPECT_FLOAT_EQ(quad->bounds.max.y, 0.7505f);
}

}  // namespace zyn::resources
