// The light colour and the offset that scripts set for the lights and
// particle systems they make next; both are kept in the trigger context, where
// the mission's create_light reads them. Each needs the campaign game and
// does nothing without one.

#include "campaign/game.h"
#include "operations/agents/agent_operands.h"
#include "operations/operation_families.h"
#include "script/triggers/trigger_context.h"

namespace zyn::operations {

namespace {

// Red, green and blue in hundredths.
void set_light_color(script::OperationCall& call)
{
    if (campaign::game() == nullptr)
        return;
    script::trigger_context().set_light_color(percent_to_factor(call.ints[0]), percent_to_factor(call.ints[1]),
                                              percent_to_factor(call.ints[2]));
}

// x, y and z in hundredths.
void set_effect_offset(script::OperationCall& call)
{
    if (campaign::game() == nullptr)
        return;
    script::trigger_context().set_effect_offset(percent_to_factor(call.ints[0]), percent_to_factor(call.ints[1]),
                                                percent_to_factor(call.ints[2]));
}

constexpr OperationEntry kEffectOperations[] = {
    {script::kOpSetLightColor, set_light_color},
    {script::kOpSetEffectOffset, set_effect_offset},
};
static_assert(entries_match(kEffectOperations, kEffectOpcodes));

}  // namespace

std::span<const OperationEntry> effect_operations() { return kEffectOperations; }

}  // namespace zyn::operations
