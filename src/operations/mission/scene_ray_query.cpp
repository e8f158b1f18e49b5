// A ray against the mission's scene: from a register's origin along its
// forward row, for a length in fixed point (0: 10,000 units), past the
// objects whose flags share a bit with the given ones or with those no ray
// meets. The nearest contact becomes the hit register's origin, its normal
// the register's forward row; the scene prop hit, if any, is stored.

#include <algorithm>

#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"

namespace zyn::operations {

namespace {

// A cast runs in three stages: a box around the segment gathers candidate bodies, a very thin
// capsule is collided with each, and the contact nearest the start wins. The winning body is then
// traced through its entity to a mission object to find the prop to store. Bad registers or a
// missing scene end the call with nothing stored, a miss stores -1 and fails the condition, and a
// hit on something other than a prop stores -1 without failing it.
constexpr float kSceneRayDefaultLength = 10000.0f;
constexpr float kSceneRayRadius = 0.0001f;
constexpr uint32_t kSceneRayAlwaysSkipped = 0x1200100;
constexpr int32_t kSceneRayContactsPerBody = 16;
// Compared with squared distances, so it stands for 100,000 units: a contact that far from the
// start or farther is never taken.
constexpr float kSceneRayNoContact = 10000000000.0f;
constexpr int64_t kSceneRayNoProp = -1;

// The scene prop instance whose entity owns the body; -1 for any other.
int64_t hit_prop(const mission::Mission& m, const resources::Body& body)
{
    // A negative owner means there is no entity to look up.
    if (body.owner < 0 || m.scene == nullptr)
        return kSceneRayNoProp;
    const scene::Entity* entity = m.scene->find_entity(static_cast<int32_t>(body.owner));
    // The kind is tested first because owner_index is used as a mission object index only for this
    // kind of entity; the object must also be live before it is fetched.
    if (entity == nullptr || entity->kind != scene::kMissionObjectEntityKind ||
        !m.is_live_mission_object(entity->owner_index))
        return kSceneRayNoProp;
    const int32_t type = m.get_mission_object(entity->owner_index).type;
    return type == mission::kObjectSceneProp || type == mission::kObjectAddedProp ? entity->owner_index
                                                                                  : kSceneRayNoProp;
}

void cast_scene_ray(script::OperationCall& call)
{
    core::Position* hit = nullptr;
    const core::Position* ray = nullptr;
    if (!get_position_registers(call, 1, hit, ray))
        return;
    mission::Mission* m = running_mission();
    if (m == nullptr || m->scene == nullptr)
        return;
    // The length multiplies the forward row, so it is in scene units only while that row has
    // length 1.
    const float length = call.values[3] == 0 ? kSceneRayDefaultLength : from_fixed_point(call.values[3]);
    const core::Vec3 start = ray->origin.to_vec3();
    const core::Vec3 end = start + ray->f.to_vec3() * length;
    // The corners are sorted per axis because a ray may run towards lower coordinates: from y = 20
    // along (0, -1, 0) for 50 units the end is y = -30, giving a minimum of -30 and a maximum of
    // 20.
    const core::Vec4 box_min{std::min(start.x, end.x), std::min(start.y, end.y), std::min(start.z, end.z), 0.0f};
    const core::Vec4 box_max{std::max(start.x, end.x), std::max(start.y, end.y), std::max(start.z, end.z), 0.0f};
    scene::BodyList candidates;
    m->scene->collect_objects_in_rect(box_min, box_max, static_cast<uint32_t>(call.ints[4]) | kSceneRayAlwaysSkipped,
                                      candidates);
    const resources::CapsuleBody capsule(kSceneRayRadius, resources::to_point4(start), resources::to_point4(end));
    float best = kSceneRayNoContact;
    resources::Contact nearest;
    const resources::Body* nearest_body = nullptr;
    for (resources::Body* candidate : candidates) {
        resources::Contact contacts[kSceneRayContactsPerBody];
        const int32_t found = resources::collide_bodies(capsule, *candidate, kSceneRayContactsPerBody, contacts, false);
        // The second bound keeps the loop inside the array even if the reported count exceeds its
        // size.
        for (int32_t i = 0; i < found && i < kSceneRayContactsPerBody; ++i) {
            const float distance = (contacts[i].point - start).length_squared();
            // Squared lengths order contacts as true distances do, without a root. On a tie the
            // earlier contact stays.
            if (distance < best) {
                best = distance;
                nearest = contacts[i];
                nearest_body = candidate;
            }
        }
    }
    if (nearest_body == nullptr) {
        call.condition = false;
        call.store(kSceneRayNoProp);
        return;
    }
    // The ray was already copied into start and end, so both operands may name the same register.
    hit->origin = core::Vec4{nearest.point.x, nearest.point.y, nearest.point.z, 1.0f};
    hit->f = core::Vec4{nearest.normal.x, nearest.normal.y, nearest.normal.z, 0.0f};
    // The normal is seldom at right angles to world up: (0, 0.6, 0.8) on a slope has a dot product
    // of 0.8 with it. The frame therefore has to be orthonormalized after both rows are set.
    hit->u = core::Vec4{0.0f, 0.0f, 1.0f, 0.0f};
    hit->orthonormalize();
    call.store(hit_prop(*m, *nearest_body));
}

constexpr OperationEntry kSceneRayQueryOperations[] = {
    {script::kOpCastSceneRay, cast_scene_ray},
};
static_assert(entries_match(kSceneRayQueryOperations, kSceneRayQueryOpcodes));

}  // namespace

std::span<const OperationEntry> scene_ray_query_operations() { return kSceneRayQueryOperations; }

}  // namespace zyn::operations
