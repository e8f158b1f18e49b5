// Building and editing meshes at run time: quads and lines, merging with its
// 65,536-vertex limit, per-axis scaling and winding, fitting to a rectangle,
// colours, and splashes that leave the shared random sequence alone.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/random/crt_random.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

class MeshEditingTest : public ResourceTest {};

// A strip of n vertices over n positions, faces between neighbours.
std::unique_ptr<Mesh> strip(int32_t vertex_count)
{
    auto mesh = std::make_unique<Mesh>();
    mesh->name = "strip";
    const float uv[2] = {0, 0};
    for (int32_t i = 0; i < vertex_count; ++i)
        mesh->add_vertex(mesh->add_position(core::Vec3{static_cast<float>(i % 100), static_cast<float>(i / 100), 0}),
                         uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    for (int32_t i = 0; i + 2 < vertex_count; i += 3)
        mesh->add_face(i, i + 1, i + 2);
    mesh->compute_bounds();
    return mesh;
}

// Twice the signed area of the face seen from +z: positive when wound
// counter-clockwise.
float winding(const Mesh& mesh, const MeshFace& face)
{
    const core::Vec3& a = mesh.get_positions()[mesh.get_vertices()[face.vertices[0]].position_index].rest;
    const core::Vec3& b = mesh.get_positions()[mesh.get_vertices()[face.vertices[1]].position_index].rest;
    const core::Vec3& c = mesh.get_positions()[mesh.get_vertices()[face.vertices[2]].position_index].rest;
    return (b - a).cross(c - a).z;
}

}  // namespace

TEST_F(MeshEditingTest, AppendingUpTo65536VerticesChangesNothingAndSaysSo)
{
    const std::unique_ptr<Mesh> big = strip(65000);
    const std::unique_ptr<Mesh> just_too_many = strip(536);
    const std::unique_ptr<Mesh> fits = strip(535);
    const std::unique_ptr<Mesh> target = strip(0);
    target->name = "target";
    ASSERT_TRUE(target->append_mesh(*big, core::Position{}, 0, 0xFFFFFFFF, false));
    const size_t faces_before = target->faces.size();
    const core::BoundingBox bounds_before = target->bounds;

    EXPECT_FALSE(target->append_mesh(*just_too_many, core::Position{}, 3, 0xFFFFFFFF, false));
    EXPECT_EQ(target->vertices.size(), 65000u);
    EXPECT_EQ(target->positions.size(), 65000u);
    EXPECT_EQ(target->faces.size(), faces_before);
    EXPECT_EQ(target->bone_count, 1);  // the refused bone 3 is not counted
    EXPECT_EQ(target->bounds.max.y, bounds_before.max.y);
    EXPECT_EQ(logged_containing("WARNING: Mesh target cannot take the 536 vertices of mesh strip"), 1);

    EXPECT_TRUE(target->append_mesh(*fits, core::Position{}, 3, 0xFFFFFFFF, false));
    EXPECT_EQ(target->vertices.size(), 65535u);
    EXPECT_EQ(target->bone_count, 4);
}

