#pragma once
// Marks on a mesh: stains (blood) that a blow leaves around a point of
// the world on the meshes of the figure struck. A mesh keeps the newest
// few; a new mark past the bound takes the place of the oldest, so a long
// battle never grows them. A mark keeps the frame the mesh stood in when
// it was made, so that it can be carried into the mesh's own space.

#include <cstdint>

#include "core/math/position.h"
#include "core/math/vec3.h"

namespace zyn::resources {

// The most marks one mesh keeps.
constexpr int32_t kMaxMeshMarks = 8;

struct MeshMark {
    float radius = 0.0f;     // world units, [0, 0.49] for blood
    core::Position frame;    // the mesh's world frame when marked
    core::Vec3 point;        // the centre, world space
    float intensity = 0.0f;  // [0, 1]
    uint32_t color = 0;      // ARGB
};

// The centre of a mark in the space of the mesh it was made on.
[[nodiscard]] core::Vec3 mark_local_point(const MeshMark& mark);

}  // namespace zyn::resources
