// The resource-file writer's tubes, limbs, roofs and nearest-bone skinning,
// read back through the engine's reader: a position takes the bone whose
// segment lies nearest, shares a joint with the next, sums to one, and keeps
// to the bones its line names; tubes, limbs and roofs face outward.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include <gtest/gtest.h>

#include "brf_description.h"
#include "mesh_skinning.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Two bones up z: the root's segment reaches the child at z 1, the child's
// (it has no child) on by half as much, to z 1.5.
const std::string kLeg = R"(
skeleton skel_leg
  bone -1 hip 0  1 0 0  0 1 0  0 0 1  0 0 0
  bone 0 knee 0  1 0 0  0 1 0  0 0 1  0 0 1
end
)";

Mesh* find_mesh(ResourceManager& manager, const char* name)
{
    for (Mesh* mesh : manager.meshes)
        if (mesh->name.equals_cstr(name))
            return mesh;
    return nullptr;
}

// The weight a vertex gives a bone (0 when none).
float weight_of(const SkinningData& skin, int32_t bone)
{
    float weight = 0.0f;
    for (int i = 0; i < 4; ++i)
        weight += skin.bones[i] == bone ? skin.weights[i] : 0.0f;
    return weight;
}

class MeshSkinningTest : public ResourceTest {
protected:
    // Reads the leg and a mesh of one vertex per position, skinned by the line given.
    const Mesh* leg_mesh(const std::vector<core::Vec3>& points, const std::string& skin_line)
    {
        std::string text = kLeg + "mesh leg_mesh\n  material default\n";
        for (const core::Vec3& p : points)
            text += "  position " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(p.z) + "\n";
        for (size_t i = 0; i < points.size(); ++i)
            text += "  vertex " + std::to_string(i) + " 0xFFFFFFFF  0 0 1  0 0\n";
        text += "  face 0 1 2\n  " + skin_line + "\nend\n";
        EXPECT_TRUE(read_brf(brf_bytes(text), "Resource/leg.brf"));
        Mesh* mesh = find_mesh(*manager, "leg_mesh");
        if (mesh)
            mesh->ensure_skinning_data();
        return mesh;
    }
};

TEST_F(MeshSkinningTest, EachPositionTakesItsNearestBoneAndSharesAJointWithTheNext)
{
    struct Case {
        const char* what;
        core::Vec3 point;
        float hip;  // expected weights
        float knee;
    };
    const float near_joint = 0.5f * (1.0f - 0.002f / kSkinBlendDistance);  // 2 mm nearer the knee than the hip
    const Case cases[] = {
        {"along the hip's segment", {0.1f, 0.0f, 0.3f}, 1.0f, 0.0f},
        {"along the knee's reach", {0.1f, 0.0f, 1.3f}, 0.0f, 1.0f},
        {"level with the joint", {0.1f, 0.0f, 1.0f}, 0.5f, 0.5f},
        {"just above the joint", {0.1f, 0.0f, 1.02f}, near_joint, 1.0f - near_joint},
        {"past the knee's reach", {0.0f, 0.0f, 2.0f}, 0.0f, 1.0f},
    };
    std::vector<core::Vec3> points;
    for (const Case& c : cases)
        points.push_back(c.point);
    const Mesh* mesh = leg_mesh(points, "skin_nearest skel_leg");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->bone_count, 2);
    const std::vector<SkinningData>& skins = mesh->get_skinning_data();
    ASSERT_EQ(skins.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_NEAR(weight_of(skins[i], 0), cases[i].hip, 1e-3f);
        EXPECT_NEAR(weight_of(skins[i], 1), cases[i].knee, 1e-3f);
        EXPECT_NEAR(skins[i].weights[0] + skins[i].weights[1] + skins[i].weights[2] + skins[i].weights[3], 1.0f, 1e-6f);
    }
}

TEST_F(MeshSkinningTest, TheBonesALineNamesAreTheOnlyOnesUsed)
{
    const Mesh* mesh = leg_mesh({{0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.4f}},
                                "skin_nearest skel_leg 1");
    ASSERT_NE(mesh, nullptr);
    for (const SkinningData& skin : mesh->get_skinning_data())
        EXPECT_FLOAT_EQ(weight_of(skin, 1), 1.0f);
}

