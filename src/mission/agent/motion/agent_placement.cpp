/*
 * Puts an agent at a valid spot and answers whether it can see another agent. Placement first
 * settles the position and ground face, then brings everything that depends on them into line:
 * last position, body frame, bones, the mission's grid and spot records, and the physics proxy.
 * That order matters, because each later step reads the position the search has settled. The sight
 * query is a chain of filters that stops at the first failure.
 */
#include <cmath>

#include "core/random/random_draws.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/agent_proxy.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

constexpr int32_t kGroundTries = 100;
constexpr int32_t kFirstReturnTry = 30;  // tries that start again from where the agent stood
constexpr int32_t kSecondReturnTry = 60;
constexpr float kJitterScale = 0.01f;  // metres per unit of (r - 0.5)
constexpr float kNoGroundHeight = 10.0f;
constexpr float kAlwaysDrawnBounds = 1e8f;
constexpr int32_t kCullingBitsCleared = 0x20 | 0x40 | 0x80;
constexpr int32_t kAlwaysDrawnBit = 0x10;
constexpr int32_t kHumanWalkAction = 74;
constexpr float kFrontDot = -0.1f;

const resources::FaceBody* first_upward_face(const scene::Scene* scene)
{
    return scene ? scene->find_upward_face() : nullptr;
}

}  // namespace

void Agent::snap_to_ground(bool randomise)
{
    Mission& owner = *mission();
    const scene::Scene* scene = owner.scene.get();
    const core::Vec4 remembered = position;
    turn_rate = 0.0f;
    movement_input = {};
    ground_face = nullptr;

    // Free placement keeps the position as it is and does no search; it takes the scene's first
    // upward face, and the entity gets huge bounds.
    if (free_placement) {
        ground_face = first_upward_face(scene);
        if (entity) {
            entity->set_cube_bounds(kAlwaysDrawnBounds);
            entity->flags = (entity->flags & ~kCullingBitsCleared) | kAlwaysDrawnBit;
        }
    } else {
        bool found = false;
        for (int32_t attempt = 1; attempt <= kGroundTries && !found; ++attempt) {
            // Jitter accumulates, so the search is up to three random walks: tries 1 to 29, 30 to
            // 59 and 60 to 100, each beginning at the remembered x and y.
            if (attempt == kFirstReturnTry || attempt == kSecondReturnTry) {
                position.x = remembered.x;
                position.y = remembered.y;
            }
            float height = 0.0f;
            resources::FaceBody* face = nullptr;
            if (scene)
                scene->find_ground_below(position.to_vec3(), height, face);
            if (face) {
                position.z = height;
                ground_face = face;
                found = true;
            } else {
                // Off the edge of a face: jitter and look again; the moves add up.
                position.x += (core::random_unit_float() - 0.5f) * kJitterScale;
                // A draw of 0.9 shifts the axis by 0.4 * 0.01 = 0.004 metres, so one step stays
                // tiny.
                position.y += (core::random_unit_float() - 0.5f) * kJitterScale;
            }
        }
        if (!found) {
            ground_face = first_upward_face(scene);
            position.z = kNoGroundHeight;
        }
    }

    if (randomise) {
        // Maps a unit draw to the range -1 to 1; 0.75 becomes 0.5.
        for (float& value : ai.random_values)
            value = (core::random_unit_float() - 0.5f) * 2.0f;
        if (is_human()) {
            walk_action = kHumanWalkAction;
            idle_action = skin == 0 ? 1 : 0;
        }
    }
    last_position = {position.x, position.y, position.z};
    // The body stands where the agent now is, its bones posed there, before
    // anything draws it, sweeps a blow through it or reads a bone's place.
    update_body_frame();
    if (resources::SkeletonAnimator* skeleton = entity && entity->animator ? entity->animator->skeleton() : nullptr;
        skeleton && !skeleton->frozen && !skeleton->physics_driven)
        skeleton->evaluate();
    // A cell with a node means the agent is already in the grid, so it is moved rather than added
    // a second time.
    if (grid_cell.node)
        owner.agent_grid.update_agent(this, position, grid_cell);
    else
        grid_cell = owner.agent_grid.add(this, position);
    owner.agent_spots.copy(owner.agent_pool, *this);
    if (proxy && proxy->character)
        proxy->character->set_position({position.x, position.y, position.z});
}

bool Agent::can_see(const Agent& other, float distance_limit, uint32_t flags, float& distance) const
{
    if (&other == this || other.id() == mount || !other.is_alive())
        return false;
    const bool horse = other.kind == kAgentHorse;
    // With both kind flags set nobody passes: a horse fails the second test and anyone else the
    // first.
    if (((flags & kSeeHorsesOnly) != 0 && !horse) || ((flags & kSeeHumansOnly) != 0 && horse))
        return false;
    const int32_t relation = mission()->get_relation(*this, other);
    if ((flags & kSeeNotEnemies) != 0 && relation == kRelationHostile)
        return false;
    if ((flags & kSeeNotFriends) != 0 && relation == kRelationFriendly)
        return false;
    if ((flags & kSeeNotNeutrals) != 0 && relation == kRelationNeutral)
        return false;
    // The sight check notes what it found in the enemy list: agents are never const objects.
    if ((flags & kSeeLineOfSight) != 0 && !const_cast<Agent*>(this)->has_line_of_sight(other.id(), nullptr))
        return false;
    const core::Vec4 difference = other.position - position;
    // Written before the limit is tested, so a target that is too far still reports its distance;
    // earlier rejections leave the caller's value untouched.
    distance = std::sqrt(difference.dot3(difference));
    if (distance > distance_limit)
        return false;
    // The offset is not normalised, so the threshold applies to a projection that grows with
    // distance, not to an angle; a target barely behind still passes.
    return (flags & kSeeInFront) == 0 || difference.dot3(look.direction) >= kFrontDot;
}

}  // namespace zyn::mission
