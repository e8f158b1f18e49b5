#pragma once
// Particle-system kinds: the module's particle effects (particle_systems.txt),
// from which every running particle system is made. A kind's id begins
// with psys_; scripts and the engine refer to kinds by index.
//
// particle_systems.txt: a header (two words, the version), then the reader:
// <count>, then per record 38 tokens:
//   <id> <flags> <mesh name> <emit rate> <life> <damping> <gravity strength>
//   <turbulence size> <turbulence strength>
//   <alpha keys x4> <red keys x4> <green keys x4> <blue keys x4> <scale keys x4>
//   <emit box x y z> <emit velocity x y z> <emit velocity randomness>
//   <rotation speed (degrees per second)> <rotation damping>
// Keys are first time, first value, second time, second value; times are
// fractions of a particle's life.

#include <array>
#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}
namespace zyn::resources {
class Mesh;
}

namespace zyn::script {

// Kind flags.
constexpr uint32_t kParticleAlwaysOn = 0x1;         // runs even when particle systems are switched off
constexpr uint32_t kParticleEmitForever = 0x2;      // emission count 1,000,000,000
constexpr uint32_t kParticleWorldVelocity = 0x10;   // emit velocity not turned by the system's frame
constexpr uint32_t kParticleOwnerHeight = 0x20;     // new particles start at the owner's base height
constexpr uint32_t kParticleBillboardMask = 0xF00;  // bits 8-11: the billboard mode
constexpr uint32_t kParticleBillboardFaceCamera = 0x100;
constexpr uint32_t kParticleBillboardFaceCameraWorldUp = 0x200;
constexpr uint32_t kParticleBillboardAlongVelocity = 0x300;
constexpr uint32_t kParticleBillboardVelocityForward = 0x400;
constexpr uint32_t kParticleRandomOrientation = 0x1000;
constexpr uint32_t kParticleRandomSize = 0x2000;
constexpr uint32_t kParticleHorizontalTurbulence = 0x10000;

// Time and value of two keys: (first time, first value, second time, second value).
using ParticleKeys = std::array<float, 4>;

struct ParticleSystemKind {
    core::EngineString id;
    uint32_t flags = 0;
    core::EngineString mesh_name;
    resources::Mesh* mesh = nullptr;   // the resource manager's; looked up by the resources library after loading
    float emit_rate = 0.0f;            // particles per second
    float life = 0.0f;                 // seconds a particle lives
    float damping = 0.0f;              // velocity damping per second
    float gravity_strength = 0.0f;     // multiplies gravity (0, 0, -9.8)
    float turbulence_size = 0.0f;      // scale of the turbulence noise
    float turbulence_strength = 0.0f;  // 0.01 or less: no turbulence
    ParticleKeys alpha_keys{};
    ParticleKeys red_keys{};
    ParticleKeys green_keys{};
    ParticleKeys blue_keys{};
    ParticleKeys scale_keys{};
    std::array<float, 4> emit_box{};       // half sizes along side, forward, up; the fourth is not in the file
    std::array<float, 4> emit_velocity{};  // the fourth is not in the file
    float emit_velocity_randomness = 0.0f;
    float rotation_speed = 0.0f;    // radians per second (degrees in the file)
    float rotation_damping = 0.0f;  // per second

    // One record. Its mesh is looked up by the resources library once the
    // file is read, with the resource manager's fallback (a missing one
    // logged once and replaced by the default mesh).
    void read(core::TextFileReader& reader);
};

// The engine's own effects, looked up by id after the table is read.
enum class EngineParticleSystem : int32_t {
    rain,
    snow,
    blood,
    blood_2,
    hoof_dust,
    hoof_dust_snow,
    hoof_dust_mud,
    water_splash_1,
    water_splash_2,
    water_splash_3,
    count,
};
constexpr int32_t kEngineParticleSystemCount = static_cast<int32_t>(EngineParticleSystem::count);

// The count and the records, replacing the table; then maps the engine's
// ids ("Unable to map particle system %s" and -1 for each one missing).
void load_particle_system_kinds(core::TextFileReader& reader);
// Appends a copy as the new last kind; its index.
int32_t add_particle_system_kind(const ParticleSystemKind& kind);
// Removes kind i (negative i counts from the end, -1 the last); the later
// kinds move down by one. False when i is outside the table.
bool remove_particle_system_kind(int32_t index);

[[nodiscard]] std::vector<ParticleSystemKind>& particle_system_kinds();
[[nodiscard]] int32_t particle_system_kind_count();
// Null outside 0 .. count - 1.
[[nodiscard]] const ParticleSystemKind* find_particle_system_kind(int32_t index);
// The kind index of an engine effect, -1 when the module lacks it.
[[nodiscard]] int32_t engine_particle_system(EngineParticleSystem which);

}  // namespace zyn::script
