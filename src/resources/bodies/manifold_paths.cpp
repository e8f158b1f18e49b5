/*
 * Answers movement questions on the finished graph: whether a straight line can be walked, which
 * faces a route passes, and which vertices surround a vertex. All of it follows the neighbour and
 * edge links, so adjacency must be built first, and the straight walk also needs the regions.
 * find_path() keeps its state in the faces' stamps and parents and in open_list, so two searches
 * must not run on one manifold at the same time. A rising generation number makes old stamps stale
 * without clearing them.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "resources/bodies/manifold.h"

namespace zyn::resources {

namespace {

// Search stamps restart from 0 before the generation could overflow.
constexpr int32_t kGenerationLimit = 1000000000;
// A search stamps faces with generation + 1, so a step above 1 makes older stamps stale.
// Generation 3 stamps 4; the next search has generation 6, and 4 no longer counts as reached.
constexpr int32_t kGenerationStep = 3;
// A side crossed by the straight walk: hit away from its ends, and not too dear.
constexpr float kSideEndMargin = 0.07f;
constexpr float kFallbackReach = -0.1f;
constexpr float kMaxWalkCost = 100.0f;
// find_path: sides dearer than this are not taken; disallowed kinds add the penalty.
constexpr float kMaxStepCost = 1000.0f;
// Larger than kMaxStepCost, so with side costs from 0 up a face of a refused kind is closed, not
// just dear.
constexpr float kKindPenalty = 10000.0f;
constexpr float kCheapRoute = 10000.0f;
constexpr int32_t kMaxParentSteps = 8191;

struct SearchShape {
    float weight;  // share of the estimate that g keeps
    float limit;   // f at which the search gives up
};
constexpr SearchShape kShortSearch{0.25f, 10000.0f};
constexpr SearchShape kLongSearch{0.8f, 1000000.0f};

// The open list's order (a min-heap by f), as a type so the heap steps inline it.
struct HeapAfter {
    // The standard heap calls bring out the greatest element, so the comparison is reversed to get
    // the lowest f. Push and pop must use the same order.
    bool operator()(const ManifoldSearchEntry& a, const ManifoldSearchEntry& b) const { return a.f > b.f; }
};
constexpr HeapAfter heap_after;

float distance_3d(const core::Vec3& a, const core::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float distance_xy(const core::Vec3& a, const core::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Zero when the two directions are parallel; (1,0) with (0,1) gives 1.
float cross_xy(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

}  // namespace

void Manifold::next_search_generation()
{
    // The stamps have to be cleared together with the generation: left high, they would make every
    // face look already reached.
    if (search_generation > kGenerationLimit) {
        for (ManifoldFace& face : faces)
            face.visit_stamp = 0;
        search_generation = 0;
    }
    search_generation += kGenerationStep;
}

bool Manifold::is_straight_path_clear(int32_t from_face, const core::Vec3& p, int32_t to_face, const core::Vec3& q,
                                      int32_t max_steps)
{
    // With a number that is no face, only equal numbers count as clear, for example -1 and -1.
    if (!is_face(from_face) || !is_face(to_face))
        return from_face == to_face;
    const ManifoldFace& from = faces[static_cast<size_t>(from_face)];
    const ManifoldFace& to = faces[static_cast<size_t>(to_face)];
    int32_t ra = from.region;
    int32_t rb = -1;
    if (is_link(from_face)) {
        ra = from.link_region_a;
        rb = from.link_region_b;
    }
    int32_t rt = to.region;
    // A missing second region is -1 on the starting side but -2 on the target side, so two missing
    // ones never pass for a region in common.
    int32_t rt2 = -2;
    if (is_link(to_face)) {
        rt = to.link_region_a;
        rt2 = to.link_region_b == -1 ? -2 : to.link_region_b;
    }
    // A link face may stand for two regions, so one match among the pairs is enough. Without any,
    // the walk is not tried.
    if (ra != rt && ra != rt2 && rb != rt && rb != rt2)
        return false;
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    // Points less than 0.01 apart in the xy plane count as joined. This also rules out a zero
    // direction, which the divisions below could not use.
    if (dx * dx + dy * dy < 1e-4f)
        return true;
    // If dx is below 0.001 here, dy is at least about 0.0099, so the chosen divisor is never close
    // to zero.
    const bool lambda_from_x = std::fabs(dx) >= 0.001f;
    int32_t current = from_face;
    int32_t entered_by = -1;
    for (int32_t step = 0; step < max_steps && current != to_face; ++step) {
        const ManifoldFace& face = faces[static_cast<size_t>(current)];
        int32_t exit = -1;
        int32_t fallback = -1;
        for (int32_t i = 0; i < face.count; ++i) {
            const size_t side = static_cast<size_t>(i);
            // The line also crosses the side it came in by; without this skip the walk could turn
            // straight back.
            if (entered_by >= 0 && face.edge[side] == entered_by)
                continue;
            const core::Vec3& a = vertices[static_cast<size_t>(face.vertex[side])].position;
            const core::Vec3& b =
                vertices[static_cast<size_t>(face.vertex[static_cast<size_t>((i + 1) % face.count)])].position;
            const float ex = b.x - a.x;
            const float ey = b.y - a.y;
            const float denominator = cross_xy(dx, dy, ex, ey);
            if (denominator == 0.0f)
                continue;
            // mu is the place along the side and lambda the place along p to q, both from 0 to 1.
            // For p (0,0), q (4,0) and a side from (2,-1) to (2,1), the denominator is 8, mu is 4
            // / 8 = 0.5 and lambda is 2 / 4 = 0.5.
            const float mu = cross_xy(a.x - p.x, a.y - p.y, dx, dy) / denominator;
            if (mu < kSideEndMargin || mu > 1.0f - kSideEndMargin)
                continue;
            const float lambda = lambda_from_x ? (a.x + ex * mu - p.x) / dx : (a.y + ey * mu - p.y) / dy;
            if (lambda >= 0.0f && lambda <= 1.0f) {
                exit = i;
                break;
            }
            // Used only when no side is crossed between p and q: the crossing lies just behind p,
            // by up to a tenth of the line, or beyond q.
            if ((lambda >= kFallbackReach && lambda < 0.0f) || lambda > 1.0f)
                fallback = i;
        }
        if (exit < 0)
            exit = fallback;
        if (exit < 0)
            break;
        const size_t side = static_cast<size_t>(exit);
        // A border or a dear side ends the walk short of the target, which makes the answer false.
        if (face.neighbour[side] < 0 || face.cost[side] > kMaxWalkCost)
            break;
        entered_by = face.edge[side];
        current = face.neighbour[side];
    }
    return current == to_face;
}

// A* over face centres. A face is stamped with its parent when first seen,
// even over a side too dear to take, and is never reopened: the first route
// found to a face is the one kept.
bool Manifold::find_path(int32_t start, int32_t target, ManifoldRoute& route, const ManifoldKindFilter& kinds,
                         bool long_search)
{
    route.length = 0;
    route.iterations = 0;
    if (!is_face(start) || !is_face(target))
        return false;
    const ManifoldFace& goal = faces[static_cast<size_t>(target)];
    // Only the target's kind is checked up front; the start may be of a kind the filter refuses,
    // since the route merely leaves it.
    if (!kinds.admits(goal.kind))
        return false;
    open_list.clear();
    next_search_generation();
    const int32_t generation = search_generation;
    const bool constrained = kinds.has_any();
    const SearchShape shape = long_search ? kLongSearch : kShortSearch;
    const core::Vec3 start_centre = faces[static_cast<size_t>(start)].centre;
    const core::Vec3 goal_centre = goal.centre;
    // Stamping the start at once means that a search from a face to itself skips the loop and
    // gives a route of one face.
    faces[static_cast<size_t>(start)].visit_stamp = generation + 1;
    faces[static_cast<size_t>(start)].parent = start;
    open_list.push_back({start, 0.0f, 0.0f});
    float best = 0.0f;
    float last_f = 0.0f;
    // Ends when the target is first stamped, not when it is taken from the list, so the route is
    // the first one found and not proven to be the cheapest.
    while (faces[static_cast<size_t>(target)].visit_stamp <= generation) {
        if (open_list.empty() || last_f >= shape.limit)
            break;
        ++route.iterations;
        std::pop_heap(open_list.begin(), open_list.end(), heap_after);
        const ManifoldSearchEntry entry = open_list.back();
        open_list.pop_back();
        last_f = entry.f;
        const ManifoldFace& face = faces[static_cast<size_t>(entry.face)];
        for (int32_t i = 0; i < face.count; ++i) {
            const int32_t next = face.neighbour[static_cast<size_t>(i)];
            if (next < 0)
                continue;
            ManifoldFace& reached = faces[static_cast<size_t>(next)];
            if (reached.visit_stamp > generation)
                continue;
            reached.visit_stamp = generation + 1;
            reached.parent = entry.face;
            float cost = face.cost[static_cast<size_t>(i)];
            if (constrained && !kinds.admits(reached.kind))
                cost += kKindPenalty;
            if (cost > kMaxStepCost)
                continue;
            best = std::max(best, entry.f);
            ManifoldSearchEntry pushed{next, 0.0f, 0.0f};
            if (!constrained) {
                pushed.g = entry.g + cost;
                // The floor avoids a division by zero when a face's centre coincides with the
                // start's.
                const float from_start = std::max(distance_3d(start_centre, reached.centre), 1e-6f);
                // The cost per distance so far is projected onto the distance left, then scaled by
                // 1 - weight. With g 4, 8 from the start and 16 from the goal, a short search gets
                // 4 + 0.75 * 4 * 16 / 8 = 10 and a long one 5.6, so the long search is drawn less
                // towards the goal.
                pushed.f = pushed.g +
                           (1.0f - shape.weight) * pushed.g * distance_3d(goal_centre, reached.centre) / from_start;
            } else {
                // With a filter, side costs only decide whether a side is open; g and the estimate
                // are both plain xy distances between centres.
                pushed.g = entry.g + distance_xy(face.centre, reached.centre);
                pushed.f = pushed.g + distance_xy(reached.centre, goal_centre);
            }
            open_list.push_back(pushed);
            std::push_heap(open_list.begin(), open_list.end(), heap_after);
        }
    }
    if (faces[static_cast<size_t>(target)].visit_stamp <= generation)
        return false;

    // The route: parents back from the target, then forwards.
    std::array<int32_t, kMaxParentSteps + 1> chain;
    int32_t chain_length = 0;
    int32_t current = target;
    chain[static_cast<size_t>(chain_length++)] = current;
    // The start is its own parent, so the test for it has to end the walk. The length limit keeps
    // the writes inside the array.
    while (current != start && chain_length <= kMaxParentSteps) {
        current = faces[static_cast<size_t>(current)].parent;
        chain[static_cast<size_t>(chain_length++)] = current;
    }
    route.length = std::min(chain_length, ManifoldRoute::kMaxFaces);
    // The chain runs from the target back: 9, 5, 2 becomes 2, 5, 9.
    for (int32_t j = 0; j < route.length; ++j)
        route.faces[static_cast<size_t>(j)] = chain[static_cast<size_t>(route.length - 1 - j)];
    for (int32_t j = 0; j + 1 < route.length; ++j) {
        const ManifoldFace& face = faces[static_cast<size_t>(route.faces[static_cast<size_t>(j)])];
        const int32_t next = route.faces[static_cast<size_t>(j + 1)];
        size_t side = 0;
        for (int32_t i = 0; i < face.count; ++i) {
            if (face.neighbour[static_cast<size_t>(i)] == next)
                side = static_cast<size_t>(i);
        }
        route.points[static_cast<size_t>(j)] = face.edge[side] >= 0
                                                   ? edges[static_cast<size_t>(face.edge[side])].midpoint
                                                   : face.centre;
    }
    // The chain holds at least the target, so the length is never 0 here.
    route.points[static_cast<size_t>(route.length - 1)] = goal_centre;
    // `best` is the highest f from which the search went on. A long search may pass 10000 and
    // still reach the target; the route is then filled in but the result is false.
    return best < kCheapRoute;
}

// Turns around the vertex by crossing one shared edge per step and notes its far end, so six
// triangles closed around a vertex give six neighbours. At a border the walk stops and does not
// try the other way round.
void Manifold::collect_vertex_neighbours(int32_t vertex, int32_t start_face, std::vector<int32_t>& out)
{
    out.clear();
    if (!is_face(start_face))
        return;
    int32_t current = start_face;
    int32_t previous = -1;
    // Each step enters another face around the vertex; a walk longer than
    // the face list has gone in circles away from the start.
    for (int32_t step = 0; step < face_count(); ++step) {
        const ManifoldFace& face = faces[static_cast<size_t>(current)];
        int32_t chosen = -1;
        for (int32_t i = 0; i < face.count; ++i) {
            const int32_t e = face.edge[static_cast<size_t>(i)];
            if (e < 0)
                continue;
            const ManifoldEdge& edge = edges[static_cast<size_t>(e)];
            // Excluding the previous face keeps the walk turning one way. On the first face two
            // sides may qualify; the later one is taken and sets the direction.
            if (edge.face_count == 2 && face.neighbour[static_cast<size_t>(i)] != previous &&
                (edge.from == vertex || edge.to == vertex))
                chosen = i;
        }
        if (chosen < 0)
            return;
        const ManifoldEdge& edge = edges[static_cast<size_t>(face.edge[static_cast<size_t>(chosen)])];
        const int32_t other_end = edge.from == vertex ? edge.to : edge.from;
        if (std::find(out.begin(), out.end(), other_end) == out.end())
            out.push_back(other_end);
        previous = current;
        current = face.neighbour[static_cast<size_t>(chosen)];
        if (current == start_face || current < 0)
            return;
    }
}

}  // namespace zyn::resources
