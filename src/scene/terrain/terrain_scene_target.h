#pragma once
// What the terrain generator hands to, and reads from, the scene it builds
// into: the scene's summed light at a point (for ground and flora lighting)
// the new height grid and the static collision manifold, which the scene
// owns from then on; the scene itself, which takes the terrain's entities
// (render chunks, water, outer terrain) and lights their meshes; and the
// bounds of the sun's shadow casters, which the ground widens.

#include <memory>

namespace zyn::core {
struct Color;
struct Vec3;
}  // namespace zyn::core
namespace zyn::resources {
class Manifold;
class ShadowCasterScene;
}  // namespace zyn::resources

namespace zyn::scene {

class Scene;
class TerrainGrid;

class TerrainSceneTarget {
public:
    virtual ~TerrainSceneTarget() = default;
    // The direction and colour of the scene's summed light at the point.
    virtual void light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color) = 0;
    // Takes the terrain's height grid, replacing and freeing the previous one.
    virtual void replace_height_grid(std::unique_ptr<TerrainGrid> grid) = 0;
    // Takes the terrain's collision manifold as the static collision,
    // replacing and freeing the previous one.
    virtual void replace_static_collision(std::unique_ptr<resources::Manifold> manifold) = 0;
    // The scene that takes the terrain's and the flora's entities and the
    // flora's bodies, bakes its lights into their meshes and the manifold's
    // vertices, and answers ray casts.
    virtual Scene& scene() = 0;

    // The shadow casters' bounds start empty in the sun's light frame; each
    // world point widens them; finish fixes their centre and size. A target
    // without a shadow map does nothing.
    virtual void shadow_bounds_begin() {}
    virtual void widen_shadow_bounds(const core::Vec3& point) {}
    virtual void shadow_bounds_finish() {}
};

// The terrain on its own, without a scene around it (the tools, benchmarks):
// white light from straight above; it keeps the last height grid (in its
// scene) and collision manifold (beside it, so no face bodies are made).
class DetachedTerrainScene final : public TerrainSceneTarget {
public:
    DetachedTerrainScene();
    ~DetachedTerrainScene() override;

    void light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color) override;
    void replace_height_grid(std::unique_ptr<TerrainGrid> grid) override;
    void replace_static_collision(std::unique_ptr<resources::Manifold> manifold) override;
    Scene& scene() override { return *m_scene; }
    [[nodiscard]] const TerrainGrid* height_grid() const;
    [[nodiscard]] const resources::Manifold* static_collision() const { return m_manifold.get(); }

private:
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<resources::Manifold> m_manifold;
};

// A real scene as the generator's target: the scene's lights light the
// ground, the manifold becomes its static collision and the grid its height
// grid, and the shadow bounds go to the scene's shadow caster when it has one.
class SceneTerrainTarget final : public TerrainSceneTarget {
public:
    explicit SceneTerrainTarget(Scene& scene, resources::ShadowCasterScene* shadow_caster = nullptr)
        : m_scene(scene), m_shadow_caster(shadow_caster)
    {
    }

    void light_at(const core::Vec3& point, core::Vec3& direction, core::Color& color) override;
    void replace_height_grid(std::unique_ptr<TerrainGrid> grid) override;
    void replace_static_collision(std::unique_ptr<resources::Manifold> manifold) override;
    Scene& scene() override { return m_scene; }
    void shadow_bounds_begin() override;
    void widen_shadow_bounds(const core::Vec3& point) override;
    void shadow_bounds_finish() override;

private:
    Scene& m_scene;
    resources::ShadowCasterScene* m_shadow_caster;
};

}  // namespace zyn::scene
