// What scripts change in the running mission's scene: groups of AI-mesh
// faces closed and opened (the AI then finds its ways again), the line of
// sight between two points and the missile meshes stuck in a prop.

#include <algorithm>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/navigation/nav_face.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr float kSightRadius = 0.05f;
// Bodies the line of sight passes: switched off or passed through.
constexpr uint32_t kSeeThroughBodies = 0x8002;

}  // namespace

void Mission::set_face_group_enabled(int32_t group, bool enabled)
{
    for (scene::NavFace* face : ai_mesh.faces) {
        if (face->group == group)
            face->enabled = enabled;
    }
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id)) {
        Agent& agent = agent_pool.get(id);
        if (agent.is_ai()) {
            agent.ai.path_valid = 0;
            agent.ai.repath = 1;
        }
    }
}

bool Mission::is_line_clear(const core::Vec4& start, const core::Vec4& end) const
{
    if (!scene)
        return true;
    resources::CapsuleBody probe;
    probe.set_segment(kSightRadius, start, end);
    scene::BodyList bodies;
    scene->collect_objects_in_rect(probe.min, probe.max, kSeeThroughBodies, bodies);
    return std::none_of(bodies.begin(), bodies.end(), [&probe](const resources::Body* body) {
        return resources::collide_bodies(probe, *body, 0, nullptr, false) > 0;
    });
}

// The lists keep a mesh pointer only to find it again: a mesh of an object
// that is gone is never touched, only dropped from the lists.
void Mission::remove_stuck_meshes(int32_t object)
{
    scene::Entity* entity = get_mission_object(object).entity;
    size_t kept = 0;
    for (size_t i = 0; i < stuck_mesh_objects.size(); ++i) {
        if (stuck_mesh_objects[i] != object) {
            stuck_mesh_objects[kept] = stuck_mesh_objects[i];
            stuck_meshes[kept] = stuck_meshes[i];
            ++kept;
            continue;
        }
        if (entity == nullptr)
            continue;
        const resources::MetaMesh* mesh = stuck_meshes[i];
        std::erase_if(entity->meta_meshes,
                      [mesh](const std::unique_ptr<resources::MetaMesh>& owned) { return owned.get() == mesh; });
    }
    stuck_mesh_objects.resize(kept);
    stuck_meshes.resize(kept);
    if (entity != nullptr)
        entity->update_bounds();
}

}  // namespace zyn::mission
