#pragma once
// What the sound system reads of a collision body to build occlusion
// geometry. The resource layer's bodies implement it; the sound system keys
// its geometry tables by these pointers.

#include <cstdint>

#include "core/math/vec3.h"

namespace zyn::sound {

enum class OcclusionBodyKind : int32_t { sphere = 0, capsule = 1, face = 2, composite = 3, manifold = 4 };

class OcclusionBody {
public:
    virtual ~OcclusionBody() = default;
    [[nodiscard]] virtual OcclusionBodyKind get_body_kind() const = 0;

    // Face bodies: the polygon's points in order, and the value of its physics
    // material, or of the default physics material when it has none.
    [[nodiscard]] virtual int32_t get_point_count() const { return 0; }
    [[nodiscard]] virtual core::Vec3 get_point(int32_t index) const { return core::Vec3(); }
    [[nodiscard]] virtual float get_material_value() const { return 0.5f; }

    // Composite bodies: the sub-bodies.
    [[nodiscard]] virtual int32_t get_child_count() const { return 0; }
    [[nodiscard]] virtual const OcclusionBody* get_child(int32_t index) const { return nullptr; }
};

}  // namespace zyn::sound
