// Mission objects coming and going while the mission runs: added by drops,
// missiles, broken shields and scripts, removed by pick-up, scripts, the
// network, expiry and pruning. Pruning keeps the number of timed objects
// (dropped items, spent missiles) bounded in long battles: at most one a
// frame, the one nearest its expiry, so the cost per frame stays flat.

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_entity_owners.h"
#include "mission/network/mission_network.h"
#include "mission/network/mission_network_state.h"
#include "resources/bodies/body.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::mission {

namespace {

// Creates, updates and removes objects in the mission's pool, keeping each slot in step with its
// scene entity and, on a server, with the network events sent about it. spawn_mission_object
// builds on add_mission_object, then sets the lifetime and announces the result. Each frame
// update_mission_objects updates the live objects and, except on a client, goes on to pruning,
// which takes out expired or surplus timed objects through remove_mission_object. That method
// frees the slot, so the id must not be used as a live object afterwards.
constexpr float kNoTimedObject = -10000000.0f;

// The lowest entry number no other type-1 object holds, counting the new
// object's own provisional value as taken: repeat passes until one pass
// leaves the number where it was.
int32_t first_free_entry_number(const MissionObjectPool& pool)
{
    int32_t j = 0;
    int32_t before = -1;
    while (before != j) {
        before = j;
        // The walk is in id order, not value order, so one pass can miss a number. With values 1
        // then 0, the first pass only gets from 0 to 1, the second reaches 2, and the third
        // changes nothing and ends the loop.
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
            const MissionObject& object = pool.get(id);
            if (object.type == kObjectEntryPoint && object.value == j)
                ++j;
        }
    }
    return j;
}

}  // namespace

int32_t Mission::add_mission_object(int32_t type, int32_t kind, int32_t value, const core::Position& frame,
                                    int32_t agent, int32_t id)
{
    if (id == -1) {
        id = mission_object_pool.allocate();
    } else if (!mission_object_pool.allocate_at(id)) {
        return -1;
    }
    MissionObject& object = mission_object_pool.get(id);
    object.init(type, kind, value, frame);
    // A range test, so it depends on the order of the type constants from kObjectDroppedItem to
    // kObjectAddedProp.
    const bool added = type >= kObjectDroppedItem && type <= kObjectAddedProp;
    object.added_in_mission = added;
    if (type == kObjectEntryPoint) {
        const int32_t number = first_free_entry_number(mission_object_pool);
        // When the number found is not below kEntryPointCount, the object keeps the value passed
        // in.
        if (number < kEntryPointCount)
            object.value = number;
    }
    build_mission_object_entity(id, added, agent);
    return id;
}

int32_t Mission::spawn_mission_object(int32_t type, int32_t kind, int32_t value, const core::Position& frame,
                                      int32_t agent, float lifetime)
{
    const int32_t id = add_mission_object(type, kind, value, frame, agent, -1);
    if (id < 0)
        return -1;
    MissionObject& object = mission_object_pool.get(id);
    if (lifetime > 0.0f)
        object.set_lifetime(lifetime);
    if (core::game_context().is_server()) {
        MissionEvent event;
        event.kind = MissionEventKind::object_spawned;
        event.object = id;
        event.agent = agent;
        event.other_object = resting_mission_object(*this, id);
        mission_network().send_event(event);
    }
    return id;
}

int32_t resting_mission_object(const Mission& m, int32_t id)
{
    const MissionObject& object = m.get_mission_object(id);
    if (object.rests_on_entity < 0 || !m.scene)
        return -1;
    const scene::Entity* below = m.scene->find_entity(object.rests_on_entity);
    // The kind is tested before owner_index is read as an object id, and the live test rejects an
    // owner already removed.
    if (!below || below->kind != scene::kMissionObjectEntityKind || !m.is_live_mission_object(below->owner_index))
        return -1;
    return below->owner_index;
}

void Mission::remove_mission_object(int32_t id, bool broadcast)
{
    MissionObject& object = mission_object_pool.get(id);
    // The entity's id is read before the pointer is cleared, and the slot is freed last because
    // `object` refers into it until then.
    if (object.entity != nullptr && scene)
        scene->remove_entity(object.entity->id);
    object.entity = nullptr;
    (void)mission_entity_owners().set_object_scene_prop(id, resources::ScenePropInstance{});
    object.use_body.reset();
    object.release_sound_geometry();
    if (broadcast && core::game_context().is_server()) {
        MissionEvent event;
        event.kind = MissionEventKind::object_removed;
        event.object = id;
        mission_network().send_event(event);
    }
    (void)mission_object_pool.free(id);
}

void Mission::update_mission_objects(float dt)
{
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id))
        mission_object_pool.get(id).update(dt);
    if (!core::game_context().is_client())
        prune_mission_objects();
}

void Mission::prune_mission_objects()
{
    int32_t living = 0;
    int32_t nearest = -1;
    float nearest_elapsed = kNoTimedObject;
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        const MissionObject& object = mission_object_pool.get(id);
        if (!object.timed)
            continue;
        const float elapsed = object.expiry.get_elapsed_seconds();
        // Elapsed time stays at or below zero until expiry, so the greatest value is the nearest
        // to it. An expired object goes at once, whatever the cap.
        if (elapsed > 0.0f) {
            remove_mission_object(id, true);
            continue;
        }
        ++living;
        if (elapsed > nearest_elapsed) {
            nearest_elapsed = elapsed;
            nearest = id;
        }
    }
    // With a cap of 2 and elapsed times of -12, -3 and -40, three are living, so the one at -3
    // goes. A larger surplus shrinks by one per call.
    if (living > config::settings::battle.iMaxNumPrunableMissionObjects && nearest >= 0)
        remove_mission_object(nearest, true);
}

}  // namespace zyn::mission
