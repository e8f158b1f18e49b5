// Mission objects by kind, for scripts: how many props or items of a kind
// the mission holds and which is the n-th, and the swaps a script makes
// before the scene's entities are built (in the opening trigger -19).

#include "mission/mission.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::mission {

namespace {

// Counting and finding share one walk over the object pool, count_or_find, which takes a test for
// the kind and either a position or kCount. The count methods return a total, while the find
// methods return an object id, or -1 when there is no such match. The two replace methods walk the
// pool themselves, because they rewrite records in place. They change only the type, kind and name
// fields and do not touch an entity already built from the record.
bool is_prop_of(const MissionObject& object, int32_t kind) { return object.is_scene_prop() && object.kind == kind; }

// Walks the live objects in id order; `n` counts down to the one returned.
template <class Matches>
int32_t count_or_find(const MissionObjectPool& pool, Matches matches, int32_t n)
{
    // With matches at ids 4, 7 and 9, n = 1 passes 4 and returns 7, and n = 3 runs off the end and
    // returns -1. A negative n never equals `seen`, so the walk finishes and returns the total, 3.
    int32_t seen = 0;
    for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) {
        if (!matches(pool.get(id)))
            continue;
        if (seen == n)
            return id;
        ++seen;
    }
    return n < 0 ? seen : -1;
}

constexpr int32_t kCount = -1;

}  // namespace

int32_t Mission::count_scene_props(int32_t prop_kind) const
{
    return count_or_find(
        mission_object_pool, [prop_kind](const MissionObject& o) { return is_prop_of(o, prop_kind); }, kCount);
}

int32_t Mission::find_scene_prop(int32_t prop_kind, int32_t n) const
{
    // A negative n would make count_or_find return a total, which the caller would take for an
    // object id.
    if (n < 0)
        return -1;
    return count_or_find(
        mission_object_pool, [prop_kind](const MissionObject& o) { return is_prop_of(o, prop_kind); }, n);
}

int32_t Mission::count_scene_items(int32_t item_kind) const
{
    return count_or_find(
        mission_object_pool,
        [item_kind](const MissionObject& o) { return o.type == kObjectSceneItem && o.kind == item_kind; }, kCount);
}

int32_t Mission::find_scene_item(int32_t item_kind, int32_t n) const
{
    if (n < 0)
        return -1;
    return count_or_find(
        mission_object_pool,
        [item_kind](const MissionObject& o) { return o.type == kObjectSceneItem && o.kind == item_kind; }, n);
}

int32_t Mission::count_loose_items(int32_t item_kind) const
{
    return count_or_find(
        mission_object_pool,
        [item_kind](const MissionObject& o) { return o.type == kObjectDroppedItem && o.kind == item_kind; }, kCount);
}

int32_t Mission::find_loose_item(int32_t item_kind, int32_t n) const
{
    if (n < 0)
        return -1;
    return count_or_find(
        mission_object_pool,
        [item_kind](const MissionObject& o) { return o.type == kObjectDroppedItem && o.kind == item_kind; }, n);
}

void Mission::replace_scene_props(int32_t old_kind, int32_t new_kind)
{
    if (old_kind < 0 || old_kind >= script::scene_prop_kind_count() || new_kind < 0 ||
        new_kind >= script::scene_prop_kind_count())
        return;
    // By name: a prop replaced before is found under its new kind's name.
    const core::EngineString old_name = script::get_scene_prop_kind(old_kind).id;
    const core::EngineString& new_name = script::get_scene_prop_kind(new_kind).id;
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        MissionObject& object = mission_object_pool.get(id);
        if (object.is_scene_prop() && object.name == old_name) {
            // Kind and name change together, so replacing A by B and then B by C also carries the
            // first swap's objects on to C.
            object.kind = new_kind;
            object.name = new_name;
        }
    }
}

void Mission::replace_scene_items_with_props(int32_t item_kind, int32_t prop_kind)
{
    // Only prop_kind is checked, since it indexes the kind table; item_kind is merely compared, so
    // an unknown one matches nothing.
    if (prop_kind < 0 || prop_kind >= script::scene_prop_kind_count())
        return;
    const core::EngineString& new_name = script::get_scene_prop_kind(prop_kind).id;
    for (int32_t id = mission_object_pool.first_live_index(); id < mission_object_pool.count_in_use();
         mission_object_pool.next_live_index(id)) {
        MissionObject& object = mission_object_pool.get(id);
        if (object.type == kObjectSceneItem && object.kind == item_kind) {
            object.type = kObjectSceneProp;
            object.kind = prop_kind;
            // replace_scene_props matches on the name, so a later swap finds the converted object
            // only if it is set here.
            object.name = new_name;
        }
    }
}

}  // namespace zyn::mission
