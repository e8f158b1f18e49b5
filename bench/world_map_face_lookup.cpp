// The face under a world-map point on the large generated map (65,536
// faces; the map scene's 32 x 32 grid holds 64 face bodies a cell):
// `find_map_face` (the point's grid cell), `find_map_face_id` with the
// face a party stands on as its hint (the point still on it, or a step of
// 0.3 units away) and without one, beside the outside anchor: a brute-force
// scan of every face's `contains_xy` in face order for the same points.
// Before any timing each lookup is checked against the scan on every point;
// a lookup that disagrees is skipped with the count of points it got wrong.
//
// The points lie inside faces (a margin from every edge), so that exactly
// one face holds each and every lookup must name the same one.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "campaign/world_map/world_map.h"
#include "large_world_map.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"

namespace {

constexpr int32_t kPointCount = 1024;
constexpr float kEdgeMargin = 0.02f;  // of a face's side
constexpr float kStepLength = 0.3f;   // map units, a few frames of a fast party
constexpr int32_t kNoFace = -1;

struct MapPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The anchor: every face in order, the first whose outline holds the point.
int32_t scan_all_faces(const zyn::resources::Manifold& mesh, const MapPoint& point)
{
    for (int32_t f = 0; f < mesh.face_count(); ++f) {
        const zyn::resources::FaceBody* body = mesh.faces[static_cast<size_t>(f)].body;
        if (body && body->contains_xy(point.x, point.y))
            return f;
    }
    return kNoFace;
}

int32_t grid_face(const MapPoint& point)
{
    const zyn::resources::FaceBody* face = zyn::campaign::find_map_face(point.x, point.y);
    return face ? face->owner : kNoFace;
}

// Random points inside faces, each with a point a step away, and the face
// the scan finds for each.
struct LookupPoints {
    LookupPoints()
    {
        const zyn::resources::Manifold& mesh = large_world_map();
        std::mt19937 random(78);
        std::uniform_int_distribution<int32_t> any_face(0, mesh.face_count() - 1);
        std::uniform_real_distribution<float> inside(kEdgeMargin, 1.0f - kEdgeMargin);
        std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
        while (static_cast<int32_t>(points.size()) < kPointCount) {
            const zyn::resources::ManifoldFace& face = mesh.faces[static_cast<size_t>(any_face(random))];
            // A grid cell: corner 0 is its south-west corner, corner 2 the north-east one.
            const zyn::core::Vec3& low = mesh.vertices[static_cast<size_t>(face.vertex[0])].position;
            const zyn::core::Vec3& high = mesh.vertices[static_cast<size_t>(face.vertex[2])].position;
            const MapPoint point{low.x + (high.x - low.x) * inside(random), low.y + (high.y - low.y) * inside(random)};
            const float a = angle(random);
            const MapPoint step{point.x + kStepLength * std::cos(a), point.y + kStepLength * std::sin(a)};
            const int32_t step_face = scan_all_faces(mesh, step);
            // A step off the map or onto an edge would have no single answer.
            if (step_face == kNoFace || on_edge(mesh, step))
                continue;
            points.push_back(point);
            steps.push_back(step);
            faces.push_back(scan_all_faces(mesh, point));
            step_faces.push_back(step_face);
        }
    }

    // Within the margin of a face's side: two faces may hold the point.
    static bool on_edge(const zyn::resources::Manifold& mesh, const MapPoint& point)
    {
        const float cell = mesh.vertices[1].position.x - mesh.vertices[0].position.x;
        const float u = (point.x - mesh.vertices[0].position.x) / cell;
        const float v = (point.y - mesh.vertices[0].position.y) / cell;
        const auto near_line = [](float t) { return std::abs(t - std::round(t)) < kEdgeMargin; };
        return near_line(u) || near_line(v);
    }

    std::vector<MapPoint> points;
    std::vector<MapPoint> steps;
    std::vector<int32_t> faces;       // the scan's face of each point
    std::vector<int32_t> step_faces;  // and of each step
};

const LookupPoints& lookup_points()
{
    static const LookupPoints shared;
    return shared;
}

// A lookup of point i (its face); the benchmark's body.
using Lookup = int32_t (*)(const LookupPoints&, size_t);

int32_t lookup_grid(const LookupPoints& set, size_t i) { return grid_face(set.points[i]); }
int32_t lookup_hint_holds(const LookupPoints& set, size_t i)
{
    return zyn::campaign::find_map_face_id(set.points[i].x, set.points[i].y, set.faces[i]);
}
int32_t lookup_after_step(const LookupPoints& set, size_t i)
{
    return zyn::campaign::find_map_face_id(set.steps[i].x, set.steps[i].y, set.faces[i]);
}
int32_t lookup_without_hint(const LookupPoints& set, size_t i)
{
    return zyn::campaign::find_map_face_id(set.points[i].x, set.points[i].y, kNoFace);
}
int32_t lookup_scan(const LookupPoints& set, size_t i) { return scan_all_faces(large_world_map(), set.points[i]); }

void run_lookup(benchmark::State& state, Lookup lookup, bool after_step)
{
    const LookupPoints& set = lookup_points();
    const std::vector<int32_t>& expected = after_step ? set.step_faces : set.faces;
    int32_t wrong = 0;
    for (size_t i = 0; i < set.points.size(); ++i)
        wrong += lookup(set, i) == expected[i] ? 0 : 1;
    if (wrong > 0) {
        state.SkipWithError(("gives another face than the scan for " + std::to_string(wrong) + " of " +
                             std::to_string(set.points.size()) + " points")
                                .c_str());
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(set, next));
        next = (next + 1) % set.points.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FindMapFace(benchmark::State& state) { run_lookup(state, lookup_grid, false); }
BENCHMARK(BM_FindMapFace);

void BM_FindMapFaceIdHintHolds(benchmark::State& state) { run_lookup(state, lookup_hint_holds, false); }
BENCHMARK(BM_FindMapFaceIdHintHolds);

void BM_FindMapFaceIdAfterStep(benchmark::State& state) { run_lookup(state, lookup_after_step, true); }
BENCHMARK(BM_FindMapFaceIdAfterStep);

void BM_FindMapFaceIdWithoutHint(benchmark::State& state) { run_lookup(state, lookup_without_hint, false); }
BENCHMARK(BM_FindMapFaceIdWithoutHint);

void BM_ScanAllFaces(benchmark::State& state) { run_lookup(state, lookup_scan, false); }
BENCHMARK(BM_ScanAllFaces);

}  // namespace
