#pragma once
// Scene: the runtime 3D world that a mission, the campaign map, a preview or
// a tool window queries. This holds its object grid: a flat grid over the
// x/y plane whose cells list the collision bodies, navigation faces and
// entities that touch them, with the queries that go through it (ray casts,
// ground below a point, boxes and segments, navigation faces). The scene
// owns its static bodies, its height grid and its entities.
//
// Cell mapping, per axis with n cells over [min, max]:
//   n >= 3: cells 1 .. n-2 cover [min, max] evenly; cell 0 takes everything
//           at or below min, cell n-1 everything from max on.
//   n = 2:  cell 0 below the midpoint, cell 1 from it on.
//   n = 1:  every point falls into cell 0.
//
// Files: scene_grid.cpp (the grid, entities and bodies in it),
// scene_queries.cpp (segments, boxes, rays, ground), scene_nav_faces.cpp.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/vec2.h"
#include "core/vec3.h"
#include "core/vec4.h"
#include "scene/grid_cell.h"
#include "scene/node_pool.h"

class AiMesh;
class Body;
class Entity;
class FaceBody;
class TerrainGrid;

struct GridCellIndex {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GridCellIndex&) const = default;
};

class Scene {
public:
    // Body flag masks of the queries: bodies with any of these flags are skipped.
    static constexpr uint32_t kRayMask = 0x1200114;
    static constexpr uint32_t kGroundMask = 0x1200302;
    static constexpr int32_t kMaxGridLog2 = 12;

    // An empty scene with a grid of 2^log2_x by 2^log2_y cells over [min, max].
    Scene(const Vec2& min, const Vec2& max, int32_t log2_x, int32_t log2_y, int32_t particle_clock);
    // One cell over (-1000, -1000)..(1000, 1000), particle clock 0.
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Grid maintenance (scene_grid.cpp).
    void init_grid(const Vec2& min, const Vec2& max, int32_t log2_x, int32_t log2_y);
    // Deletes the static bodies and empties every cell; the pools keep their chunks.
    void clear_grid();
    void destroy_grid();
    void link_entity(Entity& entity);
    void unlink_entity(Entity& entity);
    // Composites by their leaves; manifolds are not binned.
    void bin_body(Body& body);
    // The same walk for a body that moved: only the cells it left or entered change.
    void rebin_body(Body& body);
    void register_nav_faces();
    [[nodiscard]] GridCellIndex cell_of_point(const Vec3& point) const;
    [[nodiscard]] GridCell& cell(const GridCellIndex& at) { return m_cells[cell_slot(at)]; }
    [[nodiscard]] const GridCell& cell(const GridCellIndex& at) const { return m_cells[cell_slot(at)]; }

    // Queries (scene_queries.cpp). Masks skip the bodies sharing a flag bit.
    // The cells the x/y segment crosses, in order; at most kMaxQueryResults.
    int32_t cells_along_segment(const Vec3& start, const Vec3& end, GridCellIndex* out) const;
    void collect_objects_in_rect(const Vec4& min, const Vec4& max, uint32_t mask, BodyList& out) const;
    void collect_objects_along_segment(const Vec3& start, const Vec3& end, uint32_t mask, BodyList& out) const;
    // The entities whose grid boxes overlap [min, max], sorted by address.
    void gather_objects_between(const Vec4& min, const Vec4& max, std::vector<Entity*>& out) const;
    // Copies at most kMaxQueryResults entities; returns how many there are.
    int32_t list_entities(Entity** out, int32_t& count) const;
    // True when nothing blocks the segment (clipped to max_length); else
    // false, with the blocking body in `hit` (null when the ground blocked).
    bool cast_ray(const Vec3& start, const Vec3& end, Body*& hit, float max_length) const;
    // The highest ground face below point z + 1 and its height; else the
    // lowest face above that; else height 100000 and no face.
    void find_ground_below(const Vec3& point, float& height, FaceBody*& face) const;
    [[nodiscard]] float ground_height_below(const Vec3& point) const;
    // The first face facing up (normal z at least 0.35), else the most upward one.
    [[nodiscard]] FaceBody* find_upward_face() const;

    // Navigation faces (scene_nav_faces.cpp); null without an AI mesh.
    [[nodiscard]] NavFace* find_nav_face(const Vec3& point) const;
    [[nodiscard]] NavFace* search_nav_faces(const Vec3& point, NavFace* start) const;

    [[nodiscard]] int32_t cells_x() const { return m_cells_x; }
    [[nodiscard]] int32_t cells_y() const { return m_cells_y; }
    [[nodiscard]] bool is_cell(const GridCellIndex& at) const
    {
        return at.x >= 0 && at.x < m_cells_x && at.y >= 0 && at.y < m_cells_y;
    }

    std::vector<std::unique_ptr<Body>> static_bodies;
    std::unique_ptr<TerrainGrid> terrain_grid;
    std::vector<std::unique_ptr<Entity>> entities;
    AiMesh* ai_mesh = nullptr;  // the mission's
    int32_t particle_clock = 0;

private:
    [[nodiscard]] size_t cell_slot(const GridCellIndex& at) const
    {
        return static_cast<size_t>(at.x) * static_cast<size_t>(m_cells_y) + static_cast<size_t>(at.y);
    }
    // Inserts into or removes from every cell of a range.
    void add_to_cells(Body& body, const GridCellIndex& low, const GridCellIndex& high);
    void rebin_leaf(Body& body);
    [[nodiscard]] NavFace* find_nav_face_near_cell(const Vec3& point) const;
    NavFace* search_nav_neighbours(const Vec3& point, const NavFace& from, int32_t depth, float& best) const;

    int32_t m_log2_x = 0;
    int32_t m_log2_y = 0;
    int32_t m_cells_x = 0;
    int32_t m_cells_y = 0;
    Vec2 m_min;
    Vec2 m_max;
    Vec2 m_cell_size;
    std::vector<GridCell> m_cells;  // column x holds cells_y cells
    NodePool<CellLink> m_link_pool;
    NodePool<EntityCellRef> m_ref_pool;
};