TEST_F(MeshSkinningTest, ALineThatCannotBeMetNamesItsLine)
{
    const std::string mesh = "mesh m\n  material default\n  position 0 0 0\n  vertex 0 0xFFFFFFFF 0 0 1 0 0\n";
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {mesh + "  skin_nearest skel_arm\nend\n", "test:5: no skeleton skel_arm in this file"},
        {kLeg + mesh + "  skin_nearest skel_leg 2\nend\n", "test:10: bone 2 is not a bone of skel_leg"},
        {kLeg + mesh + "  skin 0  0 1.0\n  skin_nearest skel_leg\nend\n",
         "test:11: a mesh takes \"skin\" lines or \"skin_nearest\", not both"},
        {mesh + "  tube 0 0 0 1 0.1 0.1 1 8\nend\n",
         "test:5: a tube has 2 to 64 rings, 3 to 64 sides and radii above 0"},
        {mesh + "  limb 0 0 0  0 1 0  0.1 0.1 0.1 0.1 1 8\nend\n",
         "test:5: a limb has 2 to 64 rings, 3 to 64 sides and radii above 0"},
        {mesh + "  limb 0 0 0  0 1 0  0.1 0.1 0.1 0 2 8\nend\n",
         "test:5: a limb has 2 to 64 rings, 3 to 64 sides and radii above 0"},
        {mesh + "  limb 0 1 0  0 1 0  0.1 0.1 0.1 0.1 2 8\nend\n", "test:5: a limb's two ends lie apart"},
        {mesh + "  limb 0 0 0  0 1 0  0.1 0.1 0.1 0.1 2\nend\n",
         "test:5: \"limb\" takes two ends, two radii at each, rings and sides, and a colour"},
        {mesh + "  roof 0 0 2  4 3 3  z\nend\n", "test:5: a roof's ridge runs along x or y"},
        {mesh + "  roof 0 0 3  4 3 2  x\nend\n", "test:5: a roof's second corner lies above and beyond its first"},
        {mesh + "  roof 0 0 2  4 3 x\nend\n",
         "test:5: \"roof\" takes two corners, the ridge's axis (x or y), and a colour"},
    };
    for (const Case& c : cases) {
        BrfDocument document;
        std::string error;
        EXPECT_FALSE(parse_brf_description(c.text, "test", document, error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(MeshSkinningTest, ATubeIsClosedAndFacesOutward)
{
    ASSERT_TRUE(
        read_brf(brf_bytes("mesh tube\n  material default\n  tube 1 2 0 3 0.5 0.25 4 6\nend\n"), "Resource/t.brf"));
    const Mesh* mesh = find_mesh(*manager, "tube");
    ASSERT_NE(mesh, nullptr);
    // Four rings of six, and a centre at each end.
    EXPECT_EQ(mesh->get_positions().size(), 4u * 6u + 2u);
    EXPECT_EQ(mesh->get_faces().size(), 2u * 6u * 3u + 2u * 6u);
    const std::vector<MeshVertex>& vertices = mesh->get_vertices();
    const std::vector<MeshPosition>& positions = mesh->get_positions();
    for (const MeshFace& face : mesh->get_faces()) {
        const core::Vec3 a = positions[vertices[face.vertices[0]].position_index].rest;
        const core::Vec3 b = positions[vertices[face.vertices[1]].position_index].rest;
        const core::Vec3 c = positions[vertices[face.vertices[2]].position_index].rest;
        const core::Vec3 facing = (b - a).cross(c - a);
        const core::Vec3 centre = (a + b + c) * (1.0f / 3.0f);
        // Away from the axis on the sides, away from the middle at the ends.
        const core::Vec3 out = std::fabs(facing.z) > 1e-6f ? core::Vec3{0.0f, 0.0f, centre.z - 1.5f}
                                                           : core::Vec3{centre.x - 1.0f, centre.y - 2.0f, 0.0f};
        EXPECT_GT(facing.dot(out), 0.0f);
        // Each vertex's normal agrees with its face.
        for (const uint16_t v : face.vertices)
            EXPECT_GT(vertices[v].normal.dot(facing), 0.0f);
    }
}

// Limbs along y (a body), slanted in y and z (a neck), along x and pointing
// down (a leg), each tapering: rings of the given radii at the two ends, the
// side radius across the mesh's x (y for a limb along x), faces and normals
// pointing away from the axis and, at the ends, away from the limb.
TEST_F(MeshSkinningTest, ALimbJoinsItsTwoEndsTapersAndFacesOutward)
{
    struct Case {
        const char* what;
        core::Vec3 from;
        core::Vec3 to;
        core::Vec3 side;  // the axis the side radii lie along
    };
    const Case cases[] = {
        {"along y", {0.0f, -1.0f, 1.2f}, {0.0f, 1.0f, 1.2f}, {1.0f, 0.0f, 0.0f}},
        {"slanted", {0.0f, 0.7f, 1.4f}, {0.0f, 1.1f, 1.9f}, {1.0f, 0.0f, 0.0f}},
        {"along x", {2.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"down", {0.2f, 0.6f, 1.1f}, {0.2f, 0.6f, 0.1f}, {1.0f, 0.0f, 0.0f}},
    };
    constexpr float kSideFrom = 0.3f, kAcrossFrom = 0.2f, kSideTo = 0.15f, kAcrossTo = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset_manager();
        char line[256];
        std::snprintf(line, sizeof line, "  limb %g %g %g  %g %g %g  %g %g %g %g 5 8 0xFF336699\n", c.from.x, c.from.y,
                      c.from.z, c.to.x, c.to.y, c.to.z, kSideFrom, kAcrossFrom, kSideTo, kAcrossTo);
        ASSERT_TRUE(
            read_brf(brf_bytes(std::string("mesh limb\n  material default\n") + line + "end\n"), "Resource/l.brf"));
        const Mesh* mesh = find_mesh(*manager, "limb");
        ASSERT_NE(mesh, nullptr);
        // Five rings of eight, and a centre at each end.
        EXPECT_EQ(mesh->get_positions().size(), 5u * 8u + 2u);
        EXPECT_EQ(mesh->get_faces().size(), 2u * 8u * 4u + 2u * 8u);
        const core::Vec3 axis = (c.to - c.from).normalized();
        const float length = (c.to - c.from).length();
        const std::vector<MeshVertex>& vertices = mesh->get_vertices();
        const std::vector<MeshPosition>& positions = mesh->get_positions();
        // The first and last rings: their farthest reach along the side axis
        // and across it is the end's radius.
        float reach[2][2] = {};
        for (const MeshPosition& position : positions) {
            const core::Vec3 offset = position.rest - c.from;
            const float along = offset.dot(axis);
            const core::Vec3 radial = offset - axis * along;
            for (const int end : {0, 1}) {
                if (std::fabs(along - (end == 0 ? 0.0f : length)) < 1e-4f) {
                    reach[end][0] = std::max(reach[end][0], std::fabs(radial.dot(c.side)));
                    reach[end][1] = std::max(reach[end][1], std::fabs(radial.dot(axis.cross(c.side))));
                }
            }
        }
        EXPECT_NEAR(reach[0][0], kSideFrom, 1e-4f);
        EXPECT_NEAR(reach[0][1], kAcrossFrom, 1e-4f);
        EXPECT_NEAR(reach[1][0], kSideTo, 1e-4f);
        EXPECT_NEAR(reach[1][1], kAcrossTo, 1e-4f);
        for (const MeshFace& face : mesh->get_faces()) {
            const core::Vec3 a = positions[vertices[face.vertices[0]].position_index].rest;
            const core::Vec3 b = positions[vertices[face.vertices[1]].position_index].rest;
            const core::Vec3 d = positions[vertices[face.vertices[2]].position_index].rest;
            const core::Vec3 facing = (b - a).cross(d - a);
            const core::Vec3 centre = (a + b + d) * (1.0f / 3.0f);
            const float along = (centre - c.from).dot(axis);
            const bool end_face = std::fabs(facing.normalized().dot(axis)) > 0.999f;
            const core::Vec3 out = end_face ? axis * (along - 0.5f * length)
                                            : centre - c.from - axis * along;  // away from the axis
            EXPECT_GT(facing.dot(out), 0.0f);
            for (const uint16_t v : face.vertices) {
                EXPECT_GT(vertices[v].normal.dot(facing), 0.0f);
                EXPECT_NEAR(vertices[v].normal.length(), 1.0f, 1e-4f);
                EXPECT_EQ(vertices[v].color, 0xFF336699u);
            }
        }
    }
}

TEST_F(MeshSkinningTest, ARoofIsClosedFacesOutwardAndRaisesItsRidgeOverTheMiddle)
{
    // Over x 0..4, y 0..2, eaves at z 2 and the ridge at z 3, along either axis.
    struct Case {
        const char* axis;
        core::Vec3 ridge_end;  // one end of the ridge line
    };
    for (const Case& c : {Case{"x", {4.0f, 1.0f, 3.0f}}, Case{"y", {2.0f, 2.0f, 3.0f}}}) {
        SCOPED_TRACE(c.axis);
        reset_manager();
        ASSERT_TRUE(read_brf(brf_bytes(std::string("mesh roof\n  material default\n  roof 0 0 2  4 2 3  ") + c.axis +
                                       "  0xFF804020\nend\n"),
                             "Resource/r.brf"));
        const Mesh* mesh = find_mesh(*manager, "roof");
        ASSERT_NE(mesh, nullptr);
        // Two slopes and the underside of four corners, two gables of three.
        EXPECT_EQ(mesh->get_positions().size(), 3u * 4u + 2u * 3u);
        EXPECT_EQ(mesh->get_faces().size(), 3u * 2u + 2u);
        const std::vector<MeshVertex>& vertices = mesh->get_vertices();
        const std::vector<MeshPosition>& positions = mesh->get_positions();
        bool ridge_found = false;
        for (const MeshPosition& position : positions) {
            EXPECT_TRUE(position.rest.z == 2.0f || position.rest.z == 3.0f);
            ridge_found = ridge_found || (position.rest - c.ridge_end).length() < 1e-6f;
        }
        EXPECT_TRUE(ridge_found);
        const core::Vec3 middle{2.0f, 1.0f, 2.4f};  // inside the roof
        for (const MeshFace& face : mesh->get_faces()) {
            const core::Vec3 a = positions[vertices[face.vertices[0]].position_index].rest;
            const core::Vec3 b = positions[vertices[face.vertices[1]].position_index].rest;
            const core::Vec3 d = positions[vertices[face.vertices[2]].position_index].rest;
            const core::Vec3 facing = (b - a).cross(d - a);
            EXPECT_GT(facing.dot((a + b + d) * (1.0f / 3.0f) - middle), 0.0f);
            for (const uint16_t v : face.vertices) {
                EXPECT_GT(vertices[v].normal.dot(facing), 0.0f);
                EXPECT_EQ(vertices[v].color, 0xFF804020u);
            }
        }
    }
}

}  // namespace

}  // namespace zyn::resources
