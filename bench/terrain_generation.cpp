// Generating the terrain of a site, stage by stage in milliseconds with the
// gradient-noise calls of each stage counted, and whole, at 100, 250 and 500
// m (50, 125 and 250 cells a side at 2 m; a river region with its river, a
// painted elevation and ground layer), with the time per cell, which stays
// flat when generation is linear in the cell count. And the engine's
// gradient noise beside libnoise's Perlin module (one octave, standard
// quality) over the same points, as an outside anchor.

#include <benchmark/benchmark.h>

#include <libnoise/noise.h>

#include <memory>
#include <vector>

#include "core/random/noise.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_scene_target.h"
#include "support/painted_band.h"

namespace {

// The site's code without its size (word 3, bits 0-19), which each benchmark sets.
constexpr const char* kSiteCode = "0x000000008647851e8007d1f4000007770000000100001111";

// The site: its generator, a scene for its height grid, and its paint (the
// default paint with a raised band and a painted layer over a quarter of it).
struct BenchSite {
    explicit BenchSite(int32_t metres)
    {
        generator.code.parse(zyn::core::EngineString(kSiteCode));
        generator.code.set_size_x(static_cast<float>(metres));
        generator.code.set_size_y(static_cast<float>(metres));
        generator.generate(scene, &paint, true);
        zyn::test_support::paint_band_over_first_quarter(paint);
    }

    zyn::scene::TerrainGenerator generator;
    zyn::scene::DetachedTerrainScene scene;
    zyn::scene::GroundPaint paint;
};

// The cell count and the time per cell (as seconds per cell: "25n" is 25 ns).
void report_cells(benchmark::State& state, const zyn::scene::TerrainGenerator& generator)
{
    const double cells = static_cast<double>(generator.cells_x) * generator.cells_y;
    state.counters["cells"] = cells;
    state.counters["per_cell"] = benchmark::Counter(cells, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_TerrainStage(benchmark::State& state)
{
    const auto stage = static_cast<zyn::scene::TerrainStage>(state.range(0));
    state.SetLabel(zyn::scene::terrain_stage_name(stage));
    BenchSite site(static_cast<int32_t>(state.range(1)));
    zyn::scene::TerrainGenerator& generator = site.generator;
    int64_t noise_calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        generator.begin_generation(site.scene, &site.paint, false);
        for (int32_t s = 0; s < static_cast<int32_t>(stage); ++s)
            generator.run_stage(static_cast<zyn::scene::TerrainStage>(s));
        const int64_t before = generator.noise_calls;
        state.ResumeTiming();
        generator.run_stage(stage);
        state.PauseTiming();
        noise_calls = generator.noise_calls - before;
        for (int32_t s = static_cast<int32_t>(stage) + 1; s < zyn::scene::kTerrainStageCount; ++s)
            generator.run_stage(static_cast<zyn::scene::TerrainStage>(s));
        state.ResumeTiming();
    }
    report_cells(state, generator);
    state.counters["noise_calls"] = static_cast<double>(noise_calls);
}
BENCHMARK(BM_TerrainStage)
    ->ArgsProduct({benchmark::CreateDenseRange(0, zyn::scene::kTerrainStageCount - 1, 1), {100, 250, 500}})
    ->ArgNames({"stage", "metres"})
    ->Unit(benchmark::kMillisecond);

void BM_TerrainGenerate(benchmark::State& state)
{
    BenchSite site(static_cast<int32_t>(state.range(0)));
    zyn::scene::TerrainGenerator& generator = site.generator;
    int64_t noise_calls = 0;
    for (auto _ : state) {
        const int64_t before = generator.noise_calls;
        generator.generate(site.scene, &site.paint, false);
        noise_calls = generator.noise_calls - before;
    }
    report_cells(state, generator);
    state.counters["noise_calls"] = static_cast<double>(noise_calls);
}
BENCHMARK(BM_TerrainGenerate)->ArgName("metres")->Arg(100)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

// 64 x 64 x 4 points spread over several noise cells, as the terrain samples them.
std::vector<zyn::core::Vec3> noise_points()
{
    std::vector<zyn::core::Vec3> points;
    for (int32_t x = 0; x < 64; ++x)
        for (int32_t y = 0; y < 64; ++y)
            for (int32_t z = 0; z < 4; ++z)
                points.push_back({static_cast<float>(x) * 1.37f + 5000.0f, static_cast<float>(y) * 1.91f, z * 3.1f});
    return points;
}

void BM_GradientNoise(benchmark::State& state)
{
    const std::vector<zyn::core::Vec3> points = noise_points();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const zyn::core::Vec3& p : points) {
            const zyn::core::Vec3 n = zyn::core::gradient_noise(p, 15.0f);
            sum += n.x + n.y + n.z;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_GradientNoise);

void BM_LibnoisePerlin(benchmark::State& state)
{
    const std::vector<zyn::core::Vec3> points = noise_points();
    noise::module::Perlin perlin;
    perlin.SetOctaveCount(1);
    perlin.SetFrequency(1.0 / 15.0);
    perlin.SetNoiseQuality(noise::QUALITY_STD);
    for (auto _ : state) {
        double sum = 0.0;
        for (const zyn::core::Vec3& p : points)
            sum += perlin.GetValue(p.x, p.y, p.z);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_LibnoisePerlin);

}  // namespace
