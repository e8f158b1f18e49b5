// Small questions the battle window, scripts and the other parts of the
// mission ask every frame: relations between two agent ids (where a
// negative id is nobody), the end timer, the blended time speed, who stands
// on an object, the nearest body along a short segment, the last movement
// key, the terrain height and the agent of a troop.

#include "input/game_keys.h"
#include "mission/mission.h"
#include "resources/bodies/body.h"
#include "resources/bodies/body_contacts.h"
#include "scene/entities/entity.h"
#include "scene/grid_cell.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_grid.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kSegmentQueryMask = 0x1208110;
// The segment is tested as a capsule so thin that it acts as a line.
constexpr float kSegmentRadius = 0.0001f;
// Starts the search above real distances, and is also what the caller reads in distance when
// nothing is hit.
constexpr float kNoBodyYet = 1e9f;
constexpr float kObjectPreference = 0.25f;  // squared distance by which objects win over faces
constexpr int32_t kMaxSegmentEntities = 8192;
constexpr int32_t kMovementKeys = 4;  // forward, backward, left, right: game keys 0..3

float squared_distance(const core::Vec4& a, const core::Vec3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// For one pair of ids exactly one of the friend, enemy and neutral questions is true.
bool Mission::are_agents_friends(int32_t agent_a, int32_t agent_b) const
{
    return agent_a >= 0 && agent_b >= 0 && get_agent_relation(agent_a, agent_b) == kRelationFriendly;
}

// A negative id on either side counts as an enemy, so a caller that needs a real opponent must
// check the ids itself.
bool Mission::are_agents_enemies(int32_t agent_a, int32_t agent_b) const
{
    return agent_a < 0 || agent_b < 0 || get_agent_relation(agent_a, agent_b) == kRelationHostile;
}

bool Mission::are_agents_neutral(int32_t agent_a, int32_t agent_b) const
{
    if (agent_a < 0 || agent_b < 0)
        return false;
    const int32_t relation = get_agent_relation(agent_a, agent_b);
    return relation != kRelationFriendly && relation != kRelationHostile;
}

// The timer reads below zero while its delay runs, so the end comes when it reaches 0, and only if
// it was armed.
bool Mission::is_end_time_reached() const { return end_armed && end_timer.get_elapsed_seconds() >= 0.0f; }

// Blends linearly from factor to target_factor. With 1.0 going to 0.5 over 2 seconds, half a
// second in gives t = 0.25 and 0.75 * 1.0 + 0.25 * 0.5 = 0.875. The first call after the end
// stores the target and clears the duration, which is why the method is not const.
float Mission::get_time_speed()
{
    if (time_speed.duration <= 0.0f)
        return time_speed.factor;
    const float t = time_speed.timer.get_elapsed_seconds() / time_speed.duration;
    if (t < 1.0f)
        return (1.0f - t) * time_speed.factor + t * time_speed.target_factor;
    time_speed.duration = 0.0f;
    time_speed.factor = time_speed.target_factor;
    return time_speed.target_factor;
}

bool Mission::is_agent_standing_on(int32_t object_id, int32_t agent_id) const
{
    if (!is_live_mission_object(object_id) || !is_live_agent(agent_id))
        return false;
    // An agent without a ground face stands on nothing, and neither does a dead one.
    const Agent& agent = get_agent(agent_id);
    const scene::Entity* entity = get_mission_object(object_id).entity;
    return agent.is_alive() && agent.ground_face != nullptr && entity != nullptr && entity->physics_body != nullptr &&
           body_is_part_of(*agent.ground_face, entity->physics_body);
}

bool Mission::is_agent_on_object(int32_t object_id) const
{
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id))
        if (is_agent_standing_on(object_id, id))
            return true;
    return false;
}

