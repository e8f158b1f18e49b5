// The generated ground as the scene draws and collides with it: render
// chunks, the collision manifold, layer and water meshes, and the terrain's
// rigid body in the real physics kit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "config/application_settings.h"
#include "core/math/vec2.h"
#include "core/math/vec4.h"
#include "platform/audio/silent_mixer.h"
#include "platform/physics/physics_world.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "scene/entities/entity.h"
#include "scene/occluding_sound.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene_fixture.h"
#include "scene/terrain/terrain_generator.h"
#include "sound/sound_system.h"
#include "support/settings_guard.h"

namespace zyn::scene {

namespace {

// SetUp parses this anew for each test, so a test may change the parsed code freely. The water
// test parses it a second time to undo its own change.
constexpr const char* kTerrainMeshesMeadowCode = "0x00000000364a321480019064000007770005432100012345";

// Holds one generator and the recording scene it builds into. The order of calls matters: edit the
// code, run generate(), then edit vertices if needed, then rebuild the collision or the meshes,
// since each step works from what the one before left in the generator. The manifold and the
// height grid are read back from m_scene, the layer, water and sound parts from m_generator.
class TerrainMeshesTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
        m_generator.site_name = "scn_test";
        m_generator.code.parse(core::EngineString(kTerrainMeshesMeadowCode));
    }
    void TearDown() override
    {
        // The terrain body lives in the bridge's physics world, so it has to go before the bridge
        // shuts down. Both calls also run after tests that never started the bridge.
        m_generator.remove_terrain_body();
        physics_bridge().shut_down();
        SceneTest::TearDown();
    }

    void generate() { m_generator.generate(m_scene, nullptr, false); }
    void set_cells(int32_t cells)
    {
        m_generator.code.set_polygon_size(0);  // 2-metre cells
        // Sizes are in metres, twice the cell count here: 61 cells ask for 122 m. The grid itself
        // changes at the next generate().
        m_generator.code.set_size_x(static_cast<float>(cells * 2));
        m_generator.code.set_size_y(static_cast<float>(cells * 2));
    }
    // Every vertex at height 0 with its normal up: the collision sees flat ground.
    void flatten()
    {
        // There is one more vertex than cells in each direction, so this loop includes the end
        // index and the cell loop below does not. Only the generator's own data changes; the
        // manifold and the height grid keep the hills until build_grid_and_collision() runs again.
        for (int32_t x = 0; x <= m_generator.cells_x; ++x) {
            for (int32_t y = 0; y <= m_generator.cells_y; ++y) {
                m_generator.vertex(x, y).z = 0.0f;
                m_generator.vertex(x, y).normal = {0.0f, 0.0f, 1.0f};
            }
        }
        for (int32_t x = 0; x < m_generator.cells_x; ++x)
            for (int32_t y = 0; y < m_generator.cells_y; ++y)
                m_generator.cell(x, y).normal = {core::Vec3{0.0f, 0.0f, 1.0f}, core::Vec3{0.0f, 0.0f, 1.0f}};
    }

    TerrainGenerator m_generator;
    RecordingScene m_scene;
};

TEST_F(TerrainMeshesTest, ChunksTakeFortyCellsAndTheLastReachesTheEnd)
{
    struct Case {
        int32_t cells;
        int32_t chunks;
        int32_t last_first;
        int32_t last_count;
    };
    // 250 cells make six whole forties with 10 left over; clamped to four chunks, the last starts
    // at 3 x 40 = 120 and takes the other 130. 100 cells leave 20, which joins the second chunk:
    // 40 + 60. 61 cells leave 21, one too many to join, so they form a chunk of their own.
    const Case cases[] = {
        {250, 4, 120, 130},                  // six chunks' worth, clamped to four
        {40, 1, 0, 40},     {60, 1, 0, 60},  // a remainder of 20 joins the last chunk
        {61, 2, 40, 21},                     // a remainder above 20 is its own chunk
        {100, 2, 40, 60},
    };
    for (const Case& c : cases) {
        set_cells(c.cells);
        generate();
        // The expected chunks are worked out from c.cells, so the case stops here if the grid did
        // not come out at the size asked for.
        ASSERT_EQ(m_generator.cells_x, c.cells);
        EXPECT_EQ(m_generator.chunks_x, c.chunks) << c.cells;
        EXPECT_EQ(m_generator.chunks_y, c.chunks) << c.cells;
        const ChunkSpan last = m_generator.chunk_columns(c.chunks - 1);
        EXPECT_EQ(last.first, c.last_first) << c.cells;
        EXPECT_EQ(last.count, c.last_count) << c.cells;
        EXPECT_EQ(m_generator.chunk_rows(c.chunks - 1).count, c.last_count) << c.cells;
        // A single chunk is also the last one and can hold 60 cells, so the plain width of 40 is
        // checked only where another chunk follows.
        if (c.chunks > 1) {
            EXPECT_EQ(m_generator.chunk_columns(0).count, 40);
        }
    }
}

