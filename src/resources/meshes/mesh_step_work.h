#pragma once
// A count of the times any mesh or meta mesh gained work to do every frame:
// a particle system attached to a mesh, a mesh carrying particle systems
// joining a meta mesh's level, a vertex animation started. Work is lost
// without counting (a system removed, an animation run out), so whoever
// found a set of meshes with nothing to step may skip them for as long as
// the count stands where it was then. A battle's thousands of carried
// weapons and shields have none, and walking them each frame only to find
// that cost a cache miss per meta mesh and per mesh.

#include <cstdint>

namespace zyn::resources {

// Never goes back; any thread may read it.
[[nodiscard]] uint64_t mesh_step_work_added();
void count_mesh_step_work_added();

}  // namespace zyn::resources
