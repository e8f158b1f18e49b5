// The world map's terrain build on the generated large map (256 x 256 quads,
// 65,536 faces cut into 8 x 8 chunks): `build_map_terrain_chunks` (the
// vertex masks, shore distances and light, the faces bucketed by chunk once,
// then 13 layer passes per chunk with each layer vertex's position, noisy
// texture coordinates and colour), beside the outside anchor: the same
// bucketing and 13 passes that only copy each face's corners into a plain
// triangle list per chunk and pass, with none of the layer rules or vertex
// work. The map has no trees (no tree meshes are loaded).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "campaign/clock/map_step_state.h"
#include "campaign/world_map/map_terrain_build.h"
#include "campaign/world_map_cells.h"
#include "core/math/vec3.h"
#include "large_world_map.h"
#include "resources/bodies/manifold.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace {

constexpr int32_t kTerrainPasses = zyn::campaign::kMapLayerPasses;

void BM_MapTerrainBuild(benchmark::State& state)
{
    zyn::resources::Manifold& map = large_world_map();
    zyn::scene::Scene scene;
    zyn::campaign::MapWaterMeshes water;
    std::vector<zyn::scene::Entity*> lit;
    int64_t meshes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.clear_entities();
        lit.clear();
        zyn::campaign::WorldMapCells cells;
        state.ResumeTiming();
        zyn::campaign::MapTerrainTarget target;
        target.mesh = &map;
        target.scene = &scene;
        target.cells = &cells;
        target.water = &water;
        target.lit_entities = &lit;
        target.sun_direction = zyn::core::Vec3{-0.8f, -0.6f, -1.0f}.normalized();
        int32_t x = 0;
        int32_t y = 0;
        if (!zyn::campaign::build_map_terrain_chunks(target, x, y)) {
            state.SkipWithError("the large map built no terrain");
            return;
        }
        state.PauseTiming();
        meshes = 0;
        for (int32_t i = 0; i < x; ++i)
            for (int32_t j = 0; j < y; ++j)
                meshes += static_cast<int64_t>(cells.world_map_cell_entities[i][j]->meshes.size());
        state.ResumeTiming();
    }
    state.counters["layer_meshes"] = static_cast<double>(meshes);
    state.SetItemsProcessed(state.iterations() * map.face_count());
}
BENCHMARK(BM_MapTerrainBuild)->Unit(benchmark::kMillisecond);

// The anchor: faces bucketed by chunk once, then per chunk and pass every
// face's corners appended to a flat list, two triangles a quad.
void BM_BucketFacesPerChunkAnchor(benchmark::State& state)
{
    const zyn::resources::Manifold& map = large_world_map();
    float low_x = map.vertices.front().position.x;
    float low_y = map.vertices.front().position.y;
    float high_x = low_x;
    float high_y = low_y;
    for (const zyn::resources::ManifoldVertex& v : map.vertices) {
        low_x = std::min(low_x, v.position.x);
        low_y = std::min(low_y, v.position.y);
        high_x = std::max(high_x, v.position.x);
        high_y = std::max(high_y, v.position.y);
    }
    const int32_t chunks_x = zyn::campaign::map_chunk_count(high_x - low_x);
    const int32_t chunks_y = zyn::campaign::map_chunk_count(high_y - low_y);
    const float size_x = zyn::campaign::map_chunk_size(high_x - low_x);
    const float size_y = zyn::campaign::map_chunk_size(high_y - low_y);
    std::vector<zyn::core::Vec3> triangles;
    for (auto _ : state) {
        std::vector<std::vector<int32_t>> buckets(static_cast<size_t>(chunks_x * chunks_y));
        for (int32_t f = 0; f < map.face_count(); ++f) {
            const zyn::core::Vec3& p =
                map.vertices[static_cast<size_t>(map.faces[static_cast<size_t>(f)].vertex[0])].position;
            const int32_t i = std::min(static_cast<int32_t>((p.x - low_x) / size_x), chunks_x - 1);
            const int32_t j = std::min(static_cast<int32_t>((p.y - low_y) / size_y), chunks_y - 1);
            buckets[static_cast<size_t>(i * chunks_y + j)].push_back(f);
        }
        for (const std::vector<int32_t>& bucket : buckets) {
            for (int32_t pass = 0; pass < kTerrainPasses; ++pass) {
                triangles.clear();
                for (const int32_t f : bucket) {
                    const zyn::resources::ManifoldFace& face = map.faces[static_cast<size_t>(f)];
                    for (int32_t k = 1; k + 1 < face.count; ++k)
                        for (const int32_t corner : {0, k, k + 1})
                            triangles.push_back(
                                map.vertices[static_cast<size_t>(face.vertex[static_cast<size_t>(corner)])].position);
                }
                benchmark::DoNotOptimize(triangles.data());
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * map.face_count());
}
BENCHMARK(BM_BucketFacesPerChunkAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