TEST_F(TerrainMeshesTest, CollisionFacesFollowTheGridAndShareTheirVertices)
{
    generate();
    ASSERT_NE(m_scene.manifold, nullptr);
    const resources::Manifold& manifold = *m_scene.manifold;
    EXPECT_EQ(m_generator.collision_manifold, &manifold);
    int32_t quads = 0;
    int32_t triangles = 0;
    for (int32_t y = 0; y < m_generator.cells_y; ++y) {
        for (int32_t x = 0; x < m_generator.cells_x; ++x) {
            const TerrainGridCell& grid_cell = m_scene.grid->at(x, y);
            // face0 is an index into the manifold's face list, which leads from a grid cell
            // straight to the face that collides there.
            const resources::ManifoldFace& face = manifold.faces[static_cast<size_t>(grid_cell.face0)];
            // A cell is either one quad or two triangles, and the flag tells which. The two counts
            // gathered here are what the manifold and the index list are measured against after
            // the loops.
            if (grid_cell.flags & kGridCellTwoFaces) {
                triangles += 2;
                EXPECT_EQ(face.count, 3);
            } else {
                quads += 1;
                ASSERT_EQ(face.count, 4);
                // Corners (0,0), (1,0), (1,1), (0,1) of the cell.
                const core::Vec3& p0 = manifold.vertices[static_cast<size_t>(face.vertex[0])].position;
                const core::Vec3& p2 = manifold.vertices[static_cast<size_t>(face.vertex[2])].position;
                // Vertices 0 and 2 are opposite corners. A face shifted by a column fails on the
                // first x, one shifted by a row on the second y.
                EXPECT_EQ(p0.x, m_generator.vertex(x, y).x);
                EXPECT_EQ(p2.y, m_generator.vertex(x + 1, y + 1).y);
            }
            EXPECT_NE(face.flags & 0x10u, 0u);
        }
    }
    EXPECT_EQ(manifold.face_count(), quads + triangles);
    // The index list holds plain triangles, so a quad gives 6 indices and a triangle face 3. A
    // cell of two triangles also adds 6, which makes 15000 for 50 x 50 cells however they are
    // divided.
    EXPECT_EQ(m_generator.collision_indices.size(), static_cast<size_t>(6 * quads + 3 * triangles));
    // Each grid vertex once, shared by every face that touches it.
    const size_t vertex_count = static_cast<size_t>((m_generator.cells_x + 1) * (m_generator.cells_y + 1));
    // For 50 x 50 cells this is 51 x 51 = 2601 vertices; quads with four corners of their own
    // would need 10000.
    EXPECT_EQ(manifold.vertices.size(), vertex_count);
    EXPECT_EQ(m_generator.collision_points.size(), vertex_count);
    // The cast turns a negative index into a huge number, so this one comparison catches both ends
    // of the range.
    for (const int32_t index : m_generator.collision_indices)
        ASSERT_LT(static_cast<size_t>(index), vertex_count);
    // Only the sides the face uses are checked: three for a triangle, four for a quad. Each must
    // refer to an edge by an index of 0 or more.
    for (const resources::ManifoldFace& face : manifold.faces) {
        for (int32_t side = 0; side < face.count; ++side) {
            ASSERT_GE(face.edge[static_cast<size_t>(side)], 0);
        }
    }
}

