// Culling 10,000 boxes against a camera frustum: the per-frame visibility
// test of the scene's entities.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "core/math/bounding_box.h"
#include "core/math/camera.h"
#include "core/math/plane_set.h"
#include "core/math/position.h"

namespace {

constexpr int kBoxCount = 10000;

struct PlacedBox {
    zyn::core::BoundingBox box;
    zyn::core::Position frame;
};

// Boxes scattered around the camera in every direction, so that some are
// inside, some outside and some cut a plane (those reach the corner test).
std::vector<PlacedBox> make_boxes()
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> place(-400.0f, 400.0f);
    std::uniform_real_distribution<float> size(0.5f, 20.0f);
    std::uniform_real_distribution<float> angle(-3.14f, 3.14f);
    std::vector<PlacedBox> boxes(kBoxCount);
    for (PlacedBox& placed : boxes) {
        const float half = size(rng);
        placed.box.min = {-half, -half, -half, 0};
        placed.box.max = {half, half, half, 0};
        placed.box.center = {0, 0, 0, 0};
        placed.box.radius = half * 1.7320508f;
        placed.frame.rotate_z(angle(rng));
        placed.frame.rotate_x(angle(rng));
        placed.frame.origin = {place(rng), place(rng), place(rng), 0};
    }
    return boxes;
}

void BM_FrustumBoxes(benchmark::State& state)
{
    zyn::core::Camera camera;
    camera.set_perspective(1.2f, 0.75f, 0.5f, 300.0f);
    camera.frame.rotate_x(-0.3f);
    camera.update_frustum();
    const std::vector<PlacedBox> boxes = make_boxes();
    const zyn::core::Vec3 scale(1.0f, 1.0f, 1.0f);

    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (const PlacedBox& placed : boxes)
            visible += zyn::core::is_box_inside_planes(camera.frustum, placed.box, placed.frame, scale) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_FrustumBoxes);

}  // namespace
