#pragma once
// Scene: the runtime 3D world that a mission, the campaign map, a preview or
// a tool window draws and queries. It owns its entities (entity.h), its
// particle systems, its lights, its static collision (a manifold turned
// into face bodies), an optional height grid and a flat object grid over
// the x/y plane whose cells list the collision bodies, navigation faces and
// entities that touch them, with the queries that go through it (ray casts,
// ground below a point, boxes and segments, navigation faces). Its owner
// advances it once a frame (update) and draws it by filling render views
// (render_to_view). Several scenes may live at once; each stands alone.
//
// Entities made during an update wait in the pending list: they are drawn
// from there at once but updated only from the next update on, so the
// update's walk over the entities is never disturbed.
//
// Cell mapping, per axis with n cells over [min, max]:
//   n >= 3: cells 1 .. n-2 cover [min, max] evenly; cell 0 takes everything
//           at or below min, cell n-1 everything from max on.
//   n = 2:  cell 0 below the midpoint, cell 1 from it on.
//   n = 1:  every point falls into cell 0.
//
// Files: scene_grid.cpp (the grid, entities and bodies in it),
// scene_queries.cpp (segments, boxes, rays, ground), scene_nav_faces.cpp,
// scene_entities.cpp (entities, particle systems, lights, fog),
// scene_update.cpp (the frame's update), scene_render.cpp (views),
// scene_shadow_maps.cpp (the sun's shadow map).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/math/color.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "resources/renderer/scene_environment.h"
#include "scene/grid_cell.h"
#include "scene/node_pool.h"

namespace zyn::platform {
class PhysicsBody;
}
namespace zyn::core {
struct Light;
struct Position;
}  // namespace zyn::core
namespace zyn::resources {
class Body;
class FaceBody;
class Manifold;
class Mesh;
class RenderView;
class Texture;
}  // namespace zyn::resources

namespace zyn::scene {

class AiMesh;
class Entity;
class ParticleSystem;
class SceneShadowCaster;
class TerrainGrid;

// The numerator of the entities' projected-size estimate until the owner sets its own.
inline constexpr float kDefaultLodFactor = 100000.0f;

struct GridCellIndex {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GridCellIndex&) const = default;
};

// The cell of a coordinate on one axis of the grid (the cell mapping
// above, given the corner and cell size the grid keeps for the axis); at
// or below the first boundary, or no number, is cell 0. Inline: the grid's
// walks and queries ask for millions a frame.
inline int32_t grid_cell_on_axis(float p, float min, float size, int32_t cells)
{
    const float t = (p - min) / size;
    if (!(t > 0.0f))  // at or below min, or not a number
        return 0;
    if (t >= static_cast<float>(cells - 1))
        return cells - 1;
    return std::min(static_cast<int32_t>(t) + 1, cells - 1);
}

class Scene {
public:
    // Body flag masks of the queries: bodies with any of these flags are skipped.
    static constexpr uint32_t kRayMask = 0x1200114;
    static constexpr uint32_t kGroundMask = 0x1200302;
    static constexpr int32_t kMaxGridLog2 = 12;

    // An empty scene with a grid of 2^log2_x by 2^log2_y cells over [min, max].
    Scene(const core::Vec2& min, const core::Vec2& max, int32_t log2_x, int32_t log2_y, int32_t particle_clock);
    // One cell over (-1000, -1000)..(1000, 1000), particle clock 0.
    Scene();
    ~Scene();  // clear, then the grid
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Empties the scene: entities, static bodies and grid cells, the
    // collision manifold, the AI mesh link and the height grid.
    void clear();
    // Deletes every entity, light and particle system; ids start at 1 again.
    void clear_entities();
    void clear_particle_systems();

    // Entities (scene_entities.cpp).
    // A new entity with the next id, in the pending list until the next update. Never fails.
    Entity* add_entity();
    // The same, faded with distance and shown at the configured flora level.
    Entity* add_flora_entity();
    void refresh_flora_lod();
    [[nodiscard]] Entity* find_entity(int32_t id) const;
    // Removes and deletes the entity; an id no entity has is a fatal error.
    void remove_entity(int32_t id);
    void forget_parent_links(const Entity& entity);
    [[nodiscard]] int32_t next_id() const { return next_entity_id; }
    // Takes the entity out of every list and link of the scene and hands it
    // over whole (meshes, body), to be put back later by adopt_entity.
    [[nodiscard]] std::unique_ptr<Entity> release_entity(Entity& entity);
    // An entity made elsewhere (or released earlier) joins the scene with
    // the next id, in the pending list until the next update.
    Entity* adopt_entity(std::unique_ptr<Entity> entity);

