#pragma once
// A Manifold is a polygon graph over shared vertices: faces of three or four
// vertices, edges shared by at most two faces, and for every face side the
// face across it and the price of crossing. The world map's manifold is read
// from the module's "map.txt": a terrain kind per face, side costs that keep
// water and land apart, connected regions, a straight-line walk that tells
// whether a party can move directly between two points, and an A* search
// over faces that gives a route of edge midpoints. A mission scene's static
// collision is a manifold too, gathered from the face bodies of the scene's
// static bodies (add_body) and built when the mission starts.
//
// "map.txt", decimal text read as blank-separated tokens:
//   V                          vertex count
//   V × { x y z }              floats
//   F                          face count
//   F × { kind flags count  count × vertex index }
// A face has three or four vertices, each an index below V.
//
// Terrain kinds (kind & 7): 0 water, 1 impassable, 7 the link kind that
// joins water and land when ship paths are strict; the rest are land.
//
// Files: manifold.cpp (reading, adding faces, adjacency, bounds),
// manifold_regions.cpp (side costs, regions), manifold_paths.cpp (the
// straight walk, A*, vertex neighbours).

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::resources {

class Body;
class FaceBody;

struct ManifoldVertex {
    core::Vec3 position;
    core::Vec3 normal;    // zero for vertices read from a file; the polygon's normal for added ones
    float light = -1.0f;  // -1 for vertices read from a file (not yet lit), 0 for added ones
};

struct ManifoldFace {
    static constexpr int32_t kMaxVertices = 4;

    int32_t count = 0;  // 3 or 4
    std::array<int32_t, kMaxVertices> vertex{};
    // Side i runs from vertex i to vertex (i + 1) mod count.
    std::array<int32_t, kMaxVertices> edge{-1, -1, -1, -1};
    std::array<int32_t, kMaxVertices> neighbour{-1, -1, -1, -1};
    std::array<float, kMaxVertices> cost{};
    int16_t kind = 0;
    int16_t region = -1;  // kLinkRegion for link faces
    int16_t link_region_a = -1;
    int16_t link_region_b = -1;
    core::Vec3 normal;
    float area = 0.0f;
    int32_t user_value = 0;  // handed to the face's body as its user value
    uint32_t flags = 0;
    int32_t visit_stamp = 0;  // the search generation that last reached the face
    int32_t parent = -1;      // the face the search reached it from
    core::Vec3 centre;
    FaceBody* body = nullptr;  // the body an added face came from
};

struct ManifoldEdge {
    int32_t face_count = 1;  // 1 or 2
    int32_t face_a = -1;
    int32_t face_b = -1;
    int32_t from = -1;  // vertex indices, in the direction of face_a's side
    int32_t to = -1;
    core::Vec3 midpoint;
};

struct ManifoldSearchEntry {
    int32_t face = -1;
    float g = 0.0f;  // cost so far
    float f = 0.0f;  // g plus the estimate
};

// Terrain kinds a route may enter: any of `allowed` (each when >= 0; none
// given allows every kind) and none of `forbidden` (each when >= 0).
struct ManifoldKindFilter {
    std::array<int32_t, 3> allowed{-1, -1, -1};
    std::array<int32_t, 2> forbidden{-1, -1};

    [[nodiscard]] bool has_allowed() const { return allowed[0] >= 0 || allowed[1] >= 0 || allowed[2] >= 0; }
    [[nodiscard]] bool has_any() const { return has_allowed() || forbidden[0] >= 0 || forbidden[1] >= 0; }
    [[nodiscard]] bool admits(int32_t kind) const;
};

// A route of find_path: the faces from the start to the target, and per
// face the point where it is left (the midpoint of the edge to the next
// face; the target's centre for the last).
struct ManifoldRoute {
    static constexpr int32_t kMaxFaces = 1024;
    std::array<int32_t, kMaxFaces> faces{};
    std::array<core::Vec3, kMaxFaces> points{};
    int32_t length = 0;
    int32_t iterations = 0;  // faces taken from the open list
};

class Manifold {
public:
    static constexpr int16_t kLinkRegion = 0x7FFF;
    static constexpr int32_t kLinkKind = 7;
    static constexpr int32_t kMaxEdgesAtVertex = 32;
    static constexpr float kBlockedCost = 1e9f;
    // The side-cost kinds the world map passes (strict ship paths, or none).
    static constexpr int32_t kStrictLinkKind = 7;
    static constexpr int32_t kStrictShipKind = 8;
    static constexpr int32_t kNoLinkKind = -10000;
    static constexpr int32_t kNoShipKind = -10001;

    Manifold() = default;

    // Reads "map.txt" (vertex lights -1), then build_adjacency. False, with
    // the reason in `error`, for a face that breaks the format; the reader's
    // own end-of-file stop applies to a short file.
    [[nodiscard]] bool read(core::TextFileReader& reader, core::EngineString& error);

    // For a face body: add_polygon of its world points; the body's index
    // becomes the face number and the face points back to it. For a
    // composite: every part. Other kinds are ignored.
    void add_body(Body& body);
    // Appends n (3 or 4) vertices and one face of kind 0; returns its index.
    int32_t add_polygon(int32_t n, const core::Vec3* points);

    void build_adjacency();
    void compute_bounds();
    // Side costs by terrain kind (link kind L, ship kind S); blocked sides cost kBlockedCost.
    void compute_side_costs(int32_t link_kind, int32_t ship_kind);
    // Connected regions over passable sides (link faces belong to none).
    void label_regions();

    // Whether a party can walk the straight line from point p on face s to
    // point q on face t, within `max_steps` faces.
    [[nodiscard]] bool is_straight_path_clear(int32_t from_face, const core::Vec3& p, int32_t to_face,
                                              const core::Vec3& q, int32_t max_steps);
    // A* over faces; false when no cheap route exists.
    bool find_path(int32_t start, int32_t target, ManifoldRoute& route, const ManifoldKindFilter& kinds,
                   bool long_search);
    // The vertices joined to `vertex` by edges, walking the faces around it from `start_face`.
    void collect_vertex_neighbours(int32_t vertex, int32_t start_face, std::vector<int32_t>& out);

    [[nodiscard]] int32_t face_count() const { return static_cast<int32_t>(faces.size()); }
    [[nodiscard]] bool is_face(int32_t face) const { return face >= 0 && face < face_count(); }

    std::vector<ManifoldVertex> vertices;
    std::vector<ManifoldFace> faces;
    std::vector<ManifoldEdge> edges;
    std::vector<ManifoldSearchEntry> open_list;  // binary min-heap by f
    core::Vec4 min;
    core::Vec4 max;
    int32_t search_generation = 0;

private:
    struct LinkWalk;  // the walk over chains of link faces (manifold_regions.cpp)

    // Stamps above the generation mark faces reached by the current search.
    void next_search_generation();
    // The first region reached through the chain of link faces behind
    // `link_face` from a face of the same medium (water or land) as `start_face`.
    int16_t find_region_through_links(int32_t link_face, int32_t start_face, LinkWalk& walk) const;
    // The first two different regions the chain of `link_face` reaches.
    void record_link_regions(int32_t link_face, LinkWalk& walk);
    // Labels one face during label_regions (see manifold_regions.cpp).
    void label_face(int32_t face, int16_t& last, std::vector<int32_t>& pending, LinkWalk& walk);
    void merge_regions(int16_t a, int16_t b, int16_t& last);
    [[nodiscard]] bool is_link(int32_t face) const;
};

}  // namespace zyn::resources
