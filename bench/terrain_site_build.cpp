// The whole ground of a 250 x 250-cell site (500 m at 2 m, a river meadow)
// in milliseconds: generation with flora placement, the layer and water
// meshes, and the terrain body in a Bullet world. Beside it, as an outside
// anchor, Bullet building its bounding-volume tree over the same collision
// triangles through the kit, which is the body's own largest part.

#include <benchmark/benchmark.h>

#include <string>

#include "core/engine_string.h"
#include "core/vec4.h"
#include "platform/physics/physics_kit.h"
#include "scene/physics_bridge.h"
#include "scene/terrain_generator.h"
#include "scene/terrain_scene_target.h"
#include "script/module_record_files.h"

namespace {

constexpr const char* kSiteCode = "0x00000000364a32148007d1f4000007770005432100012345";

void load_site_records()
{
    static bool loaded = false;
    if (loaded)
        return;
    const EngineString folder((std::string(ZYN_SOURCE_DIR) + "/tests/fixtures/terrain_site/").c_str());
    load_ground_specs_file(folder);
    load_flora_kinds_file(folder);
    loaded = true;
}

void BM_WholeSiteBuild(benchmark::State& state)
{
    load_site_records();
    PhysicsBridge& bridge = physics_bridge();
    bridge.start();
    bridge.create_world(Vec4{-100, -100, -100, 0}, Vec4{600, 600, 300, 0});
    TerrainGenerator generator;
    for (auto _ : state) {
        DetachedTerrainScene scene;
        generator.code.parse(EngineString(kSiteCode));
        generator.generate(scene, nullptr, false);
        generator.build_flora_and_meshes(true);
        benchmark::DoNotOptimize(generator.terrain_body);
        generator.remove_terrain_body();
    }
    state.counters["flora"] = static_cast<double>(generator.tree_flora.instances.size() +
                                                  generator.bush_flora.instances.size() +
                                                  generator.grass_flora.instances.size());
    state.counters["collision_triangles"] = static_cast<double>(generator.collision_indices.size() / 3);
    bridge.shut_down();
}
BENCHMARK(BM_WholeSiteBuild)->Unit(benchmark::kMillisecond);

void BM_BulletMeshTreeOfTheSameTriangles(benchmark::State& state)
{
    load_site_records();
    TerrainGenerator generator;
    DetachedTerrainScene scene;
    generator.code.parse(EngineString(kSiteCode));
    generator.generate(scene, nullptr, false);
    PhysicsBridge& bridge = physics_bridge();
    bridge.start();
    for (auto _ : state) {
        platform::PhysicsShapeRef shape =
            make_mesh_shape(*bridge.kit(), generator.collision_points, generator.collision_indices);
        benchmark::DoNotOptimize(shape);
    }
    bridge.shut_down();
}
BENCHMARK(BM_BulletMeshTreeOfTheSameTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
