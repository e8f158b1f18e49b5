// A mesh's own rules: copies share the loaded geometry until they change
// it, skin weights are made to sum to one, normals and tangents of a solid
// whose answers are known, vertex animation between keys, the material's
// user count and the sort key.

#include <gtest/gtest.h>

#include <cmath>

#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

class MeshTest : public ResourceTest {
protected:
    Mesh& load_mesh(const std::string& description, const char* name)
    {
        EXPECT_TRUE(read_brf(brf_bytes(description), "meshes.brf"));
        Mesh* mesh = manager->find_mesh(core::EngineString(name));
        EXPECT_TRUE(mesh) << name;
        return *mesh;
    }
};

void expect_near(const core::Vec3& actual, const core::Vec3& expected, const char* what, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// A triangle whose second key moves every position by (0, 0, 10) and turns
// every normal from +z to +x.
constexpr const char* kAnimated = R"(
version 1
mesh waving
  flags 0x20000
  position 0 0 0
  position 1 0 0
  position 0 1 0
  vertex 0 0xFFFFFFFF 0 0 1 0 0
  vertex 1 0xFFFFFFFF 0 0 1 1 0
  vertex 2 0xFFFFFFFF 0 0 1 0 1
  face 0 1 2
  key 0
  key_position 0 0 0
  key_position 1 0 0
  key_position 0 1 0
  key_normal 0 0 1
  key_normal 0 0 1
  key_normal 0 0 1
  key 10
  key_position 0 0 10
  key_position 1 0 10
  key_position 0 1 10
  key_normal 1 0 0
  key_normal 1 0 0
  key_normal 1 0 0
end
)";

}  // namespace

