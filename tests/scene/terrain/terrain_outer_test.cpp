// The outer terrain around a generated site: the nearest terrain point for
// any (x, y), outer meshes bent to meet the terrain's edge (or laid flat as
// water), and the site's outer meshes stretched over the area and sorted
// into the 3 x 3 block of entities around it.

#include <gtest/gtest.h>

#include <cmath>

#include "config/campaign_settings.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene_fixture.h"
#include "scene/terrain/terrain_generator.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

constexpr const char* kTerrainOuterMeadowCode = "0x00000000364a321480019064000007770005432100012345";

core::Vec3 lerp(const core::Vec3& a, const core::Vec3& b, float t) { return a + (b - a) * t; }

class TerrainOuterTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
        resources::replace_resource_manager(&m_manager);
        m_generator.site_name = "scn_test";
        m_generator.code.parse(core::EngineString(kTerrainOuterMeadowCode));
    }
    void TearDown() override
    {
        resources::replace_resource_manager(nullptr);
        SceneTest::TearDown();
    }

    void generate() { m_generator.generate(m_scene, nullptr, false); }
    [[nodiscard]] core::Vec3 at(int32_t x, int32_t y) const
    {
        const TerrainVertex& v = m_generator.vertex(x, y);
        return {v.x, v.y, v.z};
    }
    // A flat square mesh over (x0, y0)..(x1, y1) at height z, filed under the name.
    resources::Mesh& file_square(const char* name, float x0, float y0, float x1, float y1, float z)
    {
        auto mesh = std::make_unique<resources::Mesh>();
        mesh->name = name;
        const float uv[2] = {0.0f, 0.0f};
        const core::Vec3 corners[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
        for (const core::Vec3& c : corners)
            mesh->add_vertex(mesh->add_position(c), uv, 0xFFFFFFFF, {0.0f, 0.0f, 1.0f});
        mesh->add_face(0, 1, 2);
        mesh->add_face(0, 2, 3);
        mesh->compute_bounds();
        resources::Mesh& filed = *mesh;
        m_manager.add_resource(std::move(mesh), core::EngineString("outer.brf"));
        m_manager.sort_meshes();
        return filed;
    }

    resources::ResourceManager m_manager;
    TerrainGenerator m_generator;
    RecordingScene m_scene;
};