    // Particle systems: a kept finished instance is reused before a new one is made.
    ParticleSystem* create_particle_system();
    void add_particle_system(std::unique_ptr<ParticleSystem> system);
    // Finished systems (nothing left to emit, no particles) move behind the live ones; the live count.
    int32_t compact_particle_systems();
    [[nodiscard]] int32_t live_particle_system_count() const { return live_particle_systems; }

    // Lights: the scene's list owns them.
    core::Light* add_light(std::unique_ptr<core::Light> light);
    void remove_light(const core::Light* light);

    // The first directional light without the fill bit, and the first with it; null when none.
    [[nodiscard]] const core::Light* find_sun_light() const;
    [[nodiscard]] const core::Light* find_fill_light() const;

    // Static collision (scene_static_collision.cpp).
    // Takes the manifold: every face becomes a face body in the static
    // bodies and the grid, and the vertex normals are smoothed over the faces.
    void set_static_collision(std::unique_ptr<resources::Manifold> manifold);
    // Takes the body: its faces join the collision manifold, it joins the
    // static bodies and the grid, and it gets a rigid body placed by the
    // (unscaled) frame: dynamic with body flag 0x20000, else keyframed or
    // fixed. Null, with a warning, when there is no physics world or the kit
    // refuses; the body stays in the scene either way.
    platform::PhysicsBody* add_physics_body(std::unique_ptr<resources::Body> body, const core::Position& frame,
                                            bool keyframed);

    // Lights on the CPU (scene_lights.cpp).
    // The summed light at the point: its direction (unit) and colour (each channel at most 0.95).
    void light_direction_at(const core::Vec3& point, core::Vec3& direction, core::Color& colour) const;
    // The light falling on a surface at the point with that normal: the
    // direction (unit) and colour it receives, from point lights only when
    // asked, and with occluded lights left out unless occlusion is off.
    void light_at(const core::Vec3& point, const core::Vec3& normal, core::Vec3& direction, core::Color& colour,
                  bool point_lights_only, bool without_occlusion) const;
    // The frame whose up axis points against the summed light at the origin; its colour.
    core::Color compute_light_frame(core::Position& frame) const;
    // Bakes the point lights into the second vertex colours of the mesh placed by the frame.
    void prelight_mesh(resources::Mesh& mesh, const core::Position& frame) const;
    // The same for every mesh of the list that takes baked light, each at its own frame.
    void prelight_meshes(const std::vector<resources::Mesh*>& meshes) const;
    // Lights every manifold vertex not lit yet (light value below -0.1), with occlusion.
    void prelight_collision_vertices();

    // Fog from start to end (world units) in the colour (ARGB); switches fog on.
    void set_fog(float start, float end, uint32_t color);

    // Per frame (scene_update.cpp, scene_render.cpp).
    void update(float dt);
    // A main view that shows water takes a mirror view and its two targets
    // as its linked view and reflection textures; it gives them back with
    // itself (RenderView::release_resources, run when the pool takes it back).
    void render_to_view(resources::RenderView& view, bool is_main_view);
    void render_to_shadow_view(resources::RenderView& view, int32_t pass);
    // Asks for the full on-demand textures the entities' meshes miss; the number of requests.
    int32_t request_textures();
    // Draws the sun's shadow map over the static collision's box
    // (scene_shadow_maps.cpp): at mission start and when graphics options
    // change. Views of the scene sample it once environment.shadow_ready is
    // set; without static collision, or when the device refuses the map,
    // they draw without it.
    void prepare_shadow_maps();
    // Whether the sun's shadow map is this scene's (its last preparation made it so).
    [[nodiscard]] bool casts_current_shadows() const;