TEST_F(TerrainMeshesTest, FlatGroundIsOneQuadPerCell)
{
    generate();
    flatten();
    // generate() already built a grid and manifold from the hills, so they are built again from
    // the flattened vertices before anything is counted.
    m_generator.build_grid_and_collision();
    const int32_t cells = m_generator.cells_x * m_generator.cells_y;
    EXPECT_EQ(m_scene.manifold->face_count(), cells);
    EXPECT_EQ(m_generator.collision_indices.size(), static_cast<size_t>(6 * cells));
    for (int32_t y = 0; y < m_generator.cells_y; ++y) {
        for (int32_t x = 0; x < m_generator.cells_x; ++x) {
            EXPECT_EQ(m_scene.grid->at(x, y).flags, 0u);
            // With a single quad both entries name the same face, so a lookup through either
            // triangle of the cell arrives at it without testing the flag.
            EXPECT_EQ(m_scene.grid->at(x, y).face0, m_scene.grid->at(x, y).face1);
        }
    }
}

TEST_F(TerrainMeshesTest, WaterLiesOnlyWhereTheGroundIsUnderIt)
{
    // The river is part of the code, so it has to be switched off before generate() shapes the
    // ground.
    m_generator.code.set_place_river(0);
    generate();
    m_generator.build_flora_and_meshes(false);
    EXPECT_EQ(m_generator.water_mesh, nullptr) << "no river, no water";

    // Parsing the whole code again brings the river back. The assertion after it keeps the second
    // half from running on a meadow without one.
    m_generator.code.parse(core::EngineString(kTerrainMeshesMeadowCode));
    ASSERT_TRUE(m_generator.code.place_river());
    generate();
    m_generator.build_flora_and_meshes(false);
    ASSERT_NE(m_generator.water_mesh, nullptr);
    const resources::Mesh& water = *m_generator.water_mesh;
    EXPECT_EQ(water.material_name, "river");
    ASSERT_NE(m_generator.water_entity, nullptr);
    ASSERT_EQ(m_generator.water_entity->meshes.size(), 1u);
    // The entity owns the mesh; water_mesh is a plain pointer to that same object, not a copy.
    EXPECT_EQ(m_generator.water_entity->meshes[0].get(), &water);
    EXPECT_FALSE(m_generator.water_entity->bounds.is_empty());
    int32_t wet_triangles = 0;
    for (int32_t y = 0; y < m_generator.cells_y; ++y) {
        for (int32_t x = 0; x < m_generator.cells_x; ++x) {
            const TerrainCell& c = m_generator.cell(x, y);
            for (int32_t t = 0; t < 2; ++t) {
                // One corner at or below -0.3 is enough to make a triangle wet: heights of -0.5,
                // 0.1 and 0.4 count, heights of -0.2, 0.1 and 0.4 do not. The cell's split selects
                // the diagonal, and with it which three corners each triangle has.
                bool wet = false;
                for (const GridOffset& o : kTriangleCorners[c.split][t])
                    wet = wet || m_generator.vertex(x + o.x, y + o.y).z <= -0.3f;
                wet_triangles += wet ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(static_cast<int32_t>(water.faces.size()), wet_triangles);
    for (const resources::MeshPosition& p : water.positions)
        EXPECT_EQ(p.rest.z, -0.3f);
    for (const resources::MeshVertex& v : water.vertices) {
        // The top byte of the colour is the alpha. It is either 1 or in the range 128 to 243, so a
        // value between the two, such as 64, fails.
        const uint32_t alpha = v.color >> 24;
        EXPECT_TRUE(alpha == 1 || (alpha >= 128 && alpha <= 243)) << alpha;
    }
}

TEST_F(TerrainMeshesTest, LayerMeshesStayInTheirChunkAndCoverTheGround)
{
    // 100 cells give two chunks each way, 40 and 60 cells wide, so the loops meet both a plain
    // chunk and a widened last one.
    set_cells(100);
    generate();
    m_generator.build_flora_and_meshes(false);
    int32_t ground_faces = 0;
    for (int32_t layer = 0; layer < kGroundLayerCount; ++layer) {
        for (int32_t column = 0; column < m_generator.chunks_x; ++column) {
            for (int32_t row = 0; row < m_generator.chunks_y; ++row) {
                const resources::Mesh* mesh = m_generator.layer_mesh(layer, column, row);
                // A layer that shows nowhere in a chunk has no mesh there, which is a valid result
                // and not a failure.
                if (!mesh)
                    continue;
                const ChunkSpan xs = m_generator.chunk_columns(column);
                const ChunkSpan ys = m_generator.chunk_rows(row);
                const float size = m_generator.cell_size;
                // The mesh is the chunk entity's and lies in its frame.
                const Entity* chunk = m_generator.chunk_entity(column, row);
                ASSERT_NE(chunk, nullptr);
                EXPECT_TRUE(
                    std::any_of(chunk->meshes.begin(), chunk->meshes.end(),
                                [mesh](const std::unique_ptr<resources::Mesh>& held) { return held.get() == mesh; }));
                const core::Vec3 origin = chunk->origin();
                for (const resources::MeshPosition& p : mesh->positions) {
                    // Adding the origin brings the position back to world coordinates. The limits
                    // are inclusive because neighbouring chunks share their border vertices: with
                    // 2 m cells the first chunk ends at 80 and the second begins at 80.
                    ASSERT_GE(p.rest.x + origin.x, static_cast<float>(xs.first) * size);
                    ASSERT_LE(p.rest.x + origin.x, static_cast<float>(xs.first + xs.count) * size);
                    ASSERT_GE(p.rest.y + origin.y, static_cast<float>(ys.first) * size);
                    ASSERT_LE(p.rest.y + origin.y, static_cast<float>(ys.first + ys.count) * size);
                }
                // The number follows the layer's index, 11 for layer 0 and 14 for layer 3, so no
                // two layers share one.
                EXPECT_EQ(mesh->render_order_base, layer + 11);
                EXPECT_EQ(mesh->visibility_mask(), 0x1FFFFu);
                if (layer == 0)
                    ground_faces += static_cast<int32_t>(mesh->faces.size());
            }
        }
    }
    // Missing meshes are skipped above, so without this check a build that made no layer 0 at all
    // would pass.
    EXPECT_GT(ground_faces, 0);
    EXPECT_EQ(m_generator.layer_mesh(0, 4, 0), nullptr) << "outside the table";
    // Layer 0's corners bounded the shadow casters: the whole ground.
    EXPECT_EQ(m_scene.shadow_begins, 1);
    // One begin and one finish cover all four chunks. They are read before the second build
    // further down, so the counts belong to a single build.
    EXPECT_EQ(m_scene.shadow_finishes, 1);
    EXPECT_EQ(m_scene.shadow_min.x, 0.0f);
    EXPECT_EQ(m_scene.shadow_min.y, 0.0f);
    EXPECT_EQ(m_scene.shadow_max.x, m_generator.extent_x);
    EXPECT_EQ(m_scene.shadow_max.y, m_generator.extent_y);

    // Building again reuses each chunk's meshes: nothing is added twice.
    size_t held = 0;
    for (const auto& entity : m_scene.entities.pending_entities)
        held += entity->meshes.size();
    m_generator.build_flora_and_meshes(false);
    size_t held_again = 0;
    for (const auto& entity : m_scene.entities.pending_entities)
        held_again += entity->meshes.size();
    EXPECT_EQ(held_again, held);
}

// Each chunk's entity sits over the middle vertex of its cells, 2 m up;
// a clamped last chunk counts its width from the remainder.
TEST_F(TerrainMeshesTest, ChunkEntitiesSitOverTheirChunksMiddle)
{
    struct Case {
        int32_t cells;
        int32_t column;
        int32_t middle;  // vertex index
    };
    // The middle is the chunk's first cell plus half its width in whole numbers. For 100 cells
    // column 1 gives 40 + 60 / 2 = 70, and for 61 cells 40 + 21 / 2 = 50. For 250 cells the width
    // is taken as 40 + 10, giving 120 + 25 = 145, although the chunk really covers 130 cells.
    const Case cases[] = {
        {40, 0, 20},   {100, 0, 20}, {100, 1, 70},  // width 60
        {250, 3, 145},                              // remainder 10: width 50 from 120
        {61, 1, 50},                                // remainder 21 is the width
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        set_cells(c.cells);
        // All cases share one scene, so the entities of the case before must go or they would be
        // counted with the new ones.
        m_scene.entities.clear_entities();
        generate();
        ASSERT_EQ(m_scene.entities.pending_entities.size(),
                  static_cast<size_t>(m_generator.chunks_x * m_generator.chunks_y));
        const Entity* entity = m_generator.chunk_entity(c.column, c.column);
        ASSERT_NE(entity, nullptr);
        const TerrainVertex& v = m_generator.vertex(c.middle, c.middle);
        EXPECT_EQ(entity->origin().x, v.x);
        EXPECT_EQ(entity->origin().y, v.y);
        EXPECT_FLOAT_EQ(entity->origin().z, v.z + 2.0f);
        // generate() places the entity but leaves its bounds empty; the layer meshes are not built
        // in this test.
        EXPECT_TRUE(entity->bounds.is_empty());
    }
}

// Drops a sphere at (x, y), 5 m over the ground, steps the world for
// `seconds`, and returns it.
platform::PhysicsBody* drop_sphere(const TerrainGrid& grid, float x, float y, float radius)
{
    PhysicsBridge& bridge = physics_bridge();
    float ground = 0.0f;
    int32_t face = -1;
    // The drop height is measured from the ground at this very point, so the fall is the same on
    // hills and on flat ground.
    grid.sample(core::Vec2{x, y}, ground, face);
    platform::PhysicsBodyInfo info;
    info.shape = bridge.kit()->create_sphere_shape(radius);
    info.motion = platform::PhysicsMotion::dynamic;
    info.mass = 5.0f;
    info.restitution = 0.0f;
    // Damped, as the game's loose props are: a ball without rolling
    // friction would otherwise roll on for ever from the landing's spin.
    info.linear_damping = 0.5f;
    info.angular_damping = 3.0f;
    info.collision_layer = 4;
    info.transform.position = {x, y, ground + 5.0f};
    // The body stays in the world after the function returns, and a caller that wants it gone must
    // remove it. If none could be added, the loop is skipped and the null goes back to the caller
    // to check.
    platform::PhysicsBody* sphere = bridge.world()->add_body(info);
    // 300 steps of a sixtieth of a second make five simulated seconds.
    for (int32_t i = 0; sphere && i < 300; ++i)
        bridge.world()->step(1.0f / 60.0f);
    return sphere;
}

// A sphere may have rolled away from where it was dropped, so the ground is sampled under its
// present position.
float ground_under(const TerrainGrid& grid, const platform::PhysicsBody& body)
{
    const platform::PhysicsVector at = body.transform().position;
    float ground = 0.0f;
    int32_t face = -1;
    grid.sample(core::Vec2{at.x, at.y}, ground, face);
    return ground;
}

TEST_F(TerrainMeshesTest, ASphereDroppedOnTheTerrainBodyComesToRestOnIt)
{
    PhysicsBridge& bridge = physics_bridge();
    // The bridge is started and given a world first, because the terrain body made below is added
    // to that world.
    bridge.start();
    ASSERT_TRUE(bridge.create_world(core::Vec4{-100, -100, -100, 0}, core::Vec4{400, 400, 200, 0}));
    constexpr float kRadius = 0.5f;

    // On the hills it rolls, but never through the ground.
    generate();
    // Passing true asks for the rigid body as well. The other tests pass false and so need no
    // physics world.
    m_generator.build_flora_and_meshes(true);
    ASSERT_NE(m_generator.terrain_body, nullptr);
    EXPECT_EQ(m_generator.terrain_body->collision_layer(), 5u);
    platform::PhysicsBody* rolling = drop_sphere(*m_scene.grid, m_generator.extent_x * 0.5f + 3.1f,
                                                 m_generator.extent_y * 0.5f - 2.7f, kRadius);
    ASSERT_NE(rolling, nullptr);
    // The position is the sphere's centre, so this holds as long as the centre has stayed above
    // the surface.
    EXPECT_GT(rolling->transform().position.z, ground_under(*m_scene.grid, *rolling));
    // The sphere is taken out before the bodies are counted, so the count compared after the
    // rebuild does not include it.
    bridge.world()->remove_body(rolling);

    // On flat ground it comes to rest touching it. Building again replaces
    // the terrain body rather than adding a second one.
    const int32_t bodies = bridge.world()->body_count();
    // Three steps in this order: flatten the vertices, turn them into collision data, then make a
    // new body. Without the last two the sphere would land on the old hills.
    flatten();
    m_generator.build_grid_and_collision();
    m_generator.build_flora_and_meshes(true);
    EXPECT_EQ(bridge.world()->body_count(), bodies);
    platform::PhysicsBody* resting = drop_sphere(*m_scene.grid, 41.3f, 37.9f, kRadius);
    ASSERT_NE(resting, nullptr);
    // The ground is at height 0, so a sphere touching it has its centre one radius up, at 0.5.
    EXPECT_NEAR(resting->transform().position.z, kRadius, 0.05f);
    const platform::PhysicsVector v = resting->linear_velocity();
    // The height alone would also be right for a sphere still rolling, so the speed has to be
    // close to zero too.
    EXPECT_LT(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 0.05f);
}

}  // namespace

namespace {

// The terrain's faces occlude sound at a fifth of their material's value,
// in world coordinates; with occlusion off nothing is built or kept.
TEST_F(TerrainMeshesTest, TheTerrainsFacesMuffleSoundAtAFifth)
{
    OccludingSound occluding;
    ASSERT_NE(occluding.mixer, nullptr);
    platform::SilentMixer* mixer = occluding.mixer;
    sound::SoundSystem& sound = occluding.sound;

    generate();
    m_generator.create_terrain_sound_geometry(sound);
    ASSERT_TRUE(m_generator.sound_geometry);
    ASSERT_NE(m_generator.sound_body, nullptr);
    const std::vector<platform::MixerGeometry> live = mixer->live_geometries();
    ASSERT_EQ(live.size(), 1u);
    const platform::MixerGeometry& made = live[0];
    const resources::Manifold& manifold = *m_scene.manifold;
    ASSERT_EQ(made.polygons.size(), static_cast<size_t>(manifold.face_count()));
    // The value comes from the body's first part and applies to all faces; a material value of 0.5
    // would give each polygon 0.1.
    const float value = m_generator.sound_body->parts[0]->get_material_value();
    for (size_t i = 0; i < made.polygons.size(); ++i) {
        const resources::ManifoldFace& face = manifold.faces[i];
        const platform::MixerPolygon& polygon = made.polygons[i];
        ASSERT_EQ(polygon.vertices.size(), static_cast<size_t>(face.count));
        EXPECT_FLOAT_EQ(polygon.direct_occlusion, value * 0.2f);
        const core::Vec3& first = manifold.vertices[static_cast<size_t>(face.vertex[0])].position;
        EXPECT_EQ(polygon.vertices[0].x, first.x);
        EXPECT_EQ(polygon.vertices[0].y, first.y);
        EXPECT_EQ(polygon.vertices[0].z, first.z);
    }
    // With the geometry at the origin and unscaled, the polygon vertices compared above are world
    // coordinates as they stand.
    EXPECT_EQ(made.position.x, 0.0f);
    EXPECT_EQ(made.scale.x, 1.0f);
    EXPECT_TRUE(made.active);

    // A new generation lets go of the old geometry.
    config::settings::sound.bOcclusion = false;
    // The list is checked before any new geometry is asked for, which shows that generate() itself
    // releases the old one.
    generate();
    EXPECT_TRUE(mixer->live_geometries().empty());
    m_generator.create_terrain_sound_geometry(sound);
    EXPECT_FALSE(m_generator.sound_geometry);
    EXPECT_EQ(m_generator.sound_body, nullptr);
}

}  // namespace

namespace {

// Repeats the expected arithmetic for one channel: scale to 0..1, multiply by the tint, scale by
// 256, cut off the fraction and clamp. With a tint of 1, 0x80 gives 128.5 and so 128, while 255
// gives 256 and is clamped to 255.
uint32_t tint_channel(uint32_t painted, float tint)
{
    return static_cast<uint32_t>(
        std::clamp(static_cast<int>(static_cast<float>(painted) / 255.0f * tint * 256.0f), 0, 255));
}

// Layer 0 is drawn white; the layers above take the painted tint times the
// ground's drifting tint, so an unpainted vertex (tint 0xFFFFFFFF) shows the
// plain ground tint.
TEST_F(TerrainMeshesTest, UpperLayersTakeThePaintedTintTimesTheGroundTint)
{
    ASSERT_TRUE(m_generator.code.place_river());
    generate();
    // The vertex is painted by hand between generation and the mesh build, because generate()
    // would set the tint itself. The full weight makes layer 1 show at this vertex, so its mesh
    // has a corner there.
    TerrainVertex& painted = m_generator.vertex(30, 30);
    painted.tint = 0xFF808040u;
    painted.layer_weight[1] = 1.0f;
    m_generator.build_flora_and_meshes(false);
    const Entity* chunk = m_generator.chunk_entity(0, 0);
    ASSERT_NE(chunk, nullptr);
    const core::Vec3 origin = chunk->origin();

    const resources::Mesh* ground = m_generator.layer_mesh(0, 0, 0);
    ASSERT_NE(ground, nullptr);
    for (const resources::MeshVertex& v : ground->vertices)
        ASSERT_EQ(v.color & 0xFFFFFFu, 0xFFFFFFu);

    int32_t checked = 0;
    for (const int32_t layer : {1, 3}) {
        const resources::Mesh* mesh = m_generator.layer_mesh(layer, 0, 0);
        if (!mesh)
            continue;
        for (const resources::MeshVertex& v : mesh->vertices) {
            // Mesh positions are relative to the chunk, while both ground_tint() and the painted
            // vertex use world coordinates.
            const core::Vec3 at = mesh->positions[v.position_index].rest + origin;
            const bool is_painted = at.x == painted.x && at.y == painted.y;
            const uint32_t tint = is_painted ? painted.tint : 0xFFFFFFFFu;
            const core::Color ground_tint = m_generator.ground_tint(at);
            const uint32_t expected = tint_channel(tint >> 16 & 0xFF, ground_tint.r) << 16 |
                                      tint_channel(tint >> 8 & 0xFF, ground_tint.g) << 8 |
                                      tint_channel(tint & 0xFF, ground_tint.b);
            // The mask leaves out the alpha byte, so only the three colour channels are compared.
            ASSERT_EQ(v.color & 0xFFFFFFu, expected) << "layer " << layer << " at " << at.x << ", " << at.y;
            checked += is_painted ? 100 : 1;
        }
    }
    EXPECT_GT(checked, 100) << "the painted vertex and others were seen";
}

TEST_F(TerrainMeshesTest, SnowIsWhiteAndDesertGroundNeverTurnsGreen)
{
    generate();
    struct Case {
        TerrainRegion region;
        bool white;
        bool desert;
    };
    const Case cases[] = {
        {TerrainRegion::kSnow, true, false},   {TerrainRegion::kSnowForest, true, false},
        {TerrainRegion::kDesert, false, true}, {TerrainRegion::kDesertForest, false, true},
        {TerrainRegion::kPlain, false, false},
    };
    for (const Case& c : cases) {
        // Changing the region in the code is enough: ground_tint() is asked again for each region
        // on the ground generated once above.
        m_generator.code.set_region_type(static_cast<int32_t>(c.region));
        for (int32_t i = 0; i < 40; ++i) {
            const core::Vec3 at{static_cast<float>(i) * 7.3f, static_cast<float>(i) * 3.1f, 0.5f};
            const core::Color tint = m_generator.ground_tint(at);
            ASSERT_EQ(tint.a, 1.0f);
            if (c.white) {
                ASSERT_EQ(tint.r + tint.g + tint.b, 3.0f);
                continue;
            }
            // Squares of channels where b <= min(r, g) and, in deserts, g <= r + 0.02.
            ASSERT_LE(tint.b, std::min(tint.r, tint.g) + 1e-6f);
            if (c.desert) {
                // The channels are stored squared, so the margin of 0.02 applies to their roots. A
                // red root of 0.5 allows a green root of 0.52, which is 0.25 against 0.2704 as
                // stored. The blue check needs no roots, since squaring keeps the order.
                ASSERT_LE(std::sqrt(tint.g), std::sqrt(tint.r) + 0.02f + 1e-5f);
            }
        }
    }
}

}  // namespace

namespace {

// A layer that no longer shows anywhere in a chunk leaves the chunk's entity.
TEST_F(TerrainMeshesTest, ALayerMeshLeftWithoutFacesLeavesItsChunk)
{
    generate();
    m_generator.build_flora_and_meshes(false);
    const Entity* chunk = m_generator.chunk_entity(0, 0);
    ASSERT_NE(chunk, nullptr);
    ASSERT_NE(m_generator.layer_mesh(0, 0, 0), nullptr);
    const size_t held = chunk->meshes.size();
    // The weight is cleared at all vertices, the far border included, since one corner left with
    // weight could keep a face of the layer alive.
    for (int32_t x = 0; x <= m_generator.cells_x; ++x)
        for (int32_t y = 0; y <= m_generator.cells_y; ++y)
            m_generator.vertex(x, y).layer_weight[0] = 0.0f;
    m_generator.build_flora_and_meshes(false);
    EXPECT_EQ(m_generator.layer_mesh(0, 0, 0), nullptr);
    // Exactly one mesh fewer: the emptied layer is dropped and the chunk's other meshes stay. The
    // chunk pointer is still good because the rebuild keeps the entity.
    EXPECT_EQ(chunk->meshes.size(), held - 1);
}

}  // namespace

}  // namespace zyn::scene