TEST_F(MeshEditingTest, AppendingPlacesShiftsTintsAndCountsBones)
{
    Mesh target;
    const float uv[2] = {0.5f, 0.5f};
    target.add_vertex(target.add_position(core::Vec3{0, 0, 0}), uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    target.compute_bounds();
    Mesh other;
    for (const core::Vec3& p : {core::Vec3{0, 0, 0}, core::Vec3{1, 0, 0}, core::Vec3{0, 1, 0}})
        other.add_vertex(other.add_position(p), uv, 0xFF808080, core::Vec3{1, 0, 0});
    other.add_face(0, 1, 2);
    other.compute_bounds();
    other.bone_count = 3;
    other.bone_mask_low = 0x4;
    core::Position frame;
    frame.origin = {10, 0, 0, 0};
    frame.s = {0, 1, 0, 0};  // turned a quarter about z
    frame.f = {-1, 0, 0, 0};

    ASSERT_TRUE(target.append_mesh(other, frame, 5, 0x80FF0000, false));
    ASSERT_EQ(target.positions.size(), 4u);
    EXPECT_EQ(target.positions[2].rest, (core::Vec3{10, 1, 0}));
    EXPECT_EQ(target.positions[2].current, (core::Vec3{10, 1, 0}));
    EXPECT_EQ(target.vertices[3].position_index, 3);
    EXPECT_EQ(target.vertices[1].normal, (core::Vec3{0, 1, 0}));
    EXPECT_EQ(target.vertices[1].current_normal, (core::Vec3{0, 1, 0}));
    EXPECT_EQ(target.vertices[1].color, 0x80800000u);  // channel by channel
    EXPECT_EQ(target.faces[0].vertices[0], 1);
    EXPECT_EQ(target.bone_count, 6);
    EXPECT_EQ(target.bone_mask_low, 0x4u | 0x20u);
    // Bone 5 and no skinning data of the other's: the new vertices follow bone 5 whole.
    ASSERT_EQ(target.skinning.size(), 4u);
    EXPECT_EQ(target.skinning[3].bones[0], 5);
    EXPECT_EQ(target.skinning[3].weights[0], 1.0f);
    EXPECT_EQ(target.bounds.max.x, 10.0f);
    EXPECT_EQ(target.bounds.max.y, 1.0f);
    EXPECT_EQ(target.bounds.min.x, 0.0f);

    // A mesh appended to itself reads what it had before.
    ASSERT_TRUE(target.append_mesh(target, core::Position{}, 0, 0xFFFFFFFF, true));
    EXPECT_EQ(target.vertices.size(), 8u);
    EXPECT_EQ(target.faces[1].vertices[0], 5);
}

// A loaded mesh skinned to bones 2 and 40 (position 2 has no weight, so it
// follows bone 0), with a fourth vertex on a shared position.
const char* const kSkinnedArm = R"(
mesh arm
  position 0 0 0
  position 0 1 0
  position 0 2 0
  vertex 0 0xFFFFFFFF  0 0 1  0 0
  vertex 1 0xFFFFFFFF  0 0 1  0 0
  vertex 2 0xFFFFFFFF  0 0 1  0 0
  vertex 2 0xFFFFFFFF  1 0 0  0 0
  face 0 1 2
  face 1 3 2
  skin 2  0 1.0
  skin 40  1 1.0
end
mesh plate
  position 0 0 0
  position 1 0 0
  position 0 1 0
  vertex 0 0xFFFFFFFF  0 0 1  0 0
  vertex 1 0xFFFFFFFF  0 0 1  0 0
  vertex 2 0xFFFFFFFF  0 0 1  0 0
  face 0 1 2
end
)";

