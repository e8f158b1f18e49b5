// Paths per second on the navigation mesh of a generated 250 x 250-cell
// site (500 m at 2 m): the mesh's own A* (stamps, kept heap, first
// discovery fixes a face) beside Boost Graph's astar_search on the same face
// graph, edge weights and heuristic, as an outside anchor. Both search the
// same 512 source and destination pairs, drawn once from a fixed seed.

#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/text/engine_string.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_grid.h"
#include "scene/terrain/terrain_scene_target.h"

namespace {

constexpr const char* kSiteCode = "0x000000008647851e8007d1f4000007770000000100001111";
constexpr int32_t kPairCount = 512;

// Height is left out: only x and y count. CentreDistance measures the same way, so the straight
// line to the goal is no longer than the centre distances summed along a path.
float distance_2d(const zyn::scene::NavFace& a, const zyn::scene::NavFace& b)
{
    return std::hypot(a.centre.x - b.centre.x, a.centre.y - b.centre.y);
}

// The generated site's mesh and the pairs both searches answer.
struct BenchMesh {
    BenchMesh()
    {
        zyn::scene::TerrainGenerator generator;
        generator.code.parse(zyn::core::EngineString(kSiteCode));
        zyn::scene::DetachedTerrainScene scene;
        generator.generate(scene, nullptr, true);
        mesh.generate_from_terrain(*scene.height_grid());
        mesh.update_face_centres();
        mesh.compute_slope_costs();
        // The step wraps modulo 2^32, and the shift drops the low 8 bits, which repeat soonest in
        // such a generator. The remainder gives 0 to n - 1, so n must be positive, and the mesh
        // has to exist before the pairs are drawn.
        uint32_t seed = 12345u;
        const auto next = [&seed](int32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
        };
        for (int32_t i = 0; i < kPairCount; ++i)
            pairs.emplace_back(next(mesh.face_count()), next(mesh.face_count()));
    }

