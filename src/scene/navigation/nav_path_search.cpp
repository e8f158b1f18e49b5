// Searches on the navigation mesh: A* paths, reachability within a number
// of steps and straight walks. Faces carry a visit stamp instead of flags
// that would need clearing: each search takes three new stamp values, so
// it costs only the faces it touches, and the heaps keep their storage.

#include <algorithm>
#include <cmath>

#include "scene/navigation/ai_mesh.h"

namespace zyn::scene {

namespace {

constexpr int32_t kStampLimit = 1000000000;
constexpr int32_t kStampsPerSearch = 3;
constexpr int32_t kReachedStamp = 1;   // N + 1: reached in this search
constexpr int32_t kExpandedStamp = 2;  // N + 2: expanded in this search
// A search gives up once the cost (or priority) it works on reaches this.
constexpr float kSearchCostLimit = 1000000.0f;
constexpr size_t kMaxTraceEntries = 8192;
// How far the reach search leans towards the destination.
constexpr float kReachTowardsWeight = 0.7f;

constexpr int32_t kMaxStraightWalkFaces = 10;
// A straight walk crosses an edge only well inside it, away from its corners.
constexpr float kCrossingMinFraction = 0.1f;
constexpr float kCrossingMaxFraction = 0.9f;
constexpr float kSamePointDistanceSquared = 0.0001f;
constexpr float kAxisEpsilon = 0.000001f;

float distance_2d(const NavFace& a, const NavFace& b)
{
    const float dx = a.centre.x - b.centre.x;
    const float dy = a.centre.y - b.centre.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The face entered lies across the edge, so it holds one of the edge's two slots.
float entry_cost(const NavEdge& edge, const NavFace* entered, int32_t cost_class)
{
    const size_t slot = edge.faces[0] == entered ? 0 : 1;
    return edge.cost[slot][static_cast<size_t>(cost_class)];
}

// Where segment p -> q crosses the edge from c to d, as fractions along
// the edge and along the segment; false when they are parallel.
bool find_crossing(const core::Vec3& p, const core::Vec3& q, const core::Vec3& c, const core::Vec3& d,
                   float& along_edge, float& along_segment)
{
    const float ex = d.x - c.x;
    const float ey = d.y - c.y;
    const float rx = q.x - p.x;
    const float ry = q.y - p.y;
    const float denominator = ex * ry - ey * rx;
    if (denominator == 0.0f)
        return false;
    along_edge = ((p.x - c.x) * ry - (p.y - c.y) * rx) / denominator;
    const float x = c.x + ex * along_edge;
    const float y = c.y + ey * along_edge;
    along_segment = std::fabs(rx) >= kAxisEpsilon ? (x - p.x) / rx : (y - p.y) / ry;
    return true;
}

// The face across side `side` when the search (stamp base n) may enter it
// and has not reached it yet; it is then reached, from `face`. The first
// discovery fixes a face's route: cheaper later ones are not looked at.
NavFace* reach_across(NavFace& face, int32_t side, int32_t n)
{
    NavFace* next = face.neighbours[static_cast<size_t>(side)];
    if (next == nullptr || !next->enabled || next->visit_stamp > n)
        return nullptr;
    next->came_from = &face;
    next->visit_stamp = n + kReachedStamp;
    return next;
}

}  // namespace

int32_t AiMesh::begin_search()
{
    if (search_counter > kStampLimit) {
        for (NavFace* face : faces)
            face->visit_stamp = 0;
        search_counter = 0;
    }
    search_counter += kStampsPerSearch;
    return search_counter;
}

void AiMesh::find_path(NavFace& source, NavFace& destination, NavPath& path, int32_t cost_class, float edge_fraction)
{
    cost_class = std::clamp(cost_class, 0, kNavCostClasses - 1);
    m_path_heap.clear();
    const int32_t n = begin_search();
    source.visit_stamp = n + kReachedStamp;
    source.came_from = &source;
    m_path_heap.push({&source, 0.0f, distance_2d(source, destination)});

    int32_t expanded = 0;
    float last_cost = 0.0f;
    while (destination.visit_stamp <= n && !m_path_heap.empty() && last_cost < kSearchCostLimit) {
        const NavSearchHeap<float>::Entry entry = m_path_heap.pop();
        ++expanded;
        last_cost = entry.value;
        NavFace& face = *entry.face;
        // The neighbours and their edges are mostly not in cache yet: ask
        // for all of them at once rather than waiting for each in turn.
        for (int32_t i = 0; i < face.count; ++i) {
            __builtin_prefetch(face.neighbours[static_cast<size_t>(i)]);
            __builtin_prefetch(face.edges[static_cast<size_t>(i)]);
        }
        for (int32_t i = 0; i < face.count; ++i) {
            NavFace* next = reach_across(face, i, n);
            if (next == nullptr)
                continue;
            const float cost = distance_2d(face, *next) + entry.value +
                               entry_cost(*face.edges[static_cast<size_t>(i)], next, cost_class);
            m_path_heap.push({next, cost, cost + distance_2d(*next, destination)});
        }
        face.visit_stamp = n + kExpandedStamp;
    }
    path.expanded = expanded;
    path.face_count = 0;
    if (destination.visit_stamp <= n)
        return;

    size_t traced = 0;
    NavFace* at = &destination;
    m_trace[traced++] = at;
    while (at != &source && traced < kMaxTraceEntries) {
        at = at->came_from;
        m_trace[traced++] = at;
    }
    const int32_t count = static_cast<int32_t>(std::min(traced, static_cast<size_t>(kMaxNavPathFaces)));
    for (int32_t k = 0; k < count; ++k)
        path.faces[static_cast<size_t>(k)] = m_trace[static_cast<size_t>(count - 1 - k)];
    path.face_count = count;

    for (int32_t k = 0; k + 1 < count; ++k) {
        const NavFace& face = *path.faces[static_cast<size_t>(k)];
        const NavFace* next = path.faces[static_cast<size_t>(k + 1)];
        int32_t crossed = 0;
        for (int32_t i = 0; i < face.count; ++i) {
            if (face.neighbours[static_cast<size_t>(i)] == next) {
                crossed = i;
                break;
            }
        }
        NavEdge* edge = face.edges[static_cast<size_t>(crossed)];
        const core::Vec3& a = edge->a->position;
        const core::Vec3& b = edge->b->position;
        path.points[static_cast<size_t>(k)] = {a + (b - a) * edge_fraction, edge};
    }
    path.points[static_cast<size_t>(count - 1)] = {destination.centre, nullptr};
}

bool AiMesh::is_reachable(NavFace& source, NavFace& destination, int32_t max_depth)
{
    m_reach_heap.clear();
    const int32_t n = begin_search();
    source.visit_stamp = n + kReachedStamp;
    source.came_from = &source;
    m_reach_heap.push({&source, 0.0f, 0});

    float last_priority = 0.0f;
    while (destination.visit_stamp <= n && !m_reach_heap.empty() && last_priority < kSearchCostLimit) {
        const NavSearchHeap<int32_t>::Entry entry = m_reach_heap.pop();
        last_priority = entry.value;
        NavFace& face = *entry.face;
        const int32_t depth = entry.key;
        if (depth <= max_depth) {
            const float steps = static_cast<float>(depth + 1);
            for (int32_t i = 0; i < face.count; ++i) {
                NavFace* next = reach_across(face, i, n);
                if (next == nullptr)
                    continue;
                const float towards = (destination.centre - next->centre).length() /
                                      (source.centre - next->centre).length();
                m_reach_heap.push({next, towards * kReachTowardsWeight * steps + steps, depth + 1});
            }
        }
        face.visit_stamp = n + kExpandedStamp;
    }
    return destination.visit_stamp > n;
}

bool AiMesh::face_in_region(const NavFace& region, const NavFace& face, int32_t mode)
{
    if (&region == &face)
        return true;
    // The search only stamps the faces it meets; neither face changes.
    return is_reachable(const_cast<NavFace&>(region), const_cast<NavFace&>(face), mode);
}

bool AiMesh::is_straight_path_clear(const NavFace& face, const core::Vec3& point, const NavFace& target_face,
                                    const core::Vec3& target_point) const
{
    if ((target_point - point).length_squared() < kSamePointDistanceSquared)
        return true;
    const NavFace* at = &face;
    const NavEdge* crossed_last = nullptr;
    for (int32_t step = 0; step < kMaxStraightWalkFaces && at != &target_face; ++step) {
        const NavFace* next = nullptr;
        const NavEdge* crossed = nullptr;
        for (int32_t j = 0; j < at->count; ++j) {
            const NavEdge* edge = at->edges[static_cast<size_t>(j)];
            if (edge == crossed_last)
                continue;
            const core::Vec3& c = at->corners[static_cast<size_t>(j)]->position;
            const core::Vec3& d = at->corners[static_cast<size_t>((j + 1) % at->count)]->position;
            float along_edge = 0.0f;
            float along_segment = 0.0f;
            if (!find_crossing(point, target_point, c, d, along_edge, along_segment))
                continue;
            if (along_edge >= kCrossingMinFraction && along_edge <= kCrossingMaxFraction && along_segment >= 0.0f &&
                along_segment <= 1.0f) {
                crossed = edge;
                next = at->neighbours[static_cast<size_t>(j)];
                break;
            }
        }
        if (crossed == nullptr || next == nullptr || !next->enabled)
            break;
        crossed_last = crossed;
        at = next;
    }
    return at == &target_face;
}

}  // namespace zyn::scene
