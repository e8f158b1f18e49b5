// Items an agent carries, for scripts: giving an agent an item (armour to
// its own slot; a weapon, shield or missile item to the asked weapon slot
// or the first free one) and taking a kind of item away from it.

#include "mission/agent/agent.h"
#include "operations/mission/mission_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"

namespace zyn::operations {

namespace {

constexpr int32_t kFirstArmourSlot = 4;  // head armour; body, foot and hand armour follow
constexpr int32_t kLastModifier = 42;    // modifiers 0..42; others leave the item plain
constexpr int32_t kFillAmount = 0;       // refill_amount(0) fills the slot

// The weapon slot of a 1-based slot operand; -1 outside 1..4.
int32_t weapon_slot_of(int64_t operand)
{
    const int64_t slot = operand - 1;
    return slot >= 0 && slot < mission::kWeaponSlotCount ? static_cast<int32_t>(slot) : -1;
}

bool is_armour(int32_t type) { return type >= script::kItemTypeHeadArmor && type <= script::kItemTypeHandArmor; }

// The weapon slot a new weapon goes to: the asked one when it is empty, else
// the first empty one; -1 when all four hold items.
int32_t free_weapon_slot(const mission::Agent& agent, int32_t asked)
{
    if (asked >= 0 && agent.items[static_cast<size_t>(asked)].is_empty())
        return asked;
    for (int32_t slot = 0; slot < mission::kWeaponSlotCount; ++slot)
        if (agent.items[static_cast<size_t>(slot)].is_empty())
            return slot;
    return -1;
}

void give_agent_item(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call.ints[0]);
    const int32_t kind = call.ints[1];
    if (!agent || !script::check_item_kind_id(kind))
        return;
    const script::ItemKind& item = script::get_item_kind(kind);
    const int32_t type = item.get_type();
    if (is_armour(type)) {
        agent->set_item_slot_kind(kFirstArmourSlot + (type - script::kItemTypeHeadArmor), kind);
        return;
    }
    if (!item.is_weapon() && !item.is_shield() && !item.is_missile_item())
        return;
    const int32_t slot = free_weapon_slot(*agent, weapon_slot_of(call.values[2]));
    if (slot < 0)
        return;
    agent->set_item_slot_kind(slot, kind);
    agent->set_item_slot_data(slot, 0);
    script::ItemSlot& given = agent->items[static_cast<size_t>(slot)];
    const int64_t modifier = call.values[3];
    if (modifier >= 0 && modifier <= kLastModifier)
        given.set_modifier(static_cast<int32_t>(modifier));
    (void)given.refill_amount(kFillAmount);
    if (item.is_shield() && agent->is_human())
        agent->refresh_equipment();
}

// The asked weapon slot when it holds the kind, else every slot holding it.
void remove_agent_item(script::OperationCall& call)
{
    mission::Agent* agent = get_agent_operand(call.ints[0]);
    const int32_t kind = call.ints[1];
    if (!agent || !script::check_item_kind_id(kind))
        return;
    const int32_t asked = weapon_slot_of(call.values[2]);
    if (asked >= 0 && agent->items[static_cast<size_t>(asked)].kind == kind) {
        agent->set_item_slot_kind(asked, -1);
        return;
    }
    for (int32_t slot = 0; slot < mission::kAgentItemSlotCount; ++slot)
        if (agent->items[static_cast<size_t>(slot)].kind == kind)
            agent->set_item_slot_kind(slot, -1);
}

constexpr OperationEntry kAgentItemsOperations[] = {
    {script::kOpRemoveAgentItem, remove_agent_item},
    {script::kOpGiveAgentItem, give_agent_item},
};
static_assert(entries_match(kAgentItemsOperations, kAgentItemOpcodes));

}  // namespace

std::span<const OperationEntry> agent_item_operations() { return kAgentItemsOperations; }

}  // namespace zyn::operations
