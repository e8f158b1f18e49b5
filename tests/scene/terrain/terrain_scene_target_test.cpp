// A generated site built into a real Scene: its chunk and water entities
// join the scene, the manifold becomes the scene's static collision and the
// grid its height grid, the scene's lights light the ground, and the ground
// bounds the sun's shadow casters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/math/light.h"
#include "core/math/position.h"
#include "core/math/vec2.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/lighting/scene_shadow_caster.h"
#include "scene/scene.h"
#include "scene/scene_fixture.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"

namespace zyn::scene {

namespace {

constexpr const char* kTerrainSceneTargetMeadowCode = "0x00000000364a321480019064000007770005432100012345";

class TerrainSceneTargetTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
        m_generator.site_name = "scn_test";
        m_generator.code.parse(core::EngineString(kTerrainSceneTargetMeadowCode));
        auto sun = std::make_unique<core::Light>();
        sun->kind = core::kLightDirectional;
        sun->direction = {0.0f, 0.0f, -1.0f, 0.0f};
        sun->color = {0.8f, 0.7f, 0.6f, 1.0f};
        m_scene.add_light(std::move(sun));
    }

    void build()
    {
        m_generator.generate(m_target, nullptr, false);
        m_generator.build_flora_and_meshes(false);
    }
    [[nodiscard]] bool in_scene(const Entity* entity) const
    {
        return entity && m_scene.find_entity(entity->id) == entity;
    }

    Scene m_scene{core::Vec2(-100.0f, -100.0f), core::Vec2(300.0f, 300.0f), 5, 5, 0};
    SceneShadowCaster m_caster{m_scene};
    SceneTerrainTarget m_target{m_scene, &m_caster};
    TerrainGenerator m_generator;
};

TEST_F(TerrainSceneTargetTest, TheSitesEntitiesAndCollisionBecomeTheScenes)
{
    build();
    const int32_t chunks = m_generator.chunks_x * m_generator.chunks_y;
    ASSERT_GT(chunks, 0);
    ASSERT_NE(m_generator.water_mesh, nullptr) << "the meadow has a river";
    // The chunks, the water, and an entity per grass cell (the meadow grows no flora here).
    EXPECT_EQ(m_scene.pending_entities.size(), static_cast<size_t>(chunks + 1) + m_generator.grass_cells.cells.size());
    for (int32_t column = 0; column < m_generator.chunks_x; ++column)
        for (int32_t row = 0; row < m_generator.chunks_y; ++row)
            EXPECT_TRUE(in_scene(m_generator.chunk_entity(column, row)));
    EXPECT_TRUE(in_scene(m_generator.water_entity));

    // The manifold's faces are the scene's static bodies, and the ground
    // the scene finds is the height grid's.
    ASSERT_NE(m_scene.collision_manifold, nullptr);
    EXPECT_EQ(m_scene.collision_manifold.get(), m_generator.collision_manifold);
    EXPECT_EQ(m_scene.static_bodies.size(), static_cast<size_t>(m_scene.collision_manifold->face_count()));
    ASSERT_NE(m_scene.terrain_grid, nullptr);
    const core::Vec3 probe{m_generator.extent_x * 0.4f, m_generator.extent_y * 0.6f, 200.0f};
    float grid_height = 0.0f;
    int32_t face = -1;
    m_scene.terrain_grid->sample(core::Vec2{probe.x, probe.y}, grid_height, face);
    EXPECT_NEAR(m_scene.ground_height_below(probe), grid_height, 1e-3f);

    // The scene's sun lit the ground: the generator read it at the origin.
    EXPECT_NEAR(m_generator.light_direction.z, -1.0f, 1e-5f);
    EXPECT_NEAR(m_generator.light_color.r, 0.8f, 1e-5f);
}

