// Generating the navigation mesh from the terrain height grid, and the
// splits that refine it. Generation lays a quad every third grid vertex,
// cuts the quads that do not follow the ground into four triangles, then
// splits every edge whose middle floats too far above or below the ground.
// Stored scene objects and multiplayer peers rely on the same terrain
// giving the same mesh, so the order of every step is fixed.

#include <cmath>

#include "core/math/vec2.h"
#include "scene/navigation/ai_mesh.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::scene {

namespace {

constexpr int32_t kGenerationSpacing = 3;  // cells between generated vertices
constexpr int32_t kBorderCells = 8;        // left out around the grid, 4 on each side
constexpr int32_t kFirstVertexCell = 4;
// How far a quad's surface may stray from the ground before it is cut.
constexpr float kFlatnessTolerance = 0.48f;
// How far an edge's middle may stray from the ground before it is split.
constexpr float kEdgeTolerance = 0.6f;
constexpr int32_t kFlatnessLevels = 4;
// Corners of a quad closer than this in x or y lie on one side of it.
constexpr float kCornerSeparation = 0.1f;

float ground_height(const TerrainGrid& grid, float x, float y)
{
    float height = 0.0f;
    int32_t face = -1;
    grid.sample(core::Vec2(x, y), height, face);
    return height;
}

// Whether the quad's surface stays within the tolerance of the ground at
// fifteen points: its centre, then at level l = 1..4 the points leaning
// towards corner l - 1 and, one by one, towards the corners before it.
bool quad_is_flat(const NavFace& face, const TerrainGrid& grid)
{
    const auto corner = [&](int32_t i) { return face.corners[static_cast<size_t>(i)]->position; };
    const auto off_ground = [&](const core::Vec3& p) {
        return std::fabs(p.z - kNavMeshLift - ground_height(grid, p.x, p.y)) > kFlatnessTolerance;
    };
    if (off_ground((corner(0) + corner(1) + corner(2) + corner(3)) * 0.25f))
        return false;
    for (int32_t level = 1; level <= kFlatnessLevels; ++level) {
        for (int32_t i = level; i >= 0; --i) {
            core::Vec3 sum;
            float total = 0.0f;
            for (int32_t c = 0; c < 4; ++c) {
                float weight = 1.0f;
                if (c == level - 1)
                    weight = i == level ? 3.0f : 2.0f;
                else if (i >= 1 && i < level && c == i - 1)
                    weight = 2.0f;
                sum += corner(c) * weight;
                total += weight;
            }
            if (off_ground(sum * (1.0f / total)))
                return false;
        }
    }
    return true;
}

void attach(NavEdge& edge, NavFace& face)
{
    if (edge.face_count < 2)
        edge.faces[static_cast<size_t>(edge.face_count++)] = &face;
}

void replace_face(NavEdge& edge, const NavFace& old_face, NavFace& new_face)
{
    const int32_t slot = nav_edge_slot(edge, &old_face);
    if (slot >= 0)
        edge.faces[static_cast<size_t>(slot)] = &new_face;
}

void set_triangle(NavFace& face, NavVertex* a, NavVertex* b, NavVertex* c, NavEdge* ab, NavEdge* bc, NavEdge* ca)
{
    face.count = 3;
    face.corners = {a, b, c, nullptr};
    face.edges = {ab, bc, ca, nullptr};
    face.neighbours = {};
}

void copy_face_state(const NavFace& from, NavFace& to)
{
    to.enabled = from.enabled;
    to.mark = from.mark;
    to.tag = from.tag;
    to.group = from.group;
}

}  // namespace