TEST_F(MeshTest, ACopyEditedLeavesTheLoadedMeshAsItWas)
{
    Mesh& loaded = load_mesh(kAnimated, "waving");
    const std::unique_ptr<Mesh> copy = loaded.create_copy();
    const std::unique_ptr<Mesh> copy_of_copy = copy->create_copy();
    EXPECT_EQ(copy->base, &loaded);
    EXPECT_EQ(copy_of_copy->base, &loaded);  // chains stay one level deep
    EXPECT_FALSE(copy->owns_geometry);
    EXPECT_EQ(&copy->get_positions(), &loaded.positions);

    copy_of_copy->translate(core::Vec3{5, 0, 0});
    copy_of_copy->flip_winding();
    copy_of_copy->set_vertex_colors(0xFF0000FF);
    EXPECT_TRUE(copy_of_copy->owns_geometry && copy_of_copy->owns_faces);
    expect_near(copy_of_copy->positions[1].rest, core::Vec3{6, 0, 0}, "the copy moved");
    expect_near(copy_of_copy->anim_keys.frames[1].positions[1], core::Vec3{6, 0, 10}, "with its keys");
    expect_near(loaded.positions[1].rest, core::Vec3{1, 0, 0}, "the loaded mesh stays");
    expect_near(loaded.anim_keys.frames[1].positions[1], core::Vec3{1, 0, 10}, "its keys too");
    EXPECT_EQ(loaded.faces[0].vertices[0], 0);
    EXPECT_EQ(loaded.vertices[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(copy->get_faces()[0].vertices[0], 0);  // the other copy still shares the loaded data
    EXPECT_FLOAT_EQ(loaded.bounds.max.x, 1.0f);

    // Vertex animation on a copy unshares it too; the loaded mesh never moves.
    copy->set_vertex_anim_time(10.0f);
    copy->apply_vertex_anim();
    expect_near(copy->positions[0].current, core::Vec3{0, 0, 10}, "the copy animated");
    expect_near(loaded.positions[0].current, core::Vec3{0, 0, 0}, "the loaded mesh did not");
}

// A copy of a copy that was changed is a copy of what that copy holds now
// (a morphed head, a baked helmet shape), and stays its own from then on.
TEST_F(MeshTest, ACopyOfAChangedCopyHoldsTheChangedShape)
{
    Mesh& loaded = load_mesh(kAnimated, "waving");
    const std::unique_ptr<Mesh> changed = loaded.create_copy();
    changed->translate(core::Vec3{5, 0, 0});
    changed->flip_winding();
    struct Case {
        const char* what;
        bool light;
    };
    for (const Case& c : {Case{"a copy", false}, Case{"a light copy", true}}) {
        const std::unique_ptr<Mesh> copy = c.light ? changed->create_light_copy() : changed->create_copy();
        expect_near(copy->get_positions()[1].rest, core::Vec3{6, 0, 0}, c.what);
        expect_near(copy->get_vertex_anim_keys().frames[1].positions[1], core::Vec3{6, 0, 10}, c.what);
        for (int corner = 0; corner < 3; ++corner)
            EXPECT_EQ(copy->get_faces()[0].vertices[corner], changed->faces[0].vertices[corner]) << c.what;
        EXPECT_NE(&copy->get_positions(), &changed->positions) << c.what << ": its own, not the source's";

        copy->translate(core::Vec3{0, 3, 0});
        expect_near(changed->positions[1].rest, core::Vec3{6, 0, 0}, "the changed copy stays");
        expect_near(loaded.positions[1].rest, core::Vec3{1, 0, 0}, "the loaded mesh stays");
    }
    // A copy that never changed still shares the loaded data.
    const std::unique_ptr<Mesh> fresh = loaded.create_copy();
    const std::unique_ptr<Mesh> copy_of_fresh = fresh->create_copy();
    EXPECT_EQ(copy_of_fresh->base, &loaded);
    EXPECT_EQ(&copy_of_fresh->get_positions(), &loaded.positions);
}

TEST_F(MeshTest, VertexAnimationBlendsBetweenTheTwoKeysAroundTheTime)
{
    Mesh& mesh = load_mesh(kAnimated, "waving");
    EXPECT_TRUE(mesh.has_vertex_animation());
    struct Case {
        float time;
        core::Vec3 position;  // of position 1
        core::Vec3 normal;    // of vertex 0
    };
    const float half = std::sqrt(0.5f);
    const Case cases[] = {
        {5.0f, {1, 0, 5}, {half, 0, half}},  // halfway, the normal renormalised
        {0.005f, {1, 0, 0}, {0, 0, 1}},      // a fraction of 0.0005 shows key 0 itself
        {9.995f, {1, 0, 10}, {1, 0, 0}},     // and 0.9995 key 1
        {2.5f, {1, 0, 2.5f}, {0.316228f, 0, 0.948683f}},
        {25.0f, {1, 0, 10}, {1, 0, 0}},  // beyond the last key: clamped to it
    };
    for (const Case& c : cases) {
        mesh.set_vertex_anim_time(c.time);
        mesh.apply_vertex_anim();
        expect_near(mesh.positions[1].current, c.position, "position", 1e-4f);
        expect_near(mesh.vertices[0].current_normal, c.normal, "normal", 1e-4f);
        expect_near(mesh.positions[1].rest, core::Vec3{1, 0, 0}, "the rest stays");
    }
    EXPECT_EQ(mesh.target_anim_time, 10.0f);
    // Baking a frame makes it the rest shape, with its bounds.
    mesh.bake_vertex_anim_frame(5.0f);
    expect_near(mesh.positions[2].rest, core::Vec3{0, 1, 5}, "baked");
    EXPECT_FLOAT_EQ(mesh.bounds.min.z, 5.0f);
}

// Keys hold a normal for every vertex and a point for every position: a
// mesh with a position shared by two vertices reads keys of four normals
// over three positions, and animates the fourth vertex's normal too.
TEST_F(MeshTest, KeysHoldANormalForEveryVertexNotForEveryPosition)
{
    Mesh& mesh = load_mesh(R"(
version 1
mesh folded
  flags 0x20000
  position 0 0 0
  position 1 0 0
  position 0 1 0
  vertex 0 0xFFFFFFFF 0 0 1 0 0
  vertex 1 0xFFFFFFFF 0 0 1 1 0
  vertex 2 0xFFFFFFFF 0 0 1 0 1
  vertex 2 0xFFFFFFFF 1 0 0 0 1
  face 0 1 2
  face 0 1 3
  key 0
  key_position 0 0 0
  key_position 1 0 0
  key_position 0 1 0
  key_normal 0 0 1
  key_normal 0 0 1
  key_normal 0 0 1
  key_normal 1 0 0
  key 10
  key_position 0 0 1
  key_position 1 0 1
  key_position 0 1 1
  key_normal 0 1 0
  key_normal 0 1 0
  key_normal 0 1 0
  key_normal 0 0 -1
end
)",
                           "folded");
    ASSERT_EQ(mesh.get_vertices().size(), 4u);
    ASSERT_EQ(mesh.get_positions().size(), 3u);
    mesh.set_vertex_anim_time(10.0f);
    mesh.apply_vertex_anim();
    expect_near(mesh.vertices[2].current_normal, core::Vec3{0, 1, 0}, "the third vertex");
    expect_near(mesh.vertices[3].current_normal, core::Vec3{0, 0, -1}, "the fourth vertex, on the third position");
    expect_near(mesh.positions[2].current, core::Vec3{0, 1, 1}, "the shared position");
    mesh.set_vertex_anim_time(5.0f);
    mesh.apply_vertex_anim();
    const float half = std::sqrt(0.5f);
    expect_near(mesh.vertices[3].current_normal, core::Vec3{half, 0, -half}, "blended, renormalised");
}

TEST_F(MeshTest, TheKeySearchFindsTheKeysAroundTheTimeAmongMany)
{
    Mesh mesh;
    mesh.positions.push_back({});
    const int32_t times[] = {0, 2, 4, 8, 16};
    for (int32_t time : times) {
        mesh.anim_keys.times.push_back(time);
        mesh.anim_keys.frames.push_back({{core::Vec3{static_cast<float>(time), 0, 0}}, {}});
    }
    mesh.anim_keys.count = 5;
    for (const float time : {1.0f, 3.0f, 6.0f, 12.0f, 15.0f}) {
        mesh.set_vertex_anim_time(time);
        mesh.apply_vertex_anim();
        EXPECT_NEAR(mesh.positions[0].current.x, time, 1e-4f) << time;
    }
}

TEST_F(MeshTest, SkinWeightsAreFourPerPositionAndSumToOne)
{
    Mesh& mesh = load_mesh(R"(
version 1
mesh skinned
  flags 0x20000
  position 0 0 0
  position 1 0 0
  position 2 0 0
  position 3 0 0
  vertex 0 0xFFFFFFFF 0 0 1 0 0
  vertex 1 0xFFFFFFFF 0 0 1 0 0
  vertex 2 0xFFFFFFFF 0 0 1 0 0
  vertex 3 0xFFFFFFFF 0 0 1 0 0
  vertex 3 0xFFFFFFFF 0 0 1 1 1
  face 0 1 2
  skin 2   0 0.3   1 0.6004   2 0.8   3 0.2
  skin 5   0 0.3   1 0.4      2 0.8   3 0.2
  skin 40  3 0.2
  skin 41  3 0.2
  skin 63  3 0.2
end
)",
                           "skinned");
    struct Case {
        int vertex;
        std::array<float, 4> weights;
        std::array<uint8_t, 4> bones;
    };
    const Case cases[] = {
        {0, {0.7f, 0.3f, 0, 0}, {2, 5, 0, 0}},          // 0.3 + 0.3: the shortfall goes to the first
        {1, {0.6004f, 0.4f, 0, 0}, {2, 5, 0, 0}},       // 1.0004 stays
        {2, {0.5f, 0.5f, 0, 0}, {2, 5, 0, 0}},          // 1.6 is scaled down
        {3, {0.4f, 0.2f, 0.2f, 0.2f}, {2, 5, 40, 41}},  // the fifth weight (bone 63) finds no slot
        {4, {0.4f, 0.2f, 0.2f, 0.2f}, {2, 5, 40, 41}},  // a second vertex of that position
    };
    ASSERT_EQ(mesh.skinning.size(), 5u);
    for (const Case& c : cases) {
        const SkinningData& data = mesh.skinning[static_cast<size_t>(c.vertex)];
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(data.weights[i], c.weights[static_cast<size_t>(i)], 1e-6f) << c.vertex << " weight " << i;
            EXPECT_EQ(data.bones[i], c.bones[static_cast<size_t>(i)]) << c.vertex << " bone " << i;
            EXPECT_EQ(data.bone_numbers[i], static_cast<float>(c.bones[static_cast<size_t>(i)])) << c.vertex;
        }
    }
    EXPECT_EQ(mesh.bone_count, 64);
    EXPECT_EQ(mesh.bone_mask_low, (1u << 2) | (1u << 5));
    EXPECT_EQ(mesh.bone_mask_high, (1u << 8) | (1u << 9) | (1u << 31));
}

