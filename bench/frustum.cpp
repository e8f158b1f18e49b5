// Culling 10,000 boxes against a camera frustum: the per-frame visibility
// test of the scene's entities. Beside it, the anchor: a plain loop over the
// same boxes in flat arrays making the same test (each plane against the
// box's bounding sphere, then the corners against the planes that cut it),
// which must find the same boxes visible (checked before the timing).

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

// The camera both loops cull against.
zyn::core::Camera make_camera()
{
    zyn::core::Camera camera;
    camera.set_perspective(1.2f, 0.75f, 0.5f, 300.0f);
    camera.frame.rotate_x(-0.3f);
    camera.update_frustum();
    return camera;
}

void BM_FrustumBoxes(benchmark::State& state)
{
    const zyn::core::Camera camera = make_camera();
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

// The boxes and planes as plain floats: each box's origin, axes, corner
// extents and sphere radius; each plane's point and inward normal.
struct FlatBox {
    float origin[3], s[3], f[3], u[3];
    float min[3], max[3];
    float radius;
};
struct FlatPlane {
    float point[3], normal[3];
};

bool flat_box_visible(const FlatBox& box, const FlatPlane* planes, int plane_count)
{
    const auto distance = [](const FlatPlane& plane, const float* p) {
        return plane.normal[0] * (p[0] - plane.point[0]) + plane.normal[1] * (p[1] - plane.point[1]) +
               plane.normal[2] * (p[2] - plane.point[2]);
    };
    bool cut[zyn::core::kPlaneSetCapacity] = {};
    bool any_cut = false;
    for (int i = 0; i < plane_count; ++i) {
        const float d = distance(planes[i], box.origin);
        if (d < -box.radius)
            return false;
        cut[i] = d < box.radius;
        any_cut = any_cut || cut[i];
    }
    if (!any_cut)
        return true;
    float corners[8][3];
    for (int c = 0; c < 8; ++c) {
        const float x = (c & 1) ? box.max[0] : box.min[0];
        const float y = (c & 2) ? box.max[1] : box.min[1];
        const float z = (c & 4) ? box.max[2] : box.min[2];
        for (int k = 0; k < 3; ++k)
            corners[c][k] = box.origin[k] + box.s[k] * x + box.f[k] * y + box.u[k] * z;
    }
    for (int i = 0; i < plane_count; ++i) {
        if (!cut[i])
            continue;
        bool all_outside = true;
        for (const float* corner : corners)
            all_outside = all_outside && distance(planes[i], corner) < 0.0f;
        if (all_outside)
            return false;
    }
    return true;
}

void BM_AnchorPlainFrustumLoop(benchmark::State& state)
{
    const zyn::core::Camera camera = make_camera();
    const std::vector<PlacedBox> boxes = make_boxes();
    std::vector<FlatBox> flat(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const zyn::core::Position& frame = boxes[i].frame;
        const zyn::core::BoundingBox& box = boxes[i].box;
        flat[i] = {{frame.origin.x, frame.origin.y, frame.origin.z},
                   {frame.s.x, frame.s.y, frame.s.z},
                   {frame.f.x, frame.f.y, frame.f.z},
                   {frame.u.x, frame.u.y, frame.u.z},
                   {box.min.x, box.min.y, box.min.z},
                   {box.max.x, box.max.y, box.max.z},
                   box.radius};
    }
    const int plane_count = camera.frustum.count;
    FlatPlane planes[zyn::core::kPlaneSetCapacity];
    for (int i = 0; i < plane_count; ++i) {
        const zyn::core::Plane& plane = camera.frustum.planes[i];
        planes[i] = {{plane.point.x, plane.point.y, plane.point.z}, {plane.normal.x, plane.normal.y, plane.normal.z}};
    }
    const zyn::core::Vec3 scale(1.0f, 1.0f, 1.0f);
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (flat_box_visible(flat[i], planes, plane_count) !=
            zyn::core::is_box_inside_planes(camera.frustum, boxes[i].box, boxes[i].frame, scale)) {
            state.SkipWithError("the plain loop and the engine disagree about a box");
            return;
        }
    }
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (const FlatBox& box : flat)
            visible += flat_box_visible(box, planes, plane_count) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_AnchorPlainFrustumLoop);

}  // namespace
