#pragma once
// What a character proxy keeps for each triangle mesh it meets (the mesh's
// triangles near it, for its tests and its sweeps), for a few meshes at
// once: a proxy meets the ground and now and then a mesh standing on it,
// each kept by itself, the oldest made anew for another. `Kept` names the
// mesh it is for in `mesh` (the object) and `mesh_id` (its broadphase
// entry), so that an object freed and another made at its address is not
// taken for it. Only the Bullet backend's files include this.

#include <array>
#include <cstddef>
#include <memory>

#include <btBulletCollisionCommon.h>

namespace zyn::platform {

// How much wider than the box asked about the kept triangles are looked
// for, in the mesh's frame (metres). A walker crosses it in a few dozen
// steps.
constexpr btScalar kNearTrianglesMargin = btScalar(0.3);

// Whether the box outer_low..outer_high holds low..high.
inline bool near_box_holds(const btVector3& low, const btVector3& high, const btVector3& outer_low,
                           const btVector3& outer_high)
{
    return low.x() >= outer_low.x() && low.y() >= outer_low.y() && low.z() >= outer_low.z() &&
           high.x() <= outer_high.x() && high.y() <= outer_high.y() && high.z() <= outer_high.z();
}

template <typename Kept>
class KeptPerMesh {
public:
    // The entry kept for `mesh` as broadphase entry `mesh_id`, else the
    // oldest one (empty or for another mesh), for the caller to make anew.
    std::unique_ptr<Kept>& entry_for(const btCollisionObject& mesh, int mesh_id)
    {
        for (std::unique_ptr<Kept>& entry : m_kept) {
            if (entry && entry->mesh == &mesh && entry->mesh_id == mesh_id)
                return entry;
        }
        std::unique_ptr<Kept>& oldest = m_kept[m_next];
        m_next = (m_next + 1) % kKeptMeshes;
        return oldest;
    }

private:
    static constexpr size_t kKeptMeshes = 4;
    std::array<std::unique_ptr<Kept>, kKeptMeshes> m_kept;
    size_t m_next = 0;
};

}  // namespace zyn::platform
