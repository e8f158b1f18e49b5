#pragma once
// AiMesh: the mission's navigation mesh, convex faces of three or four
// corners joined by shared edges 0.25 above the walkable ground. It is read
// from the navigation block of a scene-object file or generated from the
// terrain height grid, and agents search paths on it.
//
// Vertices, edges and faces come from pools that keep their chunks when the
// mesh is cleared, so building the mesh again for the next mission allocates
// nothing once the pools have grown. The lists keep creation order; items
// are changed only through the operations below.
//
// The files: ai_mesh.cpp (lists, building, update, slope costs),
// nav_mesh_blob_io.cpp (the binary form), nav_mesh_generation.cpp (from the
// terrain, splits), nav_path_search.cpp (A*, reach, straight walks),
// nav_debug_mesh.cpp (the edit-mode picture).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "core/context/free_list_pool.h"
#include "core/math/vec3.h"
#include "scene/navigation/nav_face.h"
#include "scene/navigation/nav_search_heap.h"

namespace zyn::core {
class EngineString;
}
namespace zyn::resources {
class Mesh;
}

namespace zyn::scene {

class TerrainGrid;

constexpr int32_t kNavCostClasses = 2;
constexpr int32_t kMaxNavPathFaces = 1024;
// Height of a generated mesh above the ground, in metres.
constexpr float kNavMeshLift = 0.25f;

// One crossing of a path: where it enters the next face, and over which edge
// (the last point of a path is its destination face's centre).
struct NavPathPoint {
    core::Vec3 position;
    NavEdge* edge = nullptr;
};

// The output of AiMesh::find_path, owned by the caller: the faces from the
// source to the destination and one point per face.
struct NavPath {
    std::array<NavFace*, kMaxNavPathFaces> faces{};
    std::array<NavPathPoint, kMaxNavPathFaces> points{};
    int32_t face_count = 0;  // 0 when the destination cannot be reached
    int32_t expanded = 0;    // faces taken from the heap by the search
};

class AiMesh {
public:
    AiMesh();
    ~AiMesh();
    AiMesh(const AiMesh&) = delete;
    AiMesh& operator=(const AiMesh&) = delete;

    // Every vertex, edge and face back to its pool; the lists become empty.
    void clear();

    // Building (the file reader, the generator and tests use these).
    NavVertex& add_vertex(const core::Vec3& position);
    // An edge from a to b with no faces yet.
    NavEdge& add_edge(NavVertex& a, NavVertex& b);
    // A face over corners already in the mesh, counter-clockwise seen from
    // above. Its edges are the mesh's edges between consecutive corners,
    // made when missing, and the face takes a free slot of each. Its centre
    // and normal are computed; neighbours wait for update_face_centres.
    NavFace& add_face(std::initializer_list<NavVertex*> corners);

    // Clears, then reads the binary form (nav_mesh_blob.h). A block whose
    // counts or indices do not hold together is refused: false, the mesh
    // stays empty and `error` says why and where. An empty block is no mesh.
    [[nodiscard]] bool read(const uint8_t* bytes, size_t size, core::EngineString& error);
    // The binary form of the mesh; a face's tag is written when it is not 0.
    void write(std::vector<uint8_t>& bytes) const;

    // Face centres, neighbours and normals, and edge midpoints, from the corners.
    void update_face_centres();
    // Slope values and the extra path costs of entering each face over each
    // edge, per cost class. Needs update_face_centres first.
    void compute_slope_costs();

    // Replaces the mesh by one built from the height grid: a quad every three
    // cells, quads that do not follow the ground cut into triangles, edges
    // far off the ground split. A grid smaller than 8 cells either way makes
    // no faces. The same grid always gives the same mesh.
    void generate_from_terrain(const TerrainGrid& grid);
    // Splits the one marked edge at its midpoint, fanning its faces into
    // triangles; false and no change unless exactly one edge is marked.
    bool split_marked_edge();
    // Cuts the face whose opposite corners are the two marked vertices in
    // two along them; false and no change unless exactly two vertices are
    // marked and they are opposite corners of one face.
    bool split_face_at_marked_vertices();

    // A* from source to destination (nav_path_search.cpp). cost_class is 0
    // or 1 (1 avoids slopes more); edge_fraction places each crossing point
    // along its edge, from end a (0) to end b (1).
    void find_path(NavFace& source, NavFace& destination, NavPath& path, int32_t cost_class, float edge_fraction);
    // Whether the destination lies within max_depth + 1 steps of the source.
    [[nodiscard]] bool is_reachable(NavFace& source, NavFace& destination, int32_t max_depth);
    // Whether the face belongs to the region around the region's face: it
    // lies within `mode` + 1 steps of it (mode 2 near a target, 7 around a
    // formation's target), as is_reachable counts them.
    [[nodiscard]] bool face_in_region(const NavFace& region, const NavFace& face, int32_t mode);
    // Whether walking straight from point on face to target_point stays on
    // the mesh and ends on target_face (at most 10 faces are crossed).
    [[nodiscard]] bool is_straight_path_clear(const NavFace& face, const core::Vec3& point, const NavFace& target_face,
                                              const core::Vec3& target_point) const;

    // The edit-mode picture "AI_face_mesh" (nav_debug_mesh.cpp): one polygon
    // per face drawn 0.1 inside its outline, coloured by group and shaded by
    // its normal. Owned by the caller.
    [[nodiscard]] std::unique_ptr<resources::Mesh> build_debug_mesh() const;

    [[nodiscard]] int32_t face_count() const { return static_cast<int32_t>(faces.size()); }

    std::vector<NavVertex*> vertices;
    std::vector<NavEdge*> edges;
    std::vector<NavFace*> faces;
    int32_t search_counter = 0;    // stamps of searches (nav_path_search.cpp)
    int32_t spacing = 1;           // cells between generated vertices: 3 after generation
    int32_t debug_color_mode = 0;  // 2: marked faces in their own colours
    core::Vec3 debug_light_direction{0.57735027f, 0.57735027f, 0.57735027f};

private:
    NavFace& new_face();
    // Splits the edge at its midpoint with a new vertex at height z and fans
    // each of its faces into triangles around it.
    void split_edge(NavEdge& edge, float z);
    // Cuts a quad into two triangles along the diagonal from corner `first`
    // (0 or 1) to the corner opposite; returns the diagonal.
    NavEdge& cut_quad(NavFace& face, int32_t first);
    void fan_face_around(NavFace& face, int32_t edge_index, NavVertex& middle, NavEdge& half_a, NavEdge& half_b,
                         NavVertex& end_a);
    // A new search: the stamps N + 1 (reached) and N + 2 (expanded) of it.
    int32_t begin_search();

    core::FreeListPool m_vertex_pool;
    core::FreeListPool m_edge_pool;
    core::FreeListPool m_face_pool;
    NavSearchHeap<float> m_path_heap;
    NavSearchHeap<int32_t> m_reach_heap;
    std::vector<NavFace*> m_trace;  // the came-from walk of a path, 8,192 entries
};

// The edge's slot of a face (0 or 1), or -1 when the face is not on it.
[[nodiscard]] int32_t nav_edge_slot(const NavEdge& edge, const NavFace* face);

}  // namespace zyn::scene
