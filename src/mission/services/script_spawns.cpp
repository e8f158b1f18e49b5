// What scripts spawn while the mission runs: scene props and loose items as
// mission objects, a troop's agent with its horse, and riderless horses.
// Each goes where the running script stands (the trigger context's current
// position) unless it is handed a frame; a server announces each to every
// peer through the spawning it calls.

#include "core/random/crt_random.h"
#include "mission/mission.h"
#include "mission/objects/mission_object.h"
#include "mission/start/mission_spawn.h"
#include "script/items/item_modifier.h"
#include "script/records/troop.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

const core::Position& script_position() { return script::trigger_context().current_position; }

}  // namespace

int32_t Mission::spawn_scene_prop(int32_t kind, int32_t value)
{
    return spawn_mission_object(kObjectAddedProp, kind, value, script_position(), -1, 0.0f);
}

int32_t Mission::spawn_item(const script::ItemSlot& item, int32_t lifetime)
{
    const float seconds = lifetime > 0 ? static_cast<float>(lifetime) : 0.0f;
    return spawn_mission_object(kObjectDroppedItem, item.kind, static_cast<int32_t>(item.word), script_position(), -1,
                                seconds);
}

int32_t Mission::spawn_troop_at_position(int32_t troop)
{
    SpawnRequest request;
    request.frame = script_position();
    request.troop = troop;
    const script::Troop* record = script::find_troop(troop);
    request.skin = record ? record->get_skin() : 0;
    request.party_member = core::crt_rand();
    return spawn_agent_with_horse(request);
}

int32_t Mission::spawn_horse_agent(const core::Position& frame, const script::ItemSlot& horse)
{
    if (horse.is_empty())
        return -1;  // an empty slot would spawn a human without a troop
    SpawnRequest request;
    request.frame = frame;
    request.horse_item = horse;
    script::ItemSlot unused;
    const int32_t id = spawn_agent(request, unused);
    announce_spawned_agent(id);
    return id;
}

int32_t Mission::spawn_horse(int32_t item_kind, int32_t modifier)
{
    script::ItemSlot horse(item_kind);
    if (modifier >= 0 && modifier < script::kItemModifierCount)
        horse.set_modifier(modifier);
    return spawn_horse_agent(script_position(), horse);
}

}  // namespace zyn::mission