// A regular tetrahedron over four shared positions: each vertex's normal is
// the sum of its three faces' normals, which points away from the centre.
TEST_F(MeshTest, NormalsOfATetrahedronPointAwayFromItsCentre)
{
    Mesh mesh;
    const core::Vec3 corners[4] = {{1, 1, 1}, {1, -1, -1}, {-1, 1, -1}, {-1, -1, 1}};
    const float uv[2] = {0, 0};
    for (const core::Vec3& corner : corners)
        mesh.add_vertex(mesh.add_position(corner), uv, 0xFFFFFFFF, core::Vec3{});
    // Wound counter-clockwise seen from outside.
    mesh.add_face(0, 1, 2);
    mesh.add_face(0, 3, 1);
    mesh.add_face(0, 2, 3);
    mesh.add_face(1, 3, 2);
    mesh.compute_normals();
    for (int i = 0; i < 4; ++i)
        expect_near(mesh.vertices[static_cast<size_t>(i)].current_normal, corners[i] * (1.0f / std::sqrt(3.0f)),
                    "vertex normal");
    // A vertex that no face uses gets (0, -1, 0).
    mesh.add_vertex(0, uv, 0xFFFFFFFF, core::Vec3{});
    mesh.compute_normals();
    expect_near(mesh.vertices[4].current_normal, core::Vec3{0, -1, 0}, "unused vertex");
}

