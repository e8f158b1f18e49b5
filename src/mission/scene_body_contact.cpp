/*
 * Gathers the scene's bodies around the given body's bounds, then runs the contact test on each in
 * list order and stops at the first pair that touches.
 */
#include "mission/scene_body_contact.h"

#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kSkippedBodyFlags = 0x8002;

}  // namespace

int32_t find_first_body_contact(const scene::Scene& scene, const resources::Body& body, resources::Contact& contact)
{
    scene::BodyList candidates;
    scene.collect_objects_in_rect(body.min, body.max, kSkippedBodyFlags, candidates);
    for (const resources::Body* candidate : candidates) {
        // A body that belongs to the scene can be among its own candidates.
        if (candidate == &body)
            continue;
        const int32_t count = resources::collide_bodies(body, *candidate, 1, &contact, false);
        if (count > 0)
            return count;
    }
    return 0;
}

}  // namespace zyn::mission