    // Grid maintenance (scene_grid.cpp).
    // A count outside 2^0..2^kMaxGridLog2 is clamped, and an axis whose
    // corners are not numbers gets one cell, each with a warning.
    void init_grid(const core::Vec2& min, const core::Vec2& max, int32_t log2_x, int32_t log2_y);
    // Deletes the static bodies and empties every cell; the pools keep their chunks.
    void clear_grid();
    void destroy_grid();
    void link_entity(Entity& entity);
    void unlink_entity(Entity& entity);
    // Composites by their leaves; manifolds are not binned.
    void bin_body(resources::Body& body);
    // The same walk for a body that moved: only the cells it left or entered change.
    void rebin_body(resources::Body& body);
    void register_nav_faces();
    [[nodiscard]] GridCellIndex cell_of_point(const core::Vec3& point) const
    {
        return {grid_cell_on_axis(point.x, m_min.x, m_cell_size.x, m_cells_x),
                grid_cell_on_axis(point.y, m_min.y, m_cell_size.y, m_cells_y)};
    }
    [[nodiscard]] GridCell& cell(const GridCellIndex& at) { return m_cells[cell_slot(at)]; }
    [[nodiscard]] const GridCell& cell(const GridCellIndex& at) const { return m_cells[cell_slot(at)]; }
    // The links of the entities whose grid boxes touch the cell, in no
    // order (the queries order what they find by entity id).
    [[nodiscard]] const std::vector<CellLink>& entity_links(const GridCellIndex& at) const
    {
        return m_cell_links[cell_slot(at)];
    }

    // Queries (scene_queries.cpp). Masks skip the bodies sharing a flag bit.
    // The cells the x/y segment crosses, in order; at most kMaxQueryResults.
    int32_t cells_along_segment(const core::Vec3& start, const core::Vec3& end, GridCellIndex* out) const;
    void collect_objects_in_rect(const core::Vec4& min, const core::Vec4& max, uint32_t mask, BodyList& out) const;
    void collect_objects_along_segment(const core::Vec3& start, const core::Vec3& end, uint32_t mask,
                                       BodyList& out) const;
    // The entities whose grid boxes overlap [min, max], by id (the order they were added).
    void gather_objects_between(const core::Vec4& min, const core::Vec4& max, std::vector<Entity*>& out) const;
    // Asks for the entity links of the cells under the box, ahead of a
    // gather_objects_between there; changes nothing.
    void ask_for_entity_links(const core::Vec4& min, const core::Vec4& max) const;
    // Copies at most kMaxQueryResults entities; returns how many there are.
    int32_t list_entities(Entity** out, int32_t& count) const;
    // True when nothing blocks the segment (clipped to max_length); else
    // false, with the blocking body in `hit` (null when the ground blocked).
    bool cast_ray(const core::Vec3& start, const core::Vec3& end, resources::Body*& hit, float max_length) const;
    // The highest ground face below point z + 1 and its height; else the
    // lowest face above that; else height 100000 and no face.
    void find_ground_below(const core::Vec3& point, float& height, resources::FaceBody*& face) const;
    [[nodiscard]] float ground_height_below(const core::Vec3& point) const;
    // The first face facing up (normal z at least 0.35), else the most upward one.
    [[nodiscard]] resources::FaceBody* find_upward_face() const;

    // Navigation faces (scene_nav_faces.cpp); null without an AI mesh.
    [[nodiscard]] NavFace* find_nav_face(const core::Vec3& point) const;
    [[nodiscard]] NavFace* search_nav_faces(const core::Vec3& point, NavFace* start) const;

    [[nodiscard]] int32_t cells_x() const { return m_cells_x; }
    [[nodiscard]] int32_t cells_y() const { return m_cells_y; }
    [[nodiscard]] bool is_cell(const GridCellIndex& at) const
    {
        return at.x >= 0 && at.x < m_cells_x && at.y >= 0 && at.y < m_cells_y;
    }