// What a merge reads of a mesh that shares its geometry must be the loaded
// geometry: the copy's positions, bones and skinning start from its base's.
TEST_F(MeshEditingTest, AppendingToACopyStartsFromItsBasesPositionsBonesAndSkinning)
{
    ASSERT_TRUE(read_brf(brf_bytes(kSkinnedArm), "arm.brf"));
    Mesh& arm = *manager->find_mesh(core::EngineString("arm"));
    ASSERT_EQ(arm.bone_count, 41);
    ASSERT_EQ(arm.skinning.size(), 4u);
    const std::unique_ptr<Mesh> copy = arm.create_copy();
    const std::unique_ptr<Mesh> other = strip(3);
    core::Position frame;
    frame.origin = {0, 0, 5, 0};

    ASSERT_TRUE(copy->append_mesh(*other, frame, 50, 0xFFFFFFFF, false));
    ASSERT_EQ(copy->get_positions().size(), 6u);
    ASSERT_EQ(copy->get_vertices().size(), 7u);
    for (uint16_t v = 4; v < 7; ++v)
        EXPECT_EQ(copy->get_vertices()[v].position_index, v - 1) << "past the base's three positions";
    EXPECT_EQ(copy->get_positions()[4].rest, (core::Vec3{1, 0, 5}));
    ASSERT_EQ(copy->get_faces().size(), 3u);
    EXPECT_EQ(copy->get_faces()[2].vertices[0], 4) << "past the base's four vertices";
    EXPECT_EQ(copy->get_faces()[1].vertices[1], 3) << "the base's faces stay";
    EXPECT_EQ(copy->bone_count, 51);
    EXPECT_EQ(copy->bone_mask_low, 1u << 2);
    EXPECT_EQ(copy->bone_mask_high, (1u << (40 - 32)) | (1u << (50 - 32)));
    const std::vector<SkinningData>& skinning = copy->get_skinning_data();
    ASSERT_EQ(skinning.size(), 7u);
    const uint8_t base_bones[4] = {2, 40, 0, 0};
    for (size_t v = 0; v < 4; ++v) {
        EXPECT_EQ(skinning[v].bones[0], base_bones[v]) << "the base's vertex " << v;
        EXPECT_EQ(skinning[v].weights[0], 1.0f) << "the base's vertex " << v;
    }
    for (size_t v = 4; v < 7; ++v) {
        EXPECT_EQ(skinning[v].bones[0], 50) << v;
        EXPECT_EQ(skinning[v].bone_numbers[0], 50.0f) << v;
        EXPECT_EQ(skinning[v].weights[0], 1.0f) << v;
    }
    // The loaded mesh is untouched.
    EXPECT_EQ(arm.positions.size(), 3u);
    EXPECT_EQ(arm.skinning.size(), 4u);
    EXPECT_EQ(arm.bone_mask_high, 1u << (40 - 32));

    // A copy that takes its own base reads the base as it was: both halves
    // hold the base's geometry, bones and skinning.
    const std::unique_ptr<Mesh> doubled = arm.create_copy();
    ASSERT_TRUE(doubled->append_mesh(arm, frame, -1, 0xFFFFFFFF, true));
    ASSERT_EQ(doubled->get_positions().size(), 6u);
    ASSERT_EQ(doubled->get_vertices().size(), 8u);
    EXPECT_EQ(doubled->get_vertices()[7].position_index, 5);
    EXPECT_EQ(doubled->get_positions()[5].rest, (core::Vec3{0, 2, 5}));
    EXPECT_EQ(doubled->get_faces()[3].vertices[1], 7);
    EXPECT_EQ(doubled->bone_count, 41);
    EXPECT_EQ(doubled->bone_mask_low, 1u << 2);
    EXPECT_EQ(doubled->bone_mask_high, 1u << (40 - 32));
    ASSERT_EQ(doubled->get_skinning_data().size(), 8u);
    for (size_t v = 0; v < 4; ++v)
        EXPECT_EQ(doubled->get_skinning_data()[v + 4].bones[0], base_bones[v]) << "the second half's vertex " << v;
    EXPECT_EQ(arm.vertices.size(), 4u);

    // A copy of a mesh without bones takes the skinned arm: its own vertices
    // follow bone 0 whole, and it takes the arm's bones, masks and skinning.
    const std::unique_ptr<Mesh> plate = manager->find_mesh(core::EngineString("plate"))->create_copy();
    ASSERT_TRUE(plate->get_skinning_data().empty());
    ASSERT_TRUE(plate->append_mesh(arm, frame, -1, 0xFFFFFFFF, false));
    EXPECT_EQ(plate->bone_count, 41);
    EXPECT_EQ(plate->bone_mask_low, 1u << 2);
    EXPECT_EQ(plate->bone_mask_high, 1u << (40 - 32));
    const std::vector<SkinningData>& plate_skinning = plate->get_skinning_data();
    ASSERT_EQ(plate_skinning.size(), 7u);
    for (size_t v = 0; v < 7; ++v) {
        EXPECT_EQ(plate_skinning[v].bones[0], v < 3 ? 0 : base_bones[v - 3]) << v;
        EXPECT_EQ(plate_skinning[v].weights[0], 1.0f) << v;
    }
}

