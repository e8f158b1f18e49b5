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

#include "core/math/vec4.h"
#include "core/text/engine_string.h"
#include "platform/physics/physics_kit.h"
#include "resources/files/record_lookups.h"
#include "resources/resource_manager.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "script/loading/module_record_files.h"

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
        zyn::core::EngineString reason;
        (void)zyn::resources::resource_manager().read_resource_file(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                                    bytes.size(),
                                                                    zyn::core::EngineString(file.string().c_str()),
                                                                    reason);
    }
    zyn::resources::resource_manager().bind_mesh_materials();
    zyn::resources::resource_manager().sort_meshes();
}

void load_site_records()
{
    static bool loaded = false;
    if (loaded)
        return;
    load_sample_resources();
    const zyn::core::EngineString folder((std::string(ZYN_SOURCE_DIR) + "/tests/fixtures/terrain_site/").c_str());
    zyn::script::load_ground_specs_file(folder);
    zyn::script::load_flora_kinds_file(folder);
    zyn::resources::look_up_flora_kind_resources();
    loaded = true;
}

void BM_WholeSiteBuild(benchmark::State& state)
{
    load_site_records();
    zyn::scene::PhysicsBridge& bridge = zyn::scene::physics_bridge();
    bridge.start();
    zyn::scene::TerrainGenerator generator;
    size_t bodies = 0;
    size_t flora_entities = 0;
    for (auto _ : state) {
        // A mission's world per site: the flora's rigid bodies go with it.
        bridge.reset();
        bridge.create_world(zyn::core::Vec4{-100, -100, -100, 0}, zyn::core::Vec4{600, 600, 300, 0});
        zyn::scene::DetachedTerrainScene scene;
        generator.code.parse(zyn::core::EngineString(kSiteCode));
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
    zyn::scene::TerrainGenerator generator;
    zyn::scene::DetachedTerrainScene scene;
    generator.code.parse(zyn::core::EngineString(kSiteCode));
    generator.generate(scene, nullptr, false);
    zyn::scene::PhysicsBridge& bridge = zyn::scene::physics_bridge();
    bridge.start();
    for (auto _ : state) {
        zyn::platform::PhysicsShapeRef shape = zyn::scene::make_mesh_shape(*bridge.kit(), generator.collision_points,
                                                                           generator.collision_indices);
        benchmark::DoNotOptimize(shape);
    }
    bridge.shut_down();
}
BENCHMARK(BM_BulletMeshTreeOfTheSameTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
