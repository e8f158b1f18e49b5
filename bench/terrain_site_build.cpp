// The whole ground of a 250 x 250-cell site (500 m at 2 m, a river meadow)
// in milliseconds: generation with flora placement, the flora's bodies in a
// Bullet world (2048 pines), its chunk batches, tree entities and billboards
// of the Sample module's meshes, the grass cells (not yet filled: that waits
// for the camera), the layer and water meshes, and the terrain body. Beside
// it, as an outside anchor, Bullet building its bounding-volume tree over
// the same collision triangles through the kit, which is the terrain body's
// own largest part.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/engine_string.h"
#include "core/vec4.h"
#include "platform/physics/physics_kit.h"
#include "resources/record_lookups.h"
#include "resources/resource_manager.h"
#include "scene/physics_bridge.h"
#include "scene/scene.h"
#include "scene/terrain_generator.h"
#include "scene/terrain_scene_target.h"
#include "script/module_record_files.h"
#include "script/record_resources.h"

namespace {

constexpr const char* kSiteCode = "0x00000000364a32148007d1f4000007770005432100012345";

// The Sample module's resource files, so the flora kinds find their meshes and bodies.
void load_sample_resources()
{
    const std::filesystem::path folder = std::filesystem::path(ZYN_SOURCE_DIR) / "game/Modules/Sample/Resource";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".brf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EngineString reason;
        (void)resource_manager().read_resource_file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                    EngineString(file.string().c_str()), reason);
    }
    resource_manager().bind_mesh_materials();
    resource_manager().sort_meshes();
    set_record_resources(&resource_record_lookups());
}

void load_site_records()
{
    static bool loaded = false;
    if (loaded)
        return;
    load_sample_resources();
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
    TerrainGenerator generator;
    size_t bodies = 0;
    size_t flora_entities = 0;
    for (auto _ : state) {
        // A mission's world per site: the flora's rigid bodies go with it.
        bridge.reset();
        bridge.create_world(Vec4{-100, -100, -100, 0}, Vec4{600, 600, 300, 0});
        DetachedTerrainScene scene;
        generator.code.parse(EngineString(kSiteCode));
        generator.generate(scene, nullptr, false);
        generator.build_flora_and_meshes(true);
        benchmark::DoNotOptimize(generator.terrain_body);
        bodies = scene.scene().static_bodies.size();
        flora_entities = scene.scene().flora_entities.size();
        generator.remove_terrain_body();
        bridge.clear();
    }
    state.counters["flora"] = static_cast<double>(generator.tree_flora.instances.size() +
                                                  generator.bush_flora.instances.size() +
                                                  generator.grass_flora.instances.size());
    state.counters["flora_bodies"] = static_cast<double>(bodies);
    state.counters["tree_entities"] = static_cast<double>(flora_entities);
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