TEST_F(MeshEditingTest, ADynamicMeshGrownPast30000VerticesMovesToAStaticBuffer)
{
    const std::unique_ptr<Mesh> big = strip(30001);
    for (const int32_t dynamic : {1, 0}) {
        Mesh target;
        target.set_static_buffer_flag(0, dynamic);
        target.sort_key_valid = true;
        ASSERT_TRUE(target.append_mesh(*big, core::Position{}, 0, 0xFFFFFFFF, false));
        EXPECT_EQ(target.vertex_slot.dynamic, 0);
        EXPECT_EQ(target.sort_key_valid, dynamic == 0);  // a change of the flag invalidates the key
    }
}

TEST_F(MeshEditingTest, QuadsAndLinesFaceUpWithTheirTextureCorners)
{
    Mesh mesh;
    const float uv_origin[2] = {0.0f, 1.0f};
    const float uv_size[2] = {1.0f, 0.5f};
    mesh.add_quad(core::Vec3{1, 2, 3}, core::Vec3{4, 5, 0}, uv_origin, uv_size, 0xFF112233);
    ASSERT_EQ(mesh.vertices.size(), 4u);
    const core::Vec3 corners[4] = {{1, 2, 3}, {5, 2, 3}, {5, 7, 3}, {1, 7, 3}};
    const float uvs[4][2] = {{0, 0.5f}, {1, 0.5f}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mesh.positions[static_cast<size_t>(i)].rest, corners[i]);
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(i)].uv[0], uvs[i][0]);
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(i)].uv[1], uvs[i][1]);
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(i)].color, 0xFF112233u);
        EXPECT_EQ(mesh.vertices[static_cast<size_t>(i)].normal, (core::Vec3{0, 0, 1}));
    }
    const float a[2] = {0.1f, 0.2f}, b[2] = {0.3f, 0.4f};
    mesh.add_quad_between(core::Vec3{0, 0, 1}, core::Vec3{-2, -3, 9}, a, b, 0xFFFFFFFF);
    EXPECT_EQ(mesh.positions[6].rest, (core::Vec3{-2, -3, 1}));  // at the height of the first corner
    EXPECT_EQ(mesh.vertices[5].uv[0], 0.3f);
    EXPECT_EQ(mesh.vertices[5].uv[1], 0.2f);

    Mesh lines;
    // Every direction of segment: both triangles of each line face +z.
    const core::Vec3 ends[] = {{4, 1, 0},  {4, -1, 0},  {1, 4, 0}, {1, -4, 0},
                               {-4, 1, 0}, {-4, -1, 0}, {0, 3, 0}, {0, -3, 0}};
    for (const core::Vec3& end : ends)
        lines.add_line_quad(core::Vec3{0, 0, 0}, end, 0xFF000000, 0.5f);
    ASSERT_EQ(lines.faces.size(), 16u);
    for (size_t f = 0; f < lines.faces.size(); ++f)
        EXPECT_GT(winding(lines, lines.faces[f]), 0.0f) << "line " << f / 2;
    EXPECT_EQ(lines.vertices[0].uv[0], 0.78f);
    EXPECT_EQ(lines.vertices[0].uv[1], 0.45f);
}

