#pragma once
// What a mesh asks of a particle system attached to it (a torch's smoke, a
// fire's sparks). Particle systems belong to the scene, above this library:
// the scene's particle system implements this, and the mesh that owns it
// moves it with its own frame and draws it with itself.

#include <cstdint>

namespace zyn::core {
struct Position;
struct Vec3;
}  // namespace zyn::core

namespace zyn::resources {

class RenderView;

class MeshParticleSystem {
public:
    virtual ~MeshParticleSystem() = default;

    // The particle-system kind (its id in particle_systems.txt).
    [[nodiscard]] virtual int32_t kind_id() const = 0;
    // One frame: `frame` is the mesh's world frame (the owner's frame
    // composed with the mesh's local frame); the camera position orders and
    // culls particles.
    virtual void update(float dt, const core::Position& frame, const core::Vec3& camera) = 0;
    // Its particles into a view of a whole scene.
    virtual void render(RenderView& view) = 0;
};

}  // namespace zyn::resources
