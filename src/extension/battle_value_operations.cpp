// The extension set's operations on values the battle keeps for scripts:
// the in-battle window's value, the mission's value, and the missiles of
// the agent whose missile's contact trigger runs.

#include "extension/extension_families.h"
#include "mission/mission.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "script/triggers/trigger_context.h"
#include "ui/window_stack/battle_window_state.h"

namespace zyn::extension {

namespace {

constexpr int32_t kMissileContactTrigger = -52;

void store_battle_window_value(script::OperationCall& call) { call.store_int(ui::battle_window_state().script_value); }

// Nothing without a mission: there is no value to read.
void store_mission_float_value(script::OperationCall& call)
{
    if (const mission::Mission* m = operations::running_mission())
        call.store(operations::to_fixed_point_rounded(m->script_float_value));
}

// Only a missile's contact trigger names the agent whose missiles these are.
void end_trigger_agent_missiles(script::OperationCall& call)
{
    mission::Mission* m = operations::running_mission();
    if (m != nullptr && call.trigger_code == kMissileContactTrigger)
        m->end_stuck_missiles_of(script::trigger_context().current_agent);
}

constexpr operations::OperationEntry kBattleValueOperations[] = {
    {script::kOpStoreBattleWindowValue, store_battle_window_value},
    {script::kOpStoreMissionFloatValue, store_mission_float_value},
    {script::kOpEndTriggerAgentMissiles, end_trigger_agent_missiles},
};
static_assert(operations::entries_match(kBattleValueOperations, kBattleValueOpcodes));

}  // namespace

std::span<const operations::OperationEntry> battle_value_operations() { return kBattleValueOperations; }

}  // namespace zyn::extension