namespace {

// The bits of a vector, so that -0 and +0 (and NaNs) count as different.
bool same_bits(const core::Vec3& a, const core::Vec3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// The quads a text is made of, with their normals written as they go in,
// against the quad added plainly and compute_normals after it: the same
// records bit for bit, for plain, mirrored, flat, tiny, huge and unbounded
// rectangles, one after another in one mesh.
TEST_F(MeshEditingTest, QuadsWithTheirNormalsMatchPlainQuadsWithComputedNormals)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        core::Vec3 a, b;
    };
    const Case cases[] = {
        {{0.1f, 0.2f, 0.3f}, {0.15f, 0.26f, 0}},  // a glyph
        {{1, 0, 0}, {0, 1, 0}},                   // mirrored in x
        {{0, 1, 0}, {1, 0, 0}},                   // mirrored in y
        {{1, 1, 0}, {0, 0, 0}},                   // both
        {{0.5f, 0, 0}, {0.5f, 1, 0}},             // no width
        {{0, 0.5f, 0}, {1, 0.5f, 0}},             // no height
        {{0, 0, 0}, {1e-6f, 1e-5f, 0}},           // an area too small to normalise
        {{0, 0, 0}, {1e-5f, 2e-5f, 0}},           // just large enough
        {{0, 0, 0}, {-1e-5f, 1.1e-5f, 0}},        // the same mirrored
        {{-0.0f, -0.0f, -0.0f}, {0.2f, 0.1f, 7}},
        {{0, 0, 0}, {1e10f, 1e10f, 0}},  // a square of its size would overflow
        {{0, 0, 0}, {inf, 1, 0}},
        {{-inf, 0, 0}, {0, 1, 0}},
        {{0, 0, nan}, {1, 1, 0}},
        {{0, 0, 0}, {1, nan, 0}},
    };
    Mesh plain, written;
    const float uv0[2] = {0.25f, 0.5f}, uv1[2] = {0.75f, 1.0f};
    for (const Case& c : cases) {
        plain.add_quad_between(c.a, c.b, uv0, uv1, 0xFF102030);
        written.add_quad_between_with_normals(c.a, c.b, uv0, uv1, 0xFF102030);
    }
    plain.compute_normals();
    written.vertex_slot.dirty = false;
    written.mark_normals_computed();
    EXPECT_TRUE(written.vertex_slot.dirty);
    ASSERT_EQ(written.vertices.size(), plain.vertices.size());
    ASSERT_EQ(written.positions.size(), plain.positions.size());
    ASSERT_EQ(written.faces.size(), plain.faces.size());
    for (size_t i = 0; i < plain.vertices.size(); ++i) {
        const MeshVertex& p = plain.vertices[i];
        const MeshVertex& w = written.vertices[i];
        const size_t quad = i / 4;
        EXPECT_TRUE(same_bits(w.current_normal, p.current_normal))
            << "quad " << quad << ": " << w.current_normal.x << " " << w.current_normal.y << " " << w.current_normal.z
            << " for " << p.current_normal.x << " " << p.current_normal.y << " " << p.current_normal.z;
        EXPECT_TRUE(same_bits(w.normal, p.normal)) << "quad " << quad;
        EXPECT_EQ(w.position_index, p.position_index);
        EXPECT_EQ(std::memcmp(w.uv, p.uv, sizeof w.uv), 0);
        EXPECT_EQ(w.color, p.color);
        EXPECT_EQ(w.color2, p.color2);
        EXPECT_TRUE(same_bits(written.positions[i].rest, plain.positions[i].rest)) << "quad " << quad;
        EXPECT_TRUE(same_bits(written.positions[i].current, plain.positions[i].current)) << "quad " << quad;
    }
    EXPECT_EQ(std::memcmp(written.faces.data(), plain.faces.data(), plain.faces.size() * sizeof(MeshFace)), 0);
}