void AiMesh::generate_from_terrain(const TerrainGrid& grid)
{
    clear();
    spacing = kGenerationSpacing;
    if (grid.cells_x() < kBorderCells || grid.cells_y() < kBorderCells)
        return;
    const int32_t columns = (grid.cells_x() - kBorderCells) / kGenerationSpacing;
    const int32_t rows = (grid.cells_y() - kBorderCells) / kGenerationSpacing;
    const float w = grid.cell_size;

    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            const float x = static_cast<float>(kGenerationSpacing * j + kFirstVertexCell) * w;
            const float y = static_cast<float>(kGenerationSpacing * i + kFirstVertexCell) * w;
            add_vertex({x, y, ground_height(grid, x, y) + kNavMeshLift});
        }
    }
    const auto vertex = [&](int32_t i, int32_t j) { return vertices[static_cast<size_t>(i * columns + j)]; };
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j + 1 < columns; ++j)
            add_edge(*vertex(i, j), *vertex(i, j + 1));
    }
    const int32_t first_vertical = static_cast<int32_t>(edges.size());
    for (int32_t i = 0; i + 1 < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j)
            add_edge(*vertex(i, j), *vertex(i + 1, j));
    }
    const auto horizontal = [&](int32_t i, int32_t j) { return edges[static_cast<size_t>(i * (columns - 1) + j)]; };
    const auto vertical = [&](int32_t i, int32_t j) {
        return edges[static_cast<size_t>(first_vertical + i * columns + j)];
    };
    for (int32_t i = 0; i + 1 < rows; ++i) {
        for (int32_t j = 0; j + 1 < columns; ++j) {
            NavFace& face = new_face();
            face.count = 4;
            face.corners = {vertex(i, j), vertex(i, j + 1), vertex(i + 1, j + 1), vertex(i + 1, j)};
            face.edges = {horizontal(i, j), vertical(i, j + 1), horizontal(i + 1, j), vertical(i, j)};
            for (NavEdge* edge : face.edges)
                attach(*edge, face);
        }
    }

    // Quads that do not follow the ground become four triangles around a
    // point on the ground (without the lift) in their middle.
    const size_t quad_count = faces.size();
    for (size_t f = 0; f < quad_count; ++f) {
        NavFace& face = *faces[f];
        if (face.count != 4 || quad_is_flat(face, grid))
            continue;
        const core::Vec3& c0 = face.corners[0]->position;
        const core::Vec3& c2 = face.corners[2]->position;
        if (std::fabs(c2.x - c0.x) <= kCornerSeparation || std::fabs(c2.y - c0.y) <= kCornerSeparation)
            continue;
        NavEdge& diagonal = cut_quad(face, 0);
        const core::Vec3 middle = (diagonal.a->position + diagonal.b->position) * 0.5f;
        split_edge(diagonal, ground_height(grid, middle.x, middle.y));
    }

    // Edges far off the ground are split once, at their middle.
    const size_t edge_count = edges.size();
    for (size_t e = 0; e < edge_count; ++e) {
        NavEdge& edge = *edges[e];
        const core::Vec3 middle = (edge.a->position + edge.b->position) * 0.5f;
        const float ground = ground_height(grid, middle.x, middle.y);
        if (std::fabs(middle.z - kNavMeshLift - ground) > kEdgeTolerance)
            split_edge(edge, ground + kNavMeshLift);
    }
}

NavEdge& AiMesh::cut_quad(NavFace& face, int32_t first)
{
    const auto corner = [&](int32_t i) { return face.corners[static_cast<size_t>((first + i) % 4)]; };
    const auto side = [&](int32_t i) { return face.edges[static_cast<size_t>((first + i) % 4)]; };
    NavVertex* c0 = corner(0);
    NavVertex* c1 = corner(1);
    NavVertex* c2 = corner(2);
    NavVertex* c3 = corner(3);
    NavEdge* e0 = side(0);
    NavEdge* e1 = side(1);
    NavEdge* e2 = side(2);
    NavEdge* e3 = side(3);

    NavEdge& diagonal = add_edge(*c0, *c2);
    NavFace& second = new_face();
    copy_face_state(face, second);
    set_triangle(face, c0, c1, c2, e0, e1, &diagonal);
    set_triangle(second, c0, c2, c3, &diagonal, e2, e3);
    attach(diagonal, face);
    attach(diagonal, second);
    replace_face(*e2, face, second);
    replace_face(*e3, face, second);
    return diagonal;
}

