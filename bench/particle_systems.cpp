// A particle system at the 5,000-particle cap: one step (gravity, damping,
// turbulence noise, spin, ageing) and the rebuild of its drawn mesh (a
// four-corner quad per particle, turned to face the camera), as particles
// per second; beside, as an outside anchor, std::memcpy writing the same
// number of mesh bytes, the floor that building the mesh cannot go below.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "scene/entities/particle_system.h"
#include "scene/scene.h"

namespace {

// Times an update and mesh rebuild of a full particle system, and beside it a plain copy of as
// many bytes. FullSystem owns the quad from make_quad along with the system, scene and view, and
// emits its particles in the constructor, outside the timed loop. In the loop each update comes
// before build_render_mesh, so the mesh shows the particles after their step.
constexpr int32_t kParticles = 5000;

std::unique_ptr<zyn::resources::Mesh> make_quad()
{
    auto mesh = std::make_unique<zyn::resources::Mesh>();
    const zyn::core::Vec3 corners[4] = {{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}};
    for (uint16_t i = 0; i < 4; ++i) {
        mesh->positions.push_back({corners[i], corners[i]});
        zyn::resources::MeshVertex vertex;
        vertex.position_index = i;
        vertex.normal = {0.0f, -1.0f, 0.0f};
        mesh->vertices.push_back(vertex);
    }
    // Both triangles share the diagonal from corner 0 to corner 3 and wind so that their
    // right-hand normal matches the vertex normal. For the first, edges (1, 0, 0) and (1, 0, 1)
    // cross to (0, -1, 0).
    mesh->faces.push_back({{0, 1, 3}});
    mesh->faces.push_back({{0, 3, 2}});
    return mesh;
}

// A smoke-like system full to the cap: long-lived particles spread over a box.
struct FullSystem {
    FullSystem() : system(2)
    {
        zyn::core::crt_srand(5);
        system.mesh = quad.get();
        system.flags = zyn::script::kParticleBillboardFaceCamera | zyn::script::kParticleRandomOrientation |
                       zyn::script::kParticleRandomSize;
        system.life = 1.0e6f;
        system.turbulence_size = 3.0f;
        system.turbulence_strength = 2.0f;
        system.gravity_strength = -0.05f;
        system.rotation_speed = 0.5f;
        system.emit_rate = 1.0e6f;
        system.emit_box = {20.0f, 20.0f, 5.0f, 0.0f};
        // Emission has to start before the update below. A rate of 1.0e6 over its 0.05 step comes
        // to 50,000, ten times kParticles, so one update is enough to fill the system.
        system.start_emission(kParticles);
        zyn::core::Position frame;
        frame.set_identity();
        system.update(0.05f, frame, {0.0f, -30.0f, 5.0f});
        view.scene = &scene;
        view.antialias = 1;
    }

    // Declared before system, which is given a raw pointer to it: members are destroyed in reverse
    // order, so the quad outlives the system.
    std::unique_ptr<zyn::resources::Mesh> quad = make_quad();
    zyn::scene::ParticleSystem system;
    zyn::scene::Scene scene;
    zyn::resources::RenderView view;
};

void BM_ParticleStepAndMesh(benchmark::State& state)
{
    FullSystem full;
    zyn::core::Position frame;
    frame.set_identity();
    const zyn::core::Vec3 camera{0.0f, -30.0f, 5.0f};
    size_t mesh_bytes = 0;
    for (auto _ : state) {
        full.system.update(zyn::config::settings::particle_systems.fParticleSystemUpdateInterval, frame, camera);
        const zyn::resources::Mesh* mesh = full.system.build_render_mesh(full.view, camera);
        benchmark::DoNotOptimize(mesh);
        mesh_bytes = mesh->positions.size() * sizeof(zyn::resources::MeshPosition) +
                     mesh->vertices.size() * sizeof(zyn::resources::MeshVertex) +
                     mesh->faces.size() * sizeof(zyn::resources::MeshFace);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(full.system.particles.size()));
    state.counters["particles"] = static_cast<double>(full.system.particles.size());
    state.counters["mesh_kib"] = static_cast<double>(mesh_bytes) / 1024.0;
}
BENCHMARK(BM_ParticleStepAndMesh)->Unit(benchmark::kMicrosecond);

void BM_MemcpyOfTheMeshBytes(benchmark::State& state)
{
    // Four positions, four vertices and two faces per particle, the make_quad layout repeated for
    // each one.
    const size_t bytes = static_cast<size_t>(kParticles) *
                         (4 * sizeof(zyn::resources::MeshPosition) + 4 * sizeof(zyn::resources::MeshVertex) +
                          2 * sizeof(zyn::resources::MeshFace));
    std::vector<char> from(bytes, 1);
    std::vector<char> to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler assume the copied bytes are read, so it cannot drop the repeated
        // copies.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_MemcpyOfTheMeshBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