// Looks for the nearest face first, then lets mission objects compete with it. At most one of body
// and entity is set on return, and distance, if wanted, is the squared distance from start.
void Mission::find_nearest_body_on_segment(const core::Vec4& start, const core::Vec4& end, resources::Body*& body,
                                           scene::Entity*& entity, float* distance) const
{
    body = nullptr;
    entity = nullptr;
    if (distance)
        *distance = kNoBodyYet;
    if (!scene)
        return;
    resources::CapsuleBody probe(kSegmentRadius, start, end);
    // With the identity frame the probe lies exactly between the given end points.
    core::Position identity;
    identity.set_identity();
    probe.set_frame(identity);
    float best = kNoBodyYet;

    scene::BodyList bodies;
    scene->collect_objects_along_segment(start.to_vec3(), end.to_vec3(), kSegmentQueryMask, bodies);
    for (resources::Body* candidate : bodies) {
        if (candidate->type() != resources::BodyType::face)
            continue;
        resources::Contact contact;
        if (resources::collide_bodies(probe, *candidate, 1, &contact, false) == 0)
            continue;
        const float d = squared_distance(start, contact.point);
        if (d < best) {
            best = d;
            body = candidate;
            if (distance)
                *distance = d;
        }
    }

    // A face at squared distance 4.0 raises the limit to 4.25, so an object at 4.2 replaces it and
    // one at 4.3 does not. The allowance is used up by the first object that wins; later ones must
    // be at least as near as that one.
    best += kObjectPreference;
    int32_t visited = 0;
    for (const auto* list : {&scene->entities, &scene->pending_entities}) {
        for (const std::unique_ptr<scene::Entity>& candidate : *list) {
            // Every entity counts towards the limit, also those skipped below. At the limit the
            // best result so far stands.
            if (visited++ >= kMaxSegmentEntities)
                return;
            if (candidate->kind != scene::kMissionObjectEntityKind || !is_live_mission_object(candidate->owner_index))
                continue;
            // The entity must also be the one its object points back to, so an entity that merely
            // carries the object's index is passed over.
            const MissionObject& object = get_mission_object(candidate->owner_index);
            if (!object.use_body || object.entity != candidate.get())
                continue;
            resources::Contact contact;
            if (resources::collide_bodies(probe, *object.use_body, 1, &contact, false) == 0)
                continue;
            const float d = squared_distance(start, contact.point);
            if (d <= best) {
                best = d;
                body = nullptr;
                entity = candidate.get();
                if (distance)
                    *distance = d;
            }
        }
    }
}

// The lowest key number wins when several are down: forward beats left. With none pressed the last
// direction stays.
void Mission::track_movement_keys()
{
    for (int32_t key = 0; key < kMovementKeys; ++key) {
        if (input::is_game_key_pressed(key)) {
            direction_key = key;
            return;
        }
    }
}

// Without a terrain grid the answer is 0, which a caller cannot tell from ground at height 0.
float Mission::get_ground_height(float x, float y) const
{
    if (!scene || !scene->terrain_grid)
        return 0.0f;
    float height = 0.0f;
    int32_t face = -1;
    scene->terrain_grid->sample(core::Vec2{x, y}, height, face);
    return height;
}

// The loop runs to the end, so the last match in the pool is returned, or -1. Whether the agent is
// still alive is not asked.
int32_t Mission::find_agent_by_troop(int32_t troop_id) const
{
    int32_t found = -1;
    for (int32_t id = agent_pool.first_live_index(); id < agent_pool.count_in_use(); agent_pool.next_live_index(id))
        if (get_agent(id).troop == troop_id)
            found = id;
    return found;
}

// The meshes are attached first, because hiding or showing them has to apply to the new set.
void Mission::refresh_player_armour_meshes()
{
    if (!is_live_agent(player_agent))
        return;
    Agent& agent = get_agent(player_agent);
    agent.attach_item_meshes();
    // Seen from its own eyes, the player's armour leaves out what would fill the view.
    if (first_person_view)
        agent.restrict_armour_meshes();
    else
        agent.show_armour_meshes();
}

}  // namespace zyn::mission
