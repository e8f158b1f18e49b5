/*
 * Builds the mesh's linked vertices, edges and faces and derives from them what path searches
 * read. Items are constructed in pool memory and recorded in the lists, which hold pointers, so a
 * growing list never moves an item. A face knows its edges and an edge knows up to two faces, and
 * add_face writes both directions. After corners change, update_face_centres must run before
 * compute_slope_costs, because the costs read centres, normals and midpoints.
 */
#include "scene/navigation/ai_mesh.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>

namespace zyn::scene {

namespace {

// Items per pool chunk: a generated 250 x 250 site needs about 7,000 faces.
constexpr int32_t kVertexChunk = 1024;
constexpr int32_t kEdgeChunk = 2048;
constexpr int32_t kFaceChunk = 1024;
constexpr size_t kTraceEntries = 8192;

// Items live in pool chunks and are given back without destructors.
static_assert(std::is_trivially_destructible_v<NavVertex>);
static_assert(std::is_trivially_destructible_v<NavEdge>);
static_assert(std::is_trivially_destructible_v<NavFace>);

// How much of the normal's tilt along the edge counts when climbing over it.
constexpr float kAlongEdgeShare = 0.2f;

// A slope band: below `limit`, the cost is (limit - s) x per_unit + base.
struct SlopeBand {
    float limit;
    float per_unit;
    float base;
};

// Entering a face uphill costs more the steeper it is (s is the upward part
// of the tilted normal: 1 flat, 0.7071 at 45 degrees). Class 1 starts
// charging on gentler slopes than class 0.
constexpr SlopeBand kSlopeBands[kNavCostClasses][4] = {
    {{0.56f, 600.0f, 15.0f + 7.5f + 3.75f},
     {0.61f, 300.0f, 7.5f + 3.75f},
     {0.66f, 150.0f, 3.75f},
     {0.71f, 75.0f, 0.0f}},
    {{0.64f, 600.0f, 15.0f + 7.5f + 3.75f},
     {0.69f, 300.0f, 7.5f + 3.75f},
     {0.74f, 150.0f, 3.75f},
     {0.79f, 75.0f, 0.0f}},
};

// Bands run from steepest to flattest, so the first limit above s is the right one. Each base
// equals the cost the next gentler band reaches at the shared limit, which keeps the cost free of
// jumps. For class 0 and s = 0.6 the second band applies: (0.61 - 0.6) x 300 + 11.25 = 14.25.
float slope_cost(float s, int32_t cost_class)
{
    for (const SlopeBand& band : kSlopeBands[cost_class]) {
        if (s < band.limit)
            return (band.limit - s) * band.per_unit + band.base;
    }
    return 0.0f;
}

// Taken from the first three corners only, so the fourth corner of a bent quad has no say.
// Counter-clockwise corners make it point up.
core::Vec3 face_normal(const NavFace& face)
{
    if (face.count < 3)
        return {0.0f, 1.0f, 0.0f};
    const core::Vec3& c0 = face.corners[0]->position;
    return (face.corners[1]->position - c0).cross(face.corners[2]->position - c0).normalized();
}

core::Vec3 face_centre(const NavFace& face)
{
    core::Vec3 sum;
    for (int32_t i = 0; i < face.count; ++i)
        sum += face.corners[static_cast<size_t>(i)]->position;
    return face.count > 0 ? sum * (1.0f / static_cast<float>(face.count)) : sum;
}

}  // namespace

// The slot found here also indexes the edge's slope and cost arrays, which are stored per face.
int32_t nav_edge_slot(const NavEdge& edge, const NavFace* face)
{
    for (int32_t i = 0; i < edge.face_count; ++i) {
        if (edge.faces[static_cast<size_t>(i)] == face)
            return i;
    }
    return -1;
}

AiMesh::AiMesh() : m_vertex_pool(kVertexChunk), m_edge_pool(kEdgeChunk), m_face_pool(kFaceChunk)
{
    m_trace.resize(kTraceEntries);
}

AiMesh::~AiMesh() = default;

// The lists tell which items to give back, so they are emptied last. Pointers to items kept
// elsewhere must not be used afterwards.
void AiMesh::clear()
{
    for (NavVertex* vertex : vertices)
        m_vertex_pool.give_back(vertex, vertex);
    for (NavEdge* edge : edges)
        m_edge_pool.give_back(edge, edge);
    for (NavFace* face : faces)
        m_face_pool.give_back(face, face);
    vertices.clear();
    edges.clear();
    faces.clear();
}

NavVertex& AiMesh::add_vertex(const core::Vec3& position)
{
    // The value initialisation puts every field back to its default, which matters when the pool
    // hands out memory used before.
    NavVertex* vertex = new (m_vertex_pool.take(sizeof(NavVertex))) NavVertex{};
    vertex->position = position;
    vertices.push_back(vertex);
    return *vertex;
}

NavEdge& AiMesh::add_edge(NavVertex& a, NavVertex& b)
{
    NavEdge* edge = new (m_edge_pool.take(sizeof(NavEdge))) NavEdge{};
    edge->a = &a;
    edge->b = &b;
    edge->midpoint = (a.position + b.position) * 0.5f;
    edges.push_back(edge);
    return *edge;
}

NavFace& AiMesh::new_face()
{
    NavFace* face = new (m_face_pool.take(sizeof(NavFace))) NavFace{};
    faces.push_back(face);
    return *face;
}

NavFace& AiMesh::add_face(std::initializer_list<NavVertex*> corners)
{
    NavFace& face = new_face();
    // Corners past the fourth are dropped, as the face's arrays hold four.
    face.count = std::min(static_cast<int32_t>(corners.size()), NavFace::kMaxCorners);
    std::copy_n(corners.begin(), face.count, face.corners.begin());
    for (int32_t i = 0; i < face.count; ++i) {
        NavVertex* a = face.corners[static_cast<size_t>(i)];
        NavVertex* b = face.corners[static_cast<size_t>((i + 1) % face.count)];
        // A test-sized mesh: the linear search keeps building simple.
        auto found = std::find_if(edges.begin(), edges.end(), [&](const NavEdge* e) {
            return e->face_count < 2 && ((e->a == a && e->b == b) || (e->a == b && e->b == a));
        });
        NavEdge& edge = found != edges.end() ? **found : add_edge(*a, *b);
        edge.faces[static_cast<size_t>(edge.face_count++)] = &face;
        face.edges[static_cast<size_t>(i)] = &edge;
    }
    face.centre = face_centre(face);
    face.normal = face_normal(face);
    return face;
}

void AiMesh::update_face_centres()
{
    for (NavFace* face : faces) {
        face->centre = face_centre(*face);
        for (int32_t i = 0; i < face->count; ++i) {
            const NavEdge* edge = face->edges[static_cast<size_t>(i)];
            NavFace* across = nullptr;
            // Only an edge with exactly two faces has something across it; a border edge leaves
            // null. Entry i of neighbours always belongs to entry i of edges.
            if (edge != nullptr && edge->face_count == 2)
                across = edge->faces[0] == face ? edge->faces[1] : edge->faces[0];
            face->neighbours[static_cast<size_t>(i)] = across;
        }
    }
    for (NavEdge* edge : edges)
        edge->midpoint = (edge->a->position + edge->b->position) * 0.5f;
    for (NavFace* face : faces)
        face->normal = face_normal(*face);
}

void AiMesh::compute_slope_costs()
{
    for (NavEdge* edge : edges) {
        const core::Vec3 d = (edge->b->position - edge->a->position).normalized();
        for (int32_t slot = 0; slot < edge->face_count; ++slot) {
            const NavFace& face = *edge->faces[static_cast<size_t>(slot)];
            float& slope = edge->slope[static_cast<size_t>(slot)];
            std::array<float, 2>& cost = edge->cost[static_cast<size_t>(slot)];
            // Reset first, so that the early continue below leaves no value from an earlier run.
            slope = 1.0f;
            cost = {0.0f, 0.0f};
            // Entering the face level or downhill costs nothing.
            if (!(edge->midpoint.z < face.centre.z))
                continue;
            // Takes away a fifth of the normal's part along the edge. An edge lying in the face's
            // plane has no such part, so this changes only quads whose fourth corner is off the
            // plane of the first three.
            const core::Vec3 tilted = face.normal - d * (kAlongEdgeShare * face.normal.dot(d));
            const float length = tilted.length();
            // Dividing by the length makes s the upward share of a unit vector. A normal without
            // length counts as a vertical face: s = 0 costs class 0 0.56 x 600 + 26.25 = 362.25.
            const float s = length > 1e-10f ? tilted.z / length : 0.0f;
            slope = s;
            for (int32_t cost_class = 0; cost_class < kNavCostClasses; ++cost_class)
                cost[static_cast<size_t>(cost_class)] = slope_cost(s, cost_class);
        }
    }
}

}  // namespace zyn::scene