// The sun straight above: the shadow casters' box is the ground seen from
// above, its centre over the middle of the site.
TEST_F(TerrainSceneTargetTest, TheGroundBoundsTheSunsShadowCasters)
{
    build();
    const resources::SunShadowData& data = m_caster.sun_shadow();
    EXPECT_NEAR(data.world_centre.x, m_generator.extent_x * 0.5f, 1e-3f);
    EXPECT_NEAR(data.world_centre.y, m_generator.extent_y * 0.5f, 1e-3f);
    const float across = std::max(std::fabs(data.size.x), std::fabs(data.size.y));
    EXPECT_NEAR(across, std::max(m_generator.extent_x, m_generator.extent_y), 1e-3f);
}

// A low sun from the south-west: every ground vertex lies in the box in the
// light's frame, and the box touches the ground on each of its six sides.
TEST_F(TerrainSceneTargetTest, UnderALowSunTheBoxHoldsTheGroundTightly)
{
    m_scene.lights.front()->direction = core::Vec4{0.6f, 0.5f, -0.62f, 0.0f};
    build();
    const resources::SunShadowData& data = m_caster.sun_shadow();
    const core::Position& frame = data.light_frame;
    core::Vec3 low{1e9f, 1e9f, 1e9f};
    core::Vec3 high{-1e9f, -1e9f, -1e9f};
    for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
        for (int32_t y = 0; y <= m_generator.cells_y; ++y) {
            const TerrainVertex& v = m_generator.vertex(x, y);
            const core::Vec3 p{v.x, v.y, v.z};
            const core::Vec3 local{p.dot(frame.s.to_vec3()), p.dot(frame.f.to_vec3()), p.dot(frame.u.to_vec3())};
            low = {std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z)};
            high = {std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z)};
        }
    }
    EXPECT_NEAR(data.bounds_min.x, low.x, 1e-3f);
    EXPECT_NEAR(data.bounds_min.y, low.y, 1e-3f);
    EXPECT_NEAR(data.bounds_min.z, low.z, 1e-3f);
    EXPECT_NEAR(data.bounds_max.x, high.x, 1e-3f);
    EXPECT_NEAR(data.bounds_max.y, high.y, 1e-3f);
    EXPECT_NEAR(data.bounds_max.z, high.z, 1e-3f);
    // The frame looks along the sun's light.
    const core::Vec3 towards_sun = core::Vec3{-0.6f, -0.5f, 0.62f}.normalized();
    EXPECT_NEAR(std::fabs(frame.u.to_vec3().dot(towards_sun)) + std::fabs(frame.s.to_vec3().dot(towards_sun)) +
                    std::fabs(frame.f.to_vec3().dot(towards_sun)),
                1.0f, 1e-3f);
}

// A point light over the first chunk bakes into the second colours of the
// ground beneath it; without point lights nothing is baked.
TEST_F(TerrainSceneTargetTest, PointLightsAreBakedIntoTheChunkMeshes)
{
    auto baked_channels = [this] {
        const resources::Mesh* ground = m_generator.layer_mesh(0, 0, 0);
        uint32_t sum = 0;
        if (ground)
            for (const resources::MeshVertex& v : ground->vertices)
                sum += (v.color2 >> 16 & 0xFF) + (v.color2 >> 8 & 0xFF) + (v.color2 & 0xFF);
        return sum;
    };
    build();
    ASSERT_NE(m_generator.layer_mesh(0, 0, 0), nullptr);
    EXPECT_EQ(baked_channels(), 0u);

    m_scene.clear();  // a new mission's scene: the old entities and lights go
    auto lamp = std::make_unique<core::Light>();
    lamp->position = {20.0f, 20.0f, 30.0f, 1.0f};
    lamp->radius = 500.0f;
    lamp->color = {500.0f, 400.0f, 300.0f, 1.0f};
    m_scene.add_light(std::move(lamp));
    build();
    EXPECT_GT(baked_channels(), 0u);
}

}  // namespace

}  // namespace zyn::scene