// A unit cube in both formats: without tangents in the file (version 0) they
// are computed at load, along each face's u and against its v (the drawn
// coordinate is 1 - v); stored ones (version 1, flags bit 16) read the same.
TEST_F(MeshTest, TangentsOfACubeFollowItsTextureDirections)
{
    // box faces: +x with u along +y and v along +z, -x with u along -y, ...
    struct Side {
        core::Vec3 normal, u, v;
    };
    const Side sides[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const char* const files[] = {"mesh cube_v0\n  box 0 0 0  1 1 1\nend\n",
                                 "version 1\nmesh cube_v1\n  flags 0x30000\n  box 0 0 0  1 1 1\nend\n"};
    for (const char* file : files) {
        reset_manager();
        ASSERT_TRUE(read_brf(brf_bytes(file), "cube.brf"));
        Mesh& cube = *manager->meshes.at(0);
        ASSERT_EQ(cube.vertices.size(), 24u);
        for (size_t v = 0; v < cube.vertices.size(); ++v) {
            const Side& side = sides[v / 4];
            const MeshVertex& vertex = cube.vertices[v];
            expect_near(vertex.normal, side.normal, cube.name.c_str());
            expect_near(vertex.tangent, side.u, cube.name.c_str());
            expect_near(vertex.binormal, -side.v, cube.name.c_str());
        }
        // compute_normals gives the same normals from the faces.
        cube.compute_normals();
        for (size_t v = 0; v < cube.vertices.size(); ++v)
            expect_near(cube.vertices[v].current_normal, sides[v / 4].normal, "face normal");
    }
}

TEST_F(MeshTest, TangentsOfAFaceWithoutTextureSpreadAreStillAFrame)
{
    Mesh mesh;
    const float uv[2] = {0.5f, 0.5f};
    for (const core::Vec3& p : {core::Vec3{0, 0, 0}, core::Vec3{1, 0, 0}, core::Vec3{0, 1, 0}})
        mesh.add_vertex(mesh.add_position(p), uv, 0xFFFFFFFF, core::Vec3{0, 0, 2});
    mesh.add_face(0, 1, 2);
    mesh.compute_tangents();
    for (const MeshVertex& vertex : mesh.vertices) {
        expect_near(vertex.normal, core::Vec3{0, 0, 1}, "normalised");
        EXPECT_NEAR(vertex.tangent.length(), 1.0f, 1e-5f);
        EXPECT_NEAR(vertex.tangent.dot(vertex.normal), 0.0f, 1e-5f);
        expect_near(vertex.binormal, vertex.normal.cross(vertex.tangent), "binormal");
    }
}

TEST_F(MeshTest, MaterialsCountTheirMeshesAndALayoutChangeMarksTheData)
{
    ASSERT_TRUE(read_brf(brf_bytes(R"(
shader plain
  flags 0x20000000
end
shader skinning
  flags 0xA0000000
end
material m_plain
  shader plain
end
material m_plain_too
  shader plain
end
material m_skin
  shader skinning
end
)"),
                         "materials.brf"));
    manager->resolve_material_shaders();
    Material* plain = manager->find_material(core::EngineString("m_plain"));
    Material* plain_too = manager->find_material(core::EngineString("m_plain_too"));
    Material* skin = manager->find_material(core::EngineString("m_skin"));
    {
        Mesh mesh;
        mesh.set_material(plain);
        const std::unique_ptr<Mesh> copy = mesh.create_copy();
        EXPECT_EQ(plain->user_count, 2);
        mesh.vertex_slot.dirty = false;
        mesh.set_material(plain_too);
        EXPECT_FALSE(mesh.vertex_slot.dirty);  // same layout
        mesh.set_material(skin);
        EXPECT_TRUE(mesh.vertex_slot.dirty);
        EXPECT_EQ(mesh.vertex_slot.kind, 2);
        EXPECT_EQ(mesh.get_vertex_kind(), 2);
        EXPECT_EQ(plain->user_count, 1);
        EXPECT_EQ(skin->user_count, 1);
    }
    EXPECT_EQ(plain->user_count, 0);
    EXPECT_EQ(skin->user_count, 0);
}

TEST_F(MeshTest, TheSortKeyPacksOrderLayoutShaderAndMaterial)
{
    Material material;
    Shader shader;
    shader.flags = 0x40000000;  // normal map: kind 1
    shader.sort_id = 0x85;      // 7 bits kept
    material.shader = &shader;
    material.sort_id = 0x1FF;
    material.flags = 0x0A000000 | 0x100;  // order byte 10, one blend bit
    Mesh mesh;
    mesh.set_material(&material);
    mesh.vertex_slot.kind = 1;
    mesh.vertex_slot.buffer_index = 6;
    mesh.index_slot.dynamic = 1;
    // order ((10 - 8) & 15) + 4 for blending = 6; (128 + 24) << 23.
    const uint32_t expected = (152u << 23) | (1u << 22) | (1u << 19) | (2u << 17) | (0x05u << 10) | (0x1FFu << 1) | 1u;
    EXPECT_EQ(mesh.compute_sort_key(), expected);
    EXPECT_TRUE(mesh.sort_key_valid);
    // All blend bits with an opaque colour do not count as blended; the key
    // is computed again only after a change invalidated it.
    material.flags = 0x0A000000 | 0x700;
    EXPECT_EQ(mesh.compute_sort_key(), expected);
    mesh.set_alpha(0xFF);  // no change of alpha
    EXPECT_TRUE(mesh.sort_key_valid);
    mesh.set_alpha(0x80);
    EXPECT_FALSE(mesh.sort_key_valid);
    EXPECT_EQ(mesh.compute_sort_key(), expected);  // translucent again: blended
    mesh.set_alpha(0xFF);
    EXPECT_EQ(mesh.compute_sort_key() >> 23, 128u + 8u);
    material.flags |= 0x10000;
    mesh.sort_key_valid = false;
    EXPECT_EQ(mesh.compute_sort_key(), 0u);
    // A slot not placed yet keeps its bits to its own field.
    material.flags &= ~0x10000u;
    mesh.vertex_slot.buffer_index = -1;
    mesh.sort_key_valid = false;
    EXPECT_EQ((mesh.compute_sort_key() >> 17) & 0x1Fu, (1u << 2 | 3u));
    mesh.set_material(nullptr);
}

}  // namespace zyn::resources
