#pragma once
// A particle system for tests of who steps mesh particle systems: it counts
// its steps and keeps the frame of the last.

#include <cstdint>

#include "core/math/position.h"
#include "resources/meshes/mesh_particle_system.h"

namespace zyn::resources {

class CountingParticleSystem final : public MeshParticleSystem {
public:
    [[nodiscard]] int32_t kind_id() const override { return 1; }
    void update(float, const core::Position& frame, const core::Vec3&) override
    {
        ++steps;
        last_frame = frame;
    }
    void render(RenderView&) override {}

    int32_t steps = 0;
    core::Position last_frame;
};

}  // namespace zyn::resources