void AiMesh::split_edge(NavEdge& edge, float z)
{
    NavVertex& end_a = *edge.a;
    NavVertex& end_b = *edge.b;
    core::Vec3 middle = (end_a.position + end_b.position) * 0.5f;
    middle.z = z;
    NavVertex& m = add_vertex(middle);
    NavEdge& second_half = add_edge(m, end_b);
    edge.b = &m;
    edge.midpoint = (end_a.position + m.position) * 0.5f;

    const std::array<NavFace*, 2> old_faces = edge.faces;
    const int32_t old_count = edge.face_count;
    edge.faces = {};
    edge.face_count = 0;
    for (int32_t i = 0; i < old_count; ++i) {
        NavFace& face = *old_faces[static_cast<size_t>(i)];
        for (int32_t k = 0; k < face.count; ++k) {
            if (face.edges[static_cast<size_t>(k)] == &edge) {
                fan_face_around(face, k, m, edge, second_half, end_a);
                break;
            }
        }
    }
}

// The face's corners from the far end of the split edge round to its near
// end, r0 .. r(n-1); triangle j is (r(j), r(j+1), middle). The first
// triangle keeps the face's own record.
void AiMesh::fan_face_around(NavFace& face, int32_t edge_index, NavVertex& middle, NavEdge& half_a, NavEdge& half_b,
                             NavVertex& end_a)
{
    const int32_t n = face.count;
    std::array<NavVertex*, NavFace::kMaxCorners> ring{};
    std::array<NavEdge*, NavFace::kMaxCorners> ring_edges{};
    for (int32_t j = 0; j < n; ++j) {
        ring[static_cast<size_t>(j)] = face.corners[static_cast<size_t>((edge_index + 1 + j) % n)];
        ring_edges[static_cast<size_t>(j)] = face.edges[static_cast<size_t>((edge_index + 1 + j) % n)];
    }
    std::array<NavEdge*, NavFace::kMaxCorners> spokes{};
    spokes[0] = ring[0] == &end_a ? &half_a : &half_b;
    spokes[static_cast<size_t>(n - 1)] = ring[0] == &end_a ? &half_b : &half_a;
    for (int32_t j = 1; j + 1 < n; ++j)
        spokes[static_cast<size_t>(j)] = &add_edge(*ring[static_cast<size_t>(j)], middle);

    const NavFace state = face;
    for (int32_t j = 0; j + 1 < n; ++j) {
        const size_t at = static_cast<size_t>(j);
        NavFace& triangle = j == 0 ? face : new_face();
        if (j > 0) {
            copy_face_state(state, triangle);
            replace_face(*ring_edges[at], face, triangle);
        }
        set_triangle(triangle, ring[at], ring[at + 1], &middle, ring_edges[at], spokes[at + 1], spokes[at]);
        attach(*spokes[at + 1], triangle);
        attach(*spokes[at], triangle);
    }
}

bool AiMesh::split_marked_edge()
{
    NavEdge* marked = nullptr;
    for (NavEdge* edge : edges) {
        if (!edge->mark)
            continue;
        if (marked != nullptr)
            return false;
        marked = edge;
    }
    if (marked == nullptr)
        return false;
    // Outside generation the mesh knows no ground: the new vertex stays on the edge.
    split_edge(*marked, (marked->a->position.z + marked->b->position.z) * 0.5f);
    return true;
}

bool AiMesh::split_face_at_marked_vertices()
{
    NavVertex* first = nullptr;
    NavVertex* second = nullptr;
    for (NavVertex* vertex : vertices) {
        if (!vertex->mark)
            continue;
        if (second != nullptr)
            return false;
        (first == nullptr ? first : second) = vertex;
    }
    if (second == nullptr)
        return false;
    for (NavFace* face : faces) {
        if (face->count != 4)
            continue;
        for (int32_t i = 0; i < 2; ++i) {
            NavVertex* a = face->corners[static_cast<size_t>(i)];
            NavVertex* c = face->corners[static_cast<size_t>(i + 2)];
            if ((a == first && c == second) || (a == second && c == first)) {
                cut_quad(*face, i);
                return true;
            }
        }
    }
    return false;
}

}  // namespace zyn::scene