    std::vector<std::unique_ptr<resources::Body>> static_bodies;
    std::unique_ptr<TerrainGrid> terrain_grid;
    std::unordered_map<int32_t, Entity*> entity_map;
    std::vector<std::unique_ptr<Entity>> entities;          // took part in at least one update
    std::vector<std::unique_ptr<Entity>> pending_entities;  // added since the last update
    int32_t next_entity_id = 1;                             // never reused within the scene's life
    std::unique_ptr<resources::Manifold> collision_manifold;
    AiMesh* ai_mesh = nullptr;            // the mission's
    int32_t particle_clock = 0;           // the clock of the particles' turbulence
    std::vector<Entity*> flora_entities;  // also in entities
    core::Color ambient_color;
    core::Color secondary_color;
    // The light the open sky adds everywhere: the ambient colour and a third
    // of the sun's, set by a mission on open sites (zero elsewhere).
    core::Color sky_ambient_color{0.0f, 0.0f, 0.0f, 0.0f};
    Entity* sky_entity = nullptr;        // the only entity reflections of mode 1 show
    Entity* flora_substitute = nullptr;  // stands in for the flora in views that do not fade it
    int32_t fake_shadows_last_frame = 0;
    float fake_shadow_distance_sq = 1000.0f;  // [64, 40000]
    std::vector<std::unique_ptr<core::Light>> lights;
    std::vector<std::unique_ptr<ParticleSystem>> particle_systems;
    int32_t live_particle_systems = 0;        // the first ones run; the rest are kept for reuse
    resources::SceneEnvironment environment;  // fog, water, the sun's shadow map; the scene's views point at it
    float lod_factor = kDefaultLodFactor;
    float character_detail = 1.0f;  // the agents' detail factor, set from the mission's camera
    core::Vec4 camera_view_dir;     // the mission camera's negated up axis
    core::Vec4 camera_position;     // the origin of the camera that shows the scene (the mission's, the map's)
    // The orientation value the map camera leaves for what the map draws:
    // below -0.8 the settlements' labels rise above their icons. 0 elsewhere.
    float camera_orientation = 0.0f;

private:
    // The fake-shadow distance follows how many shadows the last main view drew.
    void adapt_fake_shadow_distance();
    void fade_flora(const resources::RenderView& view);
    void render_particle_systems(resources::RenderView& view);
    void render_reflection(resources::RenderView& view, float water_height);
    // Pulls the entity out of every list and link; the caller deletes it.
    std::unique_ptr<Entity> detach_entity(Entity& entity);

    [[nodiscard]] size_t cell_slot(const GridCellIndex& at) const
    {
        return static_cast<size_t>(at.x) * static_cast<size_t>(m_cells_y) + static_cast<size_t>(at.y);
    }
    // Inserts into or removes from every cell of a range.
    void add_to_cells(resources::Body& body, const GridCellIndex& low, const GridCellIndex& high);
    // One cell's list changes only through these, which keep m_cell_bodies true.
    void insert_into_cell(const GridCellIndex& at, resources::Body& body);
    void remove_from_cell(const GridCellIndex& at, resources::Body& body);
    void note_cell_bodies(size_t slot);
    void rebin_leaf(resources::Body& body);
    [[nodiscard]] NavFace* find_nav_face_near_cell(const core::Vec3& point) const;
    // Calls visit(GridCellIndex) for each cell the x/y segment crosses, in
    // order, at most kMaxQueryResults; returns how many (scene_queries.cpp).
    template <typename Visit>
    int32_t walk_cells_along_segment(const core::Vec3& start, const core::Vec3& end, Visit&& visit) const;
    NavFace* search_nav_neighbours(const core::Vec3& point, const NavFace& from, int32_t depth, float& best) const;

    int32_t m_log2_x = 0;
    int32_t m_log2_y = 0;
    int32_t m_cells_x = 0;
    int32_t m_cells_y = 0;
    core::Vec2 m_min;
    core::Vec2 m_max;
    core::Vec2 m_cell_size;
    std::vector<GridCell> m_cells;  // column x holds cells_y cells
    // Each cell's body list as a pointer and a count, in the cells' order: a
    // sight line crosses dozens of cells and reads four of these to a cache
    // line instead of one cell record. Rewritten whenever a list changes.
    std::vector<CellBodies> m_cell_bodies;
    // Each cell's entity links, apart from the cell records for the same
    // reason: a box query reads the arrays of neighbouring cells together.
    std::vector<std::vector<CellLink>> m_cell_links;
    // The next body's place in the grid order (Body::grid_order).
    uint32_t m_next_grid_order = 0;
    NodePool<EntityCellRef> m_ref_pool;
    // The scene as the sun's shadow mapper sees it, made by the first preparation.
    std::unique_ptr<SceneShadowCaster> m_shadow_caster;
};

}  // namespace zyn::scene