TEST_F(MeshEditingTest, AnOddNumberOfMirroredAxesFlipsTheWinding)
{
    struct Case {
        core::Vec3 scales;
        bool flipped;
    };
    const Case cases[] = {{{-1, 1, 1}, true}, {{-1, -1, 1}, false}, {{2, 3, 4}, false}, {{-1, -1, -1}, true}};
    for (const Case& c : cases) {
        Mesh mesh;
        const float uv[2] = {0, 0};
        for (const core::Vec3& p : {core::Vec3{0, 0, 0}, core::Vec3{1, 0, 0}, core::Vec3{0, 1, 0}})
            mesh.add_vertex(mesh.add_position(p), uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
        mesh.add_face(0, 1, 2);
        mesh.compute_bounds();
        mesh.scale_axes(c.scales, false, 1.0f);
        EXPECT_EQ(mesh.faces[0].vertices[0], c.flipped ? 2 : 0) << c.scales.x << c.scales.y << c.scales.z;
        EXPECT_EQ(mesh.positions[1].rest.x, c.scales.x);
        // The box keeps its corners in order and the sphere follows it.
        EXPECT_LE(mesh.bounds.min.x, mesh.bounds.max.x);
        EXPECT_LE(mesh.bounds.min.y, mesh.bounds.max.y);
        EXPECT_NEAR(mesh.bounds.center.x, c.scales.x / 2, 1e-6f);
    }
}

TEST_F(MeshEditingTest, FittingToARectangleScalesXAndYAndZByTheirMean)
{
    Mesh flat;
    const float uv[2] = {0, 0};
    for (const core::Vec3& p : {core::Vec3{3, 0, 1}, core::Vec3{3, 2, 1}, core::Vec3{3, 5, 1}})
        flat.add_vertex(flat.add_position(p), uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    flat.fit_xy_to_rect(core::Vec3{0, 0, 0}, core::Vec3{1, 1, 0});
    EXPECT_EQ(flat.positions[2].rest, (core::Vec3{3, 5, 1}));  // no extent in x: unchanged

    Mesh mesh;
    for (const core::Vec3& p : {core::Vec3{1, 1, 2}, core::Vec3{3, 1, 2}, core::Vec3{3, 5, 2}})
        mesh.add_vertex(mesh.add_position(p), uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    mesh.fit_xy_to_rect(core::Vec3{0, 0, 0}, core::Vec3{1, 0.75f, 0});
    // Factors 0.5 and 0.1875; their mean scales z.
    EXPECT_EQ(mesh.positions[0].rest, (core::Vec3{0, 0, 2 * 0.34375f}));
    EXPECT_EQ(mesh.positions[2].current, (core::Vec3{1, 0.75f, 2 * 0.34375f}));
    EXPECT_FLOAT_EQ(mesh.bounds.max.y, 0.75f);
}

TEST_F(MeshEditingTest, VertexColoursChangeChannelByChannel)
{
    Mesh mesh;
    const float uv[2] = {0, 0};
    mesh.add_vertex(mesh.add_position(core::Vec3{}), uv, 0x80FF8000, core::Vec3{0, 0, 1});
    mesh.add_vertex(0, uv, 0x80FF8000, core::Vec3{0, 0, -1});
    mesh.tint_vertex_colors(0.5f, 2.0f, 1.0f);
    EXPECT_EQ(mesh.vertices[0].color, 0xFF80FF00u);  // red halved, green doubled and capped, alpha 255
    mesh.set_vertex_colors(0x40FFFFFF);
    mesh.set_vertex_alpha(0x10);
    EXPECT_EQ(mesh.vertices[1].color, 0x10FFFFFFu);
    mesh.shade_colors_by_normal();
    EXPECT_EQ(mesh.vertices[0].color, 0x10FFFFFFu);  // facing up: 1.25 / 1.25 (capped)
    EXPECT_EQ(mesh.vertices[1].color, 0x10000000u);  // facing down: below zero, black
    mesh.set_vertex_colors(0xFF808080);
    mesh.gamma_vertex_colors();
    EXPECT_EQ(mesh.vertices[0].color, 0xFF383838u);  // (128/255)^2.2 × 256 = 56.2
    EXPECT_TRUE(mesh.flags & kMeshColorsLinear);
}

TEST_F(MeshEditingTest, SplashesColourNearVerticesAndLeaveTheSharedRandomSequenceAlone)
{
    Mesh mesh;
    const float uv[2] = {0, 0};
    for (int i = 0; i < 200; ++i)
        mesh.add_vertex(mesh.add_position(core::Vec3{i * 0.01f, 0, 0}), uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    core::crt_srand(12345);
    const uint32_t state = core::crt_rand_state();
    mesh.splash_vertex_colors(1.0f, core::Vec3{0, 0, 0}, core::Position{}, 2.0f, 0xFF000000);
    EXPECT_EQ(core::crt_rand_state(), state);  // terrain, weather and troops draw on unaffected
    int32_t darkened = 0;
    for (const MeshVertex& vertex : mesh.vertices) {
        EXPECT_EQ(vertex.color >> 24, 0xFFu);  // alpha kept
        if (vertex.color != 0xFFFFFFFF)
            ++darkened;
    }
    EXPECT_GT(darkened, 35);  // about 60 % of the 100 within reach
    EXPECT_LT(darkened, 85);
    // Far away nothing changes, and the data is not marked.
    Mesh far;
    far.add_vertex(far.add_position(core::Vec3{100, 0, 0}), uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    far.vertex_slot.dirty = false;
    far.splash_vertex_colors(1.0f, core::Vec3{0, 0, 0}, core::Position{}, 1.0f, 0xFF000000);
    EXPECT_EQ(far.vertices[0].color, 0xFFFFFFFFu);
    EXPECT_FALSE(far.vertex_slot.dirty);
}

TEST_F(MeshEditingTest, InflatingMovesEachVertexAlongItsNormalAndTheKeysAlongTheirs)
{
    Mesh mesh;
    const float uv[2] = {0, 0};
    const int32_t shared = mesh.add_position(core::Vec3{0, 0, 0});
    mesh.add_vertex(shared, uv, 0xFFFFFFFF, core::Vec3{0, 0, 1});
    mesh.add_vertex(shared, uv, 0xFFFFFFFF, core::Vec3{1, 0, 0});
    mesh.anim_keys.count = 1;
    mesh.anim_keys.times = {0};
    mesh.anim_keys.frames = {{{core::Vec3{0, 0, 5}}, {core::Vec3{0, 1, 0}, core::Vec3{0, 1, 0}}}};
    mesh.inflate(0.5f);
    EXPECT_EQ(mesh.positions[0].rest, (core::Vec3{0.5f, 0, 0.5f}));  // once for each vertex
    EXPECT_EQ(mesh.anim_keys.frames[0].positions[0], (core::Vec3{0, 1, 5}));
    EXPECT_EQ(mesh.bounds.max.x, 0.5f);
}

// A tiled bar keeps the source's vertex colours, each tile corner the
// colours of the source's corner with the same uv: a tint stays a tint, a
// gradient across the bar stays across every tile (and the end caps).
TEST_F(MeshEditingTest, TiledBarsKeepTheSourcesVertexColours)
{
    constexpr uint32_t kRed = 0x80FF0000, kBlue = 0xFF0000FF, kSecond = 0x40302010;
    struct Case {
        const char* name;
        bool vertical;
        uint32_t low;   // the colour of the source's vertices at the low side across
        uint32_t high;  // at the high side
    };
    const Case cases[] = {
        {"tinted, horizontal", false, kRed, kRed},
        {"gradient, horizontal", false, kRed, kBlue},
        {"gradient, vertical with caps", true, kRed, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh bar;
        const float uv00[2] = {0, 0}, uv10[2] = {1, 0}, uv11[2] = {1, 1}, uv01[2] = {0, 1};
        const core::Vec3 up{0, 0, 1};
        // Corners (0,0) (1,0) (1,2) (0,2); uv u along x, v along y; across is y for a horizontal bar, x for a vertical
        // one.
        const bool high_x = c.vertical;
        bar.add_vertex(bar.add_position(core::Vec3{0, 0, 0}), uv00, c.low, up, kSecond);
        bar.add_vertex(bar.add_position(core::Vec3{1, 0, 0}), uv10, high_x ? c.high : c.low, up, kSecond);
        bar.add_vertex(bar.add_position(core::Vec3{1, 2, 0}), uv11, c.high, up, kSecond);
        bar.add_vertex(bar.add_position(core::Vec3{0, 2, 0}), uv01, high_x ? c.low : c.high, up, kSecond);
        bar.add_face(0, 1, 2);
        bar.add_face(0, 2, 3);
        if (c.vertical)
            bar.rebuild_tiled_vertical(0.25f, core::Vec3{0, 0, 0}, core::Vec3{0.5f, 3, 0}, false);
        else
            bar.rebuild_tiled_horizontal(0.0f, core::Vec3{0, 0, 0}, core::Vec3{5, 1, 0}, false);
        ASSERT_GE(bar.vertices.size(), 8u);
        for (const MeshVertex& vertex : bar.vertices) {
            const core::Vec3& p = bar.positions[vertex.position_index].rest;
            const bool high = c.vertical ? p.x > 0.25f : p.y > 0.5f;
            EXPECT_EQ(vertex.color, high ? c.high : c.low) << p.x << ", " << p.y;
            EXPECT_EQ(vertex.color2, kSecond);
        }
    }
}

TEST_F(MeshEditingTest, TiledBarsRepeatTheTextureAndCutTheLastTile)
{
    Mesh bar;
    const float uv_origin[2] = {0.0f, 1.0f};
    const float uv_size[2] = {1.0f, 1.0f};
    bar.add_quad(core::Vec3{0, 0, 0}, core::Vec3{2, 1, 0}, uv_origin, uv_size,
                 0xFFFFFFFF);  // a tile twice as long as high
    bar.rebuild_tiled_horizontal(0.0f, core::Vec3{0, 0, 0}, core::Vec3{5, 1, 0}, false);
    // Tiles of length 2 at height 1: two whole, the last cut to 1.
    ASSERT_EQ(bar.faces.size(), 6u);
    EXPECT_EQ(bar.positions[9].rest.x, 5.0f);
    EXPECT_FLOAT_EQ(bar.vertices[9].uv[0], 0.5f);
    for (const MeshFace& face : bar.faces)
        EXPECT_GT(winding(bar, face), 0.0f);

    bar.rebuild_tiled_vertical(0.25f, core::Vec3{0, 0, 0}, core::Vec3{0.5f, 3, 0}, true);
    // With caps: end triangles beyond both ends, their outer points on the far side.
    float lowest = 0, highest = 0;
    for (const MeshPosition& position : bar.positions) {
        lowest = std::min(lowest, position.rest.y);
        highest = std::max(highest, position.rest.y);
    }
    EXPECT_EQ(lowest, -0.25f);
    EXPECT_EQ(highest, 3.25f);
    const core::Vec3& outer = bar.positions[bar.positions.size() - 1].rest;
    EXPECT_TRUE(outer.x == 0.5f || bar.positions[bar.positions.size() - 2].rest.x == 0.5f);
    for (const MeshFace& face : bar.faces)
        EXPECT_GT(winding(bar, face), 0.0f);
}

// A copy shares its base's geometry until it changes it: one rebuilt into
// tiles (a text box's middle) holds the tiles only, and the base keeps its quad.
TEST_F(MeshEditingTest, ACopyRebuiltIntoTilesHoldsOnlyTheTilesAndLeavesItsBaseAsItWas)
{
    Mesh source;
    const float uv_origin[2] = {0.0f, 1.0f};
    const float uv_size[2] = {1.0f, 1.0f};
    source.add_quad(core::Vec3{0, 0, 0}, core::Vec3{1, 1, 0}, uv_origin, uv_size, 0xFFFFFFFF);
    std::unique_ptr<Mesh> copy = source.create_copy();
    ASSERT_EQ(copy->get_positions().size(), 4u);
    copy->rebuild_tiled_horizontal(0.0f, core::Vec3{0, 0, 0}, core::Vec3{3, 0.5f, 0}, false);
    // Square tiles half as high as the base: six of them.
    EXPECT_EQ(copy->get_faces().size(), 12u);
    EXPECT_EQ(copy->get_positions().size(), 24u);
    copy->compute_bounds();
    core::Vec3 low, high;
    copy->get_bounding_box(low, high);
    EXPECT_FLOAT_EQ(high.x, 3.0f);
    EXPECT_FLOAT_EQ(high.y, 0.5f) << "the base's quad came back into the copy";
    EXPECT_EQ(source.get_positions().size(), 4u);
    EXPECT_EQ(source.get_faces().size(), 2u);
}

}  // namespace zyn::resources
