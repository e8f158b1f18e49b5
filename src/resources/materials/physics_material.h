#pragma once
// PhysicsMaterial: the occlusion factor that collision faces give the sound
// occlusion geometry.
//
// The "physics_material" record: name (string), flags (uint32), occlusion (float32).

#include "resources/resource.h"

namespace zyn::resources {

class PhysicsMaterial final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::physics_material; }

    template <class Io>
    void transfer(Io& io)
    {
        io.string(name);
        io.u32(flags);
        io.f32(occlusion);
    }

    float occlusion = 0.5f;  // [0, 1]
};

}  // namespace zyn::resources
