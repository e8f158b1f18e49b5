#pragma once
// ParticleSystem: one running emitter of particles (rain, snow, dust,
// blood, smoke, fire and the module's own effects), made from a
// particle-system kind, placed in a frame within its owner (an entity, a
// scene or a mesh), stepped with gravity, damping, turbulence noise and
// emission, and drawn as one mesh holding a copy of the kind's particle
// mesh per live particle.
//
// Steps are batched: a system moves at most once per
// [ParticleSystems] fParticleSystemUpdateInterval, with the time gathered
// since. Emission draws from the C runtime random sequence (rnd() below:
// crt_rand() % 15817 / 15817) in a fixed order per particle. The files:
// particle_system.cpp (creation, update, emission), particle_mesh.cpp
// (key curves, particle frames, the drawn mesh).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/position.h"
#include "core/math/rotation.h"
#include "core/math/vec3.h"
#include "core/math/vec4.h"
#include "resources/meshes/mesh_particle_system.h"
#include "script/records/particle_system_kind.h"

namespace zyn::resources {
class Mesh;
class RenderView;
}  // namespace zyn::resources

namespace zyn::scene {

struct Particle {
    core::Rotation axes;  // its own orientation (side, forward, up), used without a billboard mode
    core::Vec3 position;  // world
    core::Vec3 velocity;  // metres per second
    float age = 0.0f;     // 0 at birth, 1 at death
    float angle = 0.0f;   // spin angle, radians
    float spin = 0.0f;    // radians per second
    float size = 1.0f;    // size factor
};

// Particles still to emit of a system that emits without end.
constexpr int32_t kEndlessEmission = 1000000000;
// The most live particles one system holds, whatever its kind's emission rate
// and life (module text) add up to: four times the default drawn limit, so no
// kind that draws well is held back, and at most a few megabytes a system.
// A system at the bound emits no more until particles die (warned once per
// kind, naming it).
constexpr size_t kMaxLiveParticles = 20000;

// A mesh that owns a particle system (a torch's fire) moves and draws it
// through MeshParticleSystem.
class ParticleSystem final : public resources::MeshParticleSystem {
public:
    explicit ParticleSystem(int32_t clock);
    ~ParticleSystem() override;
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // Every field back to its default; the particles go and the drawn mesh is deleted.
    void reset();
    // The emission frame within the owner, the half sizes of the emission
    // box, the base velocity and its randomness; a kind that emits without
    // end starts doing so.
    void set_emitter(const core::Position& frame, const core::Vec4& box, const core::Vec4& velocity, float randomness);
    // Emits n more particles from now (tapering as the count runs out).
    void start_emission(int32_t n);
    [[nodiscard]] int32_t kind_id() const override { return kind; }
    // Steps the particles and emits, once enough time has gathered.
    void update(float dt, const core::Position& owner_frame, const core::Vec3& camera_position) override;
    // Builds the mesh of the live particles (see build_render_mesh) and
    // submits it to the view with the identity frame, facing the camera of
    // the last step.
    void render(resources::RenderView& view) override;
    // The mesh of the live particles, rebuilt only after a step moved them,
    // facing `camera_position` (the one the view's scene keeps); null when
    // the system is switched off, the view shows no scene or is not
    // antialiased, or nothing is drawn.
    const resources::Mesh* build_render_mesh(const resources::RenderView& view, const core::Vec3& camera_position);
    // Whether the system runs: particle systems switched on (or forced), or
    // a kind that runs regardless.
    [[nodiscard]] bool is_active() const;

    const resources::Mesh* mesh = nullptr;  // the kind's particle mesh
    std::unique_ptr<resources::Mesh> render_mesh;
    std::vector<Particle> particles;
    float turbulence_size = 1.0f;
    float turbulence_strength = 0.0f;
    float damping = 0.5f;
    script::ParticleKeys alpha_keys{0.0f, 1.0f, 1.0f, 0.0f};
    script::ParticleKeys red_keys{0.0f, 1.0f, 1.0f, 1.0f};
    script::ParticleKeys green_keys{0.0f, 1.0f, 1.0f, 1.0f};
    script::ParticleKeys blue_keys{0.0f, 1.0f, 1.0f, 1.0f};
    script::ParticleKeys scale_keys{0.0f, 1.0f, 1.0f, 1.0f};
    float life = 0.0f;                      // seconds
    core::Vec4 up{0.0f, 0.0f, 1.0f, 0.0f};  // reference up of billboard modes 0x100 and 0x400
    core::Vec4 gravity{0.0f, 0.0f, -9.8f, 0.0f};
    float gravity_strength = 1.0f;
    std::array<float, 4> color{1.0f, 1.0f, 1.0f, 1.0f};  // multiplies the red, green and blue keys
    uint32_t flags = 0;                                  // the kind's
    float base_height = 0.0f;    // height of new particles with kParticleOwnerHeight, set by the owner
    core::Position world_frame;  // owner frame x local frame, refreshed each step
    core::Position local_frame;  // within the owner
    core::Vec4 emit_box;
    core::Vec4 emit_velocity{0.0f, 0.0f, 1.0f, 0.0f};
    float emit_velocity_randomness = 1.0f;
    float emit_rate = 0.0f;  // particles per second
    int32_t emit_remaining = 0;
    int32_t emit_total = 0;  // the count the emission started with
    float emit_accumulator = 0.0f;
    // The share of the accumulator the next particle takes (rnd() + rnd()),
    // drawn once and kept until it is reached; negative: none drawn yet.
    float emit_threshold = -1.0f;
    int32_t kind = -1;
    float radius = 0.0f;          // largest particle distance from the world origin at the last step
    float rotation_speed = 0.0f;  // radians per second
    float rotation_damping = 0.0f;
    int32_t clock = 0;  // drives the turbulence
    core::Vec3 camera_position;
    float time_accumulator = 0.0f;  // seconds since the last step
    bool mesh_dirty = false;

private:
    void emit_particle(Particle& particle);
    void warn_particle_bound() const;
    void fill_render_mesh(int32_t count);

    core::Vec3 m_step_camera;  // the camera position given to the last step
};

// A new system of that kind at `origin` (null for an index outside the
// kind table), set up by init_particle_system.
[[nodiscard]] std::unique_ptr<ParticleSystem> create_particle_system(int32_t kind, const core::Vec3& origin,
                                                                     int32_t clock);
// Resets the system and copies the kind into it, with its frame the
// identity at `origin`. A kind without a mesh is logged once ("Particle
// system %s has no mesh") and leaves the system reset but unset.
void init_particle_system(ParticleSystem& system, int32_t kind, const core::Vec3& origin);

}  // namespace zyn::scene
