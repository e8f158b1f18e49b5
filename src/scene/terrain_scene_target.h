#pragma once
// What the terrain generator hands to, and reads from, the scene it builds
// into: the scene's summed light at a point (for ground and flora lighting),
// the new height grid and the static collision manifold, which the scene
// owns from then on, the entities that carry the terrain's meshes (render
// chunks, water, outer terrain), the baking of the scene's lights into those
// meshes and into the manifold's vertices, and the bounds of the sun's
// shadow casters, which the ground widens.

#include <memory>
#include <vector>

struct Color;
struct Position;
struct Vec3;
class Entity;
class Manifold;
class Mesh;
class Scene;
class ShadowCasterScene;
class TerrainGrid;

class TerrainSceneTarget {
public:
    virtual ~TerrainSceneTarget() = default;
    // The direction and colour of the scene's summed light at the point.
    virtual void light_at(const Vec3& point, Vec3& direction, Color& color) = 0;
    // Takes the terrain's height grid, replacing and freeing the previous one.
    virtual void replace_height_grid(std::unique_ptr<TerrainGrid> grid) = 0;
    // Takes the terrain's collision manifold as the static collision,
    // replacing and freeing the previous one.
    virtual void replace_static_collision(std::unique_ptr<Manifold> manifold) = 0;
    // A new entity that the scene owns, at the identity frame with empty bounds.
    virtual Entity* add_entity() = 0;

    // Lighting and shadows; a target without lights or a shadow map does nothing.
    // Bakes the point lights into the mesh's second vertex colours, placed by the frame.
    virtual void prelight_mesh(Mesh& mesh, const Position& frame) {}
    // Lights the manifold's vertices that are not lit yet.
    virtual void prelight_collision_vertices() {}
    // The shadow casters' bounds start empty in the sun's light frame; each
    // world point widens them; finish fixes their centre and size.
    virtual void shadow_bounds_begin() {}
    virtual void widen_shadow_bounds(const Vec3& point) {}
    virtual void shadow_bounds_finish() {}
};

// The terrain on its own, without a scene around it (the tools, benchmarks):
// white light from straight above; it keeps the last height grid, the
// manifold and the entities.
class DetachedTerrainScene final : public TerrainSceneTarget {
public:
    DetachedTerrainScene();
    ~DetachedTerrainScene() override;

    void light_at(const Vec3& point, Vec3& direction, Color& color) override;
    void replace_height_grid(std::unique_ptr<TerrainGrid> grid) override;
    void replace_static_collision(std::unique_ptr<Manifold> manifold) override;
    Entity* add_entity() override;
    [[nodiscard]] const TerrainGrid* height_grid() const { return m_grid.get(); }
    [[nodiscard]] const Manifold* static_collision() const { return m_manifold.get(); }
    [[nodiscard]] const std::vector<std::unique_ptr<Entity>>& entities() const { return m_entities; }

private:
    std::unique_ptr<TerrainGrid> m_grid;
    std::unique_ptr<Manifold> m_manifold;
    std::vector<std::unique_ptr<Entity>> m_entities;
};

// A real scene as the generator's target: the entities join the scene, the
// scene's lights light the ground, the manifold becomes its static
// collision, and the shadow bounds go to the scene's shadow caster when it
// has one.
class SceneTerrainTarget final : public TerrainSceneTarget {
public:
    explicit SceneTerrainTarget(Scene& scene, ShadowCasterScene* shadow_caster = nullptr)
        : m_scene(scene), m_shadow_caster(shadow_caster)
    {
    }

    void light_at(const Vec3& point, Vec3& direction, Color& color) override;
    void replace_height_grid(std::unique_ptr<TerrainGrid> grid) override;
    void replace_static_collision(std::unique_ptr<Manifold> manifold) override;
    Entity* add_entity() override;
    void prelight_mesh(Mesh& mesh, const Position& frame) override;
    void prelight_collision_vertices() override;
    void shadow_bounds_begin() override;
    void widen_shadow_bounds(const Vec3& point) override;
    void shadow_bounds_finish() override;

    [[nodiscard]] Scene& scene() const { return m_scene; }

private:
    Scene& m_scene;
    ShadowCasterScene* m_shadow_caster;
};