TEST_F(TerrainOuterTest, TheNearestTerrainPointLiesOnTheSurfaceOrItsBorder)
{
    generate();
    const float size = m_generator.cell_size;
    const int32_t last = m_generator.cells_x;
    const core::Vec3 inside = lerp(lerp(at(3, 7), at(3, 8), 0.25f), lerp(at(4, 7), at(4, 8), 0.25f), 0.5f);
    struct Case {
        const char* what;
        float x, y;
        core::Vec3 expected;
    };
    const Case cases[] = {
        {"inside a cell", 3.5f * size, 7.25f * size, inside},
        {"on a vertex", 5.0f * size, 6.0f * size, at(5, 6)},
        {"before both edges", -40.0f, -70.0f, at(0, 0)},
        {"beyond both edges", 5000.0f, 9000.0f, at(last, m_generator.cells_y)},
        {"beside the first column", -30.0f, 2.5f * size, lerp(at(0, 2), at(0, 3), 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const core::Vec3 q = m_generator.terrain_point_near(c.x, c.y);
        EXPECT_NEAR(q.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(q.z, c.expected.z, 1e-4f);
    }
}

// At the edge the mesh sits 1.5 below the terrain, half the blend distance
// out it is halfway to its own height, beyond the distance it keeps it.
TEST_F(TerrainOuterTest, OuterMeshesMeetTheEdgeJustBelowItAndKeepTheirShapeFurtherOut)
{
    generate();
    const float y = 10.5f * m_generator.cell_size;
    const core::Vec3 edge = m_generator.terrain_point_near(m_generator.extent_x, y);
    resources::Mesh mesh;
    const float uv[2] = {0.0f, 0.0f};
    const float own = 40.0f;
    for (const float out : {0.0f, 50.0f, 250.0f})
        mesh.add_vertex(mesh.add_position({m_generator.extent_x + out, y, own}), uv, 0xFFFFFFFF, {0, 0, 1});
    m_generator.fit_outer_mesh(mesh);
    const float below = edge.z - config::settings::terrain_generator.fOuterTerrainHeightOffset;
    EXPECT_NEAR(mesh.positions[0].rest.z, below, 1e-4f);
    EXPECT_NEAR(mesh.positions[1].rest.z, 0.5f * below + 0.5f * own, 1e-4f);
    EXPECT_EQ(mesh.positions[2].rest.z, own);
    EXPECT_EQ(mesh.positions[1].current.z, mesh.positions[1].rest.z);

    // A water shader's mesh lies flat at the river's level, tiled by position.
    resources::Shader water_shader;
    water_shader.flags = 0x100;
    resources::Material water;
    water.shader = &water_shader;
    mesh.set_material(&water);
    m_generator.fit_outer_mesh(mesh);
    for (const resources::MeshPosition& p : mesh.positions)
        EXPECT_EQ(p.rest.z, -0.3f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].uv[0], (m_generator.extent_x + 50.0f) * 0.0875f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].uv[1], y * 0.0875f);
    EXPECT_EQ(mesh.render_order_base, 200);
    mesh.set_material(nullptr);
}

TEST_F(TerrainOuterTest, TheSitesOuterMeshesAreStretchedOverTheAreaAndSortedIntoBlocks)
{
    // A unit square over the area, a second west of it, and a name too short to look for.
    file_square("land_around", 0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
    file_square("land_around.west", -2.0f, 0.2f, -1.0f, 0.8f, 0.0f);
    m_generator.outer_terrain_name = "lan";
    generate();
    EXPECT_EQ(m_generator.outer_entity(1, 1), nullptr);
    const size_t chunk_entities = m_scene.entities.pending_entities.size();

    m_generator.outer_terrain_name = "land_around";
    m_scene.entities.clear_entities();
    generate();
    EXPECT_EQ(m_scene.entities.pending_entities.size(), chunk_entities + 9);
    const Entity* middle = m_generator.outer_entity(1, 1);
    const Entity* west = m_generator.outer_entity(0, 1);
    ASSERT_NE(middle, nullptr);
    ASSERT_NE(west, nullptr);
    ASSERT_EQ(middle->meshes.size(), 1u);
    ASSERT_EQ(west->meshes.size(), 1u);
    const resources::Mesh& stretched = *middle->meshes[0];
    EXPECT_EQ(stretched.render_order_base, 10);
    EXPECT_FLOAT_EQ(stretched.bounds.min.x, 5.0f);
    EXPECT_FLOAT_EQ(stretched.bounds.max.x, m_generator.extent_x - 5.0f);
    EXPECT_FLOAT_EQ(stretched.bounds.max.y, m_generator.extent_y - 5.0f);
    // Inside the area the square lies just under the terrain.
    for (const resources::MeshPosition& p : stretched.positions) {
        const core::Vec3 q = m_generator.terrain_point_near(p.rest.x, p.rest.y);
        EXPECT_NEAR(p.rest.z, q.z - 1.5f, 1e-3f);
    }
    // The block's sphere holds its box.
    const core::Vec4 centre = (middle->bounds.min + middle->bounds.max) * 0.5f;
    EXPECT_NEAR(middle->bounds.center.x, centre.x, 1e-3f);
    EXPECT_NEAR(middle->bounds.radius, (middle->bounds.max - centre).to_vec3().length(), 1e-3f);
    for (int32_t column = 0; column < 3; ++column) {
        for (int32_t row = 0; row < 3; ++row) {
            if ((column == 1 || column == 0) && row == 1)
                continue;
            EXPECT_TRUE(m_generator.outer_entity(column, row)->bounds.is_empty()) << column << " " << row;
        }
    }
    EXPECT_EQ(m_generator.outer_entity(3, 0), nullptr) << "outside the table";
}

}  // namespace

}  // namespace zyn::scene