    zyn::scene::AiMesh mesh;
    std::vector<std::pair<int32_t, int32_t>> pairs;
};

BenchMesh& bench_mesh()
{
    // Built on the first call and then shared, so generating the site falls before the timed loops
    // and both benchmarks read the same pairs.
    static BenchMesh mesh;
    return mesh;
}

void BM_NavMeshFindPath(benchmark::State& state)
{
    BenchMesh& bench = bench_mesh();
    auto path = std::make_unique<zyn::scene::NavPath>();
    int64_t paths = 0;
    int64_t faces = 0;
    int64_t expanded = 0;
    // One iteration answers all the pairs, so the time shown is for 512 searches; the items
    // processed give the rate per path.
    for (auto _ : state) {
        for (const auto& [from, to] : bench.pairs) {
            bench.mesh.find_path(*bench.mesh.faces[static_cast<size_t>(from)],
                                 *bench.mesh.faces[static_cast<size_t>(to)], *path, 0, 0.5f);
            faces += path->face_count;
            expanded += path->expanded;
            ++paths;
        }
    }
    state.SetItemsProcessed(paths);
    state.counters["faces"] = static_cast<double>(bench.mesh.face_count());
    state.counters["path_faces"] = static_cast<double>(faces) / static_cast<double>(paths);
    state.counters["expanded"] = static_cast<double>(expanded) / static_cast<double>(paths);
}
BENCHMARK(BM_NavMeshFindPath)->Unit(benchmark::kMillisecond);

// The same faces as a Boost graph: a vertex per face, an edge per enabled
// neighbour weighted as the mesh's search weighs it (centre distance plus
// the cost class 0 slope cost of entering).
using FaceGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                        boost::property<boost::edge_weight_t, float>>;
using FaceVertex = boost::graph_traits<FaceGraph>::vertex_descriptor;

// Thrown to leave astar_search, which otherwise runs until its queue is empty.
struct FoundGoal {};

// Boost takes visitors by value and copies them, so the count is kept through a pointer to the
// caller's variable, which must outlive the search.
class StopAtGoal : public boost::default_astar_visitor {
public:
    StopAtGoal(FaceVertex goal, int64_t& examined) : m_goal(goal), m_examined(&examined) {}
    template <class Graph>
    void examine_vertex(FaceVertex u, const Graph&)
    {
        // Counted before the goal test, so the goal itself is included.
        ++*m_examined;
        if (u == m_goal)
            throw FoundGoal{};
    }

private:
    FaceVertex m_goal;
    int64_t* m_examined;
};

// Holds a pointer, so copies of the heuristic don't copy the centres. The vector must outlive the
// search and be ordered by vertex number.
class CentreDistance : public boost::astar_heuristic<FaceGraph, float> {
public:
    CentreDistance(const std::vector<zyn::core::Vec3>& centres, FaceVertex goal) : m_centres(&centres), m_goal(goal) {}
    float operator()(FaceVertex u) const
    {
        const zyn::core::Vec3& a = (*m_centres)[u];
        const zyn::core::Vec3& b = (*m_centres)[m_goal];
        return std::hypot(a.x - b.x, a.y - b.y);
    }

private:
    const std::vector<zyn::core::Vec3>* m_centres;
    FaceVertex m_goal;
};

void BM_BoostAstarSearch(benchmark::State& state)
{
    BenchMesh& bench = bench_mesh();
    const zyn::scene::AiMesh& mesh = bench.mesh;
    // Neighbours are pointers while Boost wants numbers. Each face's vertex is its position in
    // mesh.faces, which lets the pairs serve as vertices unchanged.
    std::unordered_map<const zyn::scene::NavFace*, FaceVertex> index;
    std::vector<zyn::core::Vec3> centres;
    for (const zyn::scene::NavFace* face : mesh.faces) {
        index.emplace(face, centres.size());
        centres.push_back(face->centre);
    }
    FaceGraph graph(centres.size());
    for (const zyn::scene::NavFace* face : mesh.faces) {
        for (int32_t i = 0; i < face->count; ++i) {
            const zyn::scene::NavFace* next = face->neighbours[static_cast<size_t>(i)];
            // A side without a neighbour, or leading to a disabled face, gets no graph edge.
            if (next == nullptr || !next->enabled)
                continue;
            const zyn::scene::NavEdge& edge = *face->edges[static_cast<size_t>(i)];
            // The slot depends on the face being entered, so the two directions may cost
            // differently, hence a directed graph. A negative slot adds nothing: a distance of 2
            // stays 2, while a slot cost of 0.5 makes it 2.5.
            const int32_t slot = zyn::scene::nav_edge_slot(edge, next);
            const float cost = distance_2d(*face, *next) + (slot < 0 ? 0.0f : edge.cost[static_cast<size_t>(slot)][0]);
            boost::add_edge(index.at(face), index.at(next), cost, graph);
        }
    }
    // Reused without clearing, since astar_search resets every vertex's entries at the start of
    // each call; that work is part of the time measured.
    std::vector<FaceVertex> predecessors(centres.size());
    std::vector<float> distances(centres.size());
    // Distance so far plus the heuristic, the order in which the queue yields vertices.
    std::vector<float> costs(centres.size());
    int64_t paths = 0;
    int64_t faces = 0;
    int64_t examined = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : bench.pairs) {
            const auto source = static_cast<FaceVertex>(from);
            const auto goal = static_cast<FaceVertex>(to);
            try {
                boost::astar_search(graph, source, CentreDistance(centres, goal),
                                    boost::predecessor_map(predecessors.data())
                                        .distance_map(distances.data())
                                        .rank_map(costs.data())
                                        .visitor(StopAtGoal(goal, examined)));
            } catch (const FoundGoal&) {
                // Walks back from the goal, counting each face but the source, which is added
                // afterwards. For source 5, then 9, then goal 12, the loop counts 2 and the total
                // is 3; when source and goal are equal the total is 1.
                for (FaceVertex v = goal; v != source; v = predecessors[v])
                    ++faces;
                ++faces;
            }
            // Reached also when the goal can't be found: the search then returns normally, adding
            // no faces but still counting as a path in the averages.
            ++paths;
        }
    }
    state.SetItemsProcessed(paths);
    state.counters["path_faces"] = static_cast<double>(faces) / static_cast<double>(paths);
    state.counters["expanded"] = static_cast<double>(examined) / static_cast<double>(paths);
}
BENCHMARK(BM_BoostAstarSearch)->Unit(benchmark::kMillisecond);

}  // namespace
