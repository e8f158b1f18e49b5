// World-map routes: the manifold's A* over the faces of a 200 x 200-square
// map (40,000 faces: land with lakes and three mountain ridges broken by
// passes), as the world map asks for them (no kind filter, short and long
// searches) and with a kind filter (land only), each beside Boost Graph's
// astar_search doing the same search on the same pairs:
// - without a filter, over the passable sides weighted by their side cost,
//   with the manifold's own estimate: a short search adds 0.75 x g x (the
//   straight distance to the goal / the straight distance from the start),
//   a long one 0.2 x the same, where g is the cost so far;
// - land only, over the passable sides between land faces weighted by the
//   distance between their centres, with the straight distance to the goal,
//   as the manifold's filtered search does.
// The manifold keeps the first route it finds to a face; Boost reopens a
// face when it finds a cheaper one, which the same estimate makes rare.
//
// Boost's astar_search is used the documented way: it initialises its
// per-vertex maps on every call and stops at the goal through its visitor.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "resources/bodies/manifold.h"

namespace {

constexpr int32_t kSide = 200;
constexpr int32_t kLandKind = 2;
constexpr int32_t kWaterKind = 0;
constexpr int32_t kMountainKind = 1;
constexpr int32_t kRoutes = 256;
// Sides dearer than this are never taken by the search.
constexpr float kPassableCost = 1000.0f;

int32_t kind_at(int32_t column, int32_t row)
{
    const auto inside = [&](int32_t cx, int32_t cy, int32_t r) {
        return (column - cx) * (column - cx) + (row - cy) * (row - cy) < r * r;
    };
    if (inside(40, 60, 18) || inside(120, 150, 25) || inside(160, 40, 14))
        return kWaterKind;
    // Ridges along x = 50, 100 and 150 with a pass every 60 rows.
    if ((column == 50 || column == 100 || column == 150) && row % 60 > 3)
        return kMountainKind;
    return kLandKind;
}

float distance_xy(const zyn::core::Vec3& a, const zyn::core::Vec3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, float>>;
using GraphVertex = boost::graph_traits<Graph>::vertex_descriptor;

struct GoalReached {};

// Counts the faces taken from the open list, as the manifold's route does.
class StopAtGoal : public boost::default_astar_visitor {
public:
    StopAtGoal(GraphVertex goal, int64_t& expanded) : m_goal(goal), m_expanded(&expanded) {}
    template <class G>
    void examine_vertex(GraphVertex u, const G&)
    {
        ++*m_expanded;
        if (u == m_goal)
            throw GoalReached{};
    }

private:
    GraphVertex m_goal;
    int64_t* m_expanded;
};

// The manifold's estimates. Boost asks for it right after it has set the
// vertex's cost so far, so the estimate can read that cost as the manifold's does.
class ManifoldEstimate : public boost::astar_heuristic<Graph, float> {
public:
    // share: 0.75 (short search) or 0.2 (long search) of g x to goal / from start; 0 for the straight distance alone.
    ManifoldEstimate(const std::vector<zyn::core::Vec3>& centres, const std::vector<float>& costs, GraphVertex start,
                     GraphVertex goal, float share)
        : m_centres(&centres), m_costs(&costs), m_start(start), m_goal(goal), m_share(share)
    {
    }
    float operator()(GraphVertex v) const
    {
        const float to_goal = distance_xy((*m_centres)[v], (*m_centres)[m_goal]);
        if (m_share == 0.0f)
            return to_goal;
        const float from_start = std::max(distance_xy((*m_centres)[m_start], (*m_centres)[v]), 1e-6f);
        return m_share * (*m_costs)[v] * to_goal / from_start;
    }

private:
    const std::vector<zyn::core::Vec3>* m_centres;
    const std::vector<float>* m_costs;
    GraphVertex m_start;
    GraphVertex m_goal;
    float m_share;
};

constexpr float kShortSearchShare = 0.75f;
constexpr float kLongSearchShare = 0.2f;
constexpr float kStraightDistanceOnly = 0.0f;

struct WorldMap {
    WorldMap()
    {
        for (int32_t row = 0; row <= kSide; ++row) {
            for (int32_t column = 0; column <= kSide; ++column)
                map.vertices.push_back(zyn::resources::ManifoldVertex{zyn::core::Vec3(static_cast<float>(column),
                                                                                      static_cast<float>(row), 0.0f),
                                                                      zyn::core::Vec3(), -1.0f});
        }
        for (int32_t row = 0; row < kSide; ++row) {
            for (int32_t column = 0; column < kSide; ++column) {
                zyn::resources::ManifoldFace face;
                face.count = 4;
                const int32_t corner = row * (kSide + 1) + column;
                face.vertex = {corner, corner + 1, corner + kSide + 2, corner + kSide + 1};
                face.kind = static_cast<int16_t>(kind_at(column, row));
                map.faces.push_back(face);
            }
        }
        map.build_adjacency();
        map.compute_side_costs(zyn::resources::Manifold::kNoLinkKind, zyn::resources::Manifold::kNoShipKind);
        map.label_regions();

        for (int32_t f = 0; f < map.face_count(); ++f)
            centres.push_back(map.faces[static_cast<size_t>(f)].centre);
        for (int32_t f = 0; f < map.face_count(); ++f) {
            const zyn::resources::ManifoldFace& face = map.faces[static_cast<size_t>(f)];
            for (int32_t i = 0; i < face.count; ++i) {
                const int32_t next = face.neighbour[static_cast<size_t>(i)];
                if (next < 0 || face.cost[static_cast<size_t>(i)] > kPassableCost)
                    continue;
                boost::add_edge(static_cast<GraphVertex>(f), static_cast<GraphVertex>(next),
                                face.cost[static_cast<size_t>(i)], graph);
                if (face.kind == kLandKind && map.faces[static_cast<size_t>(next)].kind == kLandKind)
                    boost::add_edge(static_cast<GraphVertex>(f), static_cast<GraphVertex>(next),
                                    distance_xy(face.centre, centres[static_cast<size_t>(next)]), land_graph);
            }
        }
        predecessors.resize(static_cast<size_t>(map.face_count()));
        distances.resize(static_cast<size_t>(map.face_count()));

        // Pairs of land faces in one region, far enough apart to matter.
        std::mt19937 random(11);
        std::uniform_int_distribution<int32_t> any_face(0, map.face_count() - 1);
        while (static_cast<int32_t>(routes.size()) < kRoutes) {
            const int32_t a = any_face(random);
            const int32_t b = any_face(random);
            const zyn::resources::ManifoldFace& fa = map.faces[static_cast<size_t>(a)];
            const zyn::resources::ManifoldFace& fb = map.faces[static_cast<size_t>(b)];
            if (fa.kind == kLandKind && fb.kind == kLandKind && fa.region == fb.region &&
                distance_xy(fa.centre, fb.centre) > 40.0f)
                routes.emplace_back(a, b);
        }
    }

    bool boost_route(const Graph& over, int32_t start, int32_t goal, float share, int64_t& expanded)
    {
        const auto source = static_cast<GraphVertex>(start);
        const auto target = static_cast<GraphVertex>(goal);
        try {
            boost::astar_search(over, source, ManifoldEstimate(centres, distances, source, target, share),
                                boost::predecessor_map(&predecessors[0])
                                    .distance_map(&distances[0])
                                    .visitor(StopAtGoal(target, expanded)));
        } catch (const GoalReached&) {
            return true;
        }
        return false;
    }

    zyn::resources::Manifold map;
    zyn::resources::ManifoldRoute route;
    Graph graph{static_cast<size_t>(kSide) * kSide};       // passable sides, by side cost
    Graph land_graph{static_cast<size_t>(kSide) * kSide};  // passable sides between land faces, by distance
    std::vector<zyn::core::Vec3> centres;
    std::vector<GraphVertex> predecessors;
    std::vector<float> distances;
    std::vector<std::pair<int32_t, int32_t>> routes;
};

WorldMap& world_map()
{
    static WorldMap shared;
    return shared;
}

void run_manifold_routes(benchmark::State& state, const zyn::resources::ManifoldKindFilter& kinds, bool long_search)
{
    WorldMap& world = world_map();
    size_t next = 0;
    int64_t found = 0;
    int64_t faces = 0;
    int64_t expanded = 0;
    for (auto _ : state) {
        const auto [start, goal] = world.routes[next];
        next = (next + 1) % world.routes.size();
        found += world.map.find_path(start, goal, world.route, kinds, long_search) ? 1 : 0;
        faces += world.route.length;
        expanded += world.route.iterations;
        benchmark::DoNotOptimize(world.route.length);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["faces_per_route"] = static_cast<double>(faces) / static_cast<double>(state.iterations());
    state.counters["faces_expanded"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
}

// The world map's own estimate: a short search keeps three quarters of the
// straight-line term, a long one a fifth, so it looks at more faces.
void BM_ManifoldRouteShortSearch(benchmark::State& state)
{
    run_manifold_routes(state, zyn::resources::ManifoldKindFilter{}, false);
}
BENCHMARK(BM_ManifoldRouteShortSearch);

void BM_ManifoldRouteLongSearch(benchmark::State& state)
{
    run_manifold_routes(state, zyn::resources::ManifoldKindFilter{}, true);
}
BENCHMARK(BM_ManifoldRouteLongSearch);

void BM_ManifoldRouteLandOnly(benchmark::State& state)
{
    zyn::resources::ManifoldKindFilter land;
    land.allowed = {kLandKind, -1, -1};
    run_manifold_routes(state, land, true);
}
BENCHMARK(BM_ManifoldRouteLandOnly);

void run_boost_routes(benchmark::State& state, bool land_only, float share)
{
    WorldMap& world = world_map();
    size_t next = 0;
    int64_t found = 0;
    int64_t expanded = 0;
    for (auto _ : state) {
        const auto [start, goal] = world.routes[next];
        next = (next + 1) % world.routes.size();
        found += world.boost_route(land_only ? world.land_graph : world.graph, start, goal, share, expanded) ? 1 : 0;
        benchmark::DoNotOptimize(world.predecessors[static_cast<size_t>(goal)]);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found_share"] = static_cast<double>(found) / static_cast<double>(state.iterations());
    state.counters["faces_expanded"] = static_cast<double>(expanded) / static_cast<double>(state.iterations());
}

void BM_BoostAstarShortSearch(benchmark::State& state) { run_boost_routes(state, false, kShortSearchShare); }
BENCHMARK(BM_BoostAstarShortSearch);

void BM_BoostAstarLongSearch(benchmark::State& state) { run_boost_routes(state, false, kLongSearchShare); }
BENCHMARK(BM_BoostAstarLongSearch);

void BM_BoostAstarLandOnly(benchmark::State& state) { run_boost_routes(state, true, kStraightDistanceOnly); }
BENCHMARK(BM_BoostAstarLandOnly);

}  // namespace
