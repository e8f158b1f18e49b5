#pragma once
// What the terrain generator hands to, and reads from, the scene it builds
// into: the scene's summed light at a point (for ground and flora lighting)
// the new height grid and the static collision manifold, which the scene
// owns from then on.

#include <memory>

struct Color;
struct Vec3;
class Manifold;
class Scene;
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
    // The scene that takes the flora's entities and bodies and answers its ray casts.
    virtual Scene& scene() = 0;
};

// The terrain on its own, without a scene around it (the tools, benchmarks):
// white light from straight above; it keeps the last height grid (in its
// scene) and collision manifold (beside it, so no face bodies are made).
class DetachedTerrainScene final : public TerrainSceneTarget {
public:
    DetachedTerrainScene();
    ~DetachedTerrainScene() override;

    void light_at(const Vec3& point, Vec3& direction, Color& color) override;
    void replace_height_grid(std::unique_ptr<TerrainGrid> grid) override;
    void replace_static_collision(std::unique_ptr<Manifold> manifold) override;
    Scene& scene() override { return *m_scene; }
    [[nodiscard]] const TerrainGrid* height_grid() const;
    [[nodiscard]] const Manifold* static_collision() const { return m_manifold.get(); }

private:
    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<Manifold> m_manifold;
};
