#pragma once
// Moving platforms: an agent standing on a prop that physics moves (a ship's
// deck, a siege tower) is carried with it. The carry of a point is where the
// prop's movement since its last update takes the point: expressed in the
// prop's previous frame, re-expressed in its current one.

#include "core/math/vec3.h"

namespace zyn::scene {
class Entity;
}

namespace zyn::mission {

// Where the point, fixed to the entity at its previous frame, is at its
// current frame. A scaled entity's frames are unscaled first, so its scale
// does not carry the point along.
[[nodiscard]] core::Vec3 carry_with_entity(const scene::Entity& entity, const core::Vec3& point);

}  // namespace zyn::mission
