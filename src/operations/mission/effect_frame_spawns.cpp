// The effect frame and what scripts spawn there: a loose item, a troop's
// agent, a riderless horse and a scene prop. The frame is the trigger
// context's current position, which the mission's spawn services read; the
// new object's or agent's id is left in register 0 (-1 when an agent could
// not be spawned).

#include "campaign/game.h"
#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "operations/mission/mission_scene_queries.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {

namespace {

constexpr int32_t kModifierShift = 24;  // the modifier's place in an item slot's word
constexpr int64_t kNoAgent = -1;

int64_t& register_0() { return script::script_context().registers[0]; }

// A modifier operand applies when it names a modifier; any other leaves the item plain.
bool names_modifier(int32_t modifier) { return modifier >= 0 && modifier < script::kItemModifierCount; }

void set_effect_frame(script::OperationCall& call)
{
    if (campaign::game() == nullptr)
        return;
    if (const core::Position* frame = get_position_register(call, 0))
        script::trigger_context().current_position = *frame;
}

// The slot carries the modifier only: no amount is recorded in it.
void spawn_item(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !has_mission_scene() || !script::check_item_kind_id(call.ints[0]))
        return;
    const uint32_t modifier = names_modifier(call.ints[1]) ? static_cast<uint32_t>(call.ints[1]) << kModifierShift : 0u;
    register_0() = m->spawn_item(script::ItemSlot(call.ints[0], modifier), call.ints[2]);
}

void spawn_troop(script::OperationCall& call)
{
    register_0() = kNoAgent;
    mission::Mission* m = running_mission();
    if (m == nullptr || !script::check_troop_id(call.ints[0]))
        return;
    register_0() = m->spawn_troop_at_position(call.ints[0]);
}

void spawn_horse(script::OperationCall& call)
{
    register_0() = kNoAgent;
    mission::Mission* m = running_mission();
    if (m == nullptr || !script::check_item_kind_id(call.ints[0]))
        return;
    register_0() = m->spawn_horse(call.ints[0], call.ints[1]);
}

void spawn_scene_prop(script::OperationCall& call)
{
    mission::Mission* m = running_mission();
    if (m == nullptr || !has_mission_scene() || !script::check_scene_prop_id(call.ints[0]))
        return;
    register_0() = m->spawn_scene_prop(call.ints[0], call.ints[1]);
}

constexpr OperationEntry kEffectFrameSpawnsOperations[] = {
    {script::kOpSetEffectFrame, set_effect_frame}, {script::kOpSpawnItem, spawn_item},
    {script::kOpSpawnTroop, spawn_troop},          {script::kOpSpawnHorse, spawn_horse},
    {script::kOpSpawnSceneProp, spawn_scene_prop},
};
static_assert(entries_match(kEffectFrameSpawnsOperations, kEffectFrameSpawnOpcodes));

}  // namespace

std::span<const OperationEntry> effect_frame_spawn_operations() { return kEffectFrameSpawnsOperations; }

}  // namespace zyn::operations
