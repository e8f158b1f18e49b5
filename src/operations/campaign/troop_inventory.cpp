// A troop's items as scripts handle them: stock and loot, items given and
// taken (the player hears of what his own troop gains and loses), slots
// read and set by slot number, and an item kind's flags. Slot numbers 0-9
// are the equipment, 10 and above the inventory, up to its capacity; any
// other ends the operation without a word.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/troop_preparation.h"
#include "core/text/language_table.h"
#include "operations/campaign/campaign_messages.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// Operand value that set_slot_item takes as a request to empty the slot rather than as an item
// kind.
constexpr int32_t kNoItem = -1;
// Passed as the faction argument when merchandise is added without one.
constexpr int32_t kNoFaction = -1;
// Is 64 bits wide because it shares a conditional with the slot's own value and the result goes
// through call.store, not store_int.
constexpr int64_t kNoSlot = -1;

// Slot number `number` of the troop; null outside [0, capacity + 10).
script::ItemSlot* numbered_slot(script::Troop& troop, int32_t number)
{
    // With a capacity of 30 the valid numbers are 0 to 39. The bound follows the troop's present
    // capacity, so a number can become valid or invalid as that capacity changes.
    if (number < 0 || number >= troop.get_inventory_capacity() + script::kEquipmentSlotCount)
        return nullptr;
    // Equipment comes first in the numbering, so 9 is equipment[9], 10 is inventory[0] and, at
    // capacity 30, 39 is inventory[29].
    if (number < script::kEquipmentSlotCount)
        return &troop.equipment[static_cast<size_t>(number)];
    return &troop.inventory[static_cast<size_t>(number - script::kEquipmentSlotCount)];
}

// Joins the troop check and the range check for the slot operations. Null covers both failures,
// and the pointer leads into the troop's own record, so writing through it changes the troop
// directly.
script::ItemSlot* checked_slot(int32_t troop_id, int32_t number)
{
    script::Troop* troop = checked_troop(troop_id);
    return troop ? numbered_slot(*troop, number) : nullptr;
}

// Is false when no campaign game exists, so callers can use it to decide on a message without
// testing the game themselves.
bool is_player_troop(int32_t troop)
{
    const campaign::Game* game = campaign::game();
    return game && game->player_troop == troop;
}

// The item's name as the player reads it: the language's, else its own.
const char* item_name(int32_t kind)
{
    // The lookup is dereferenced without a null test, so the kind must have passed the item check
    // first. The callers below get here only after a removal or addition that ran that check.
    const script::ItemKind& item = *script::find_item_kind(kind);
    const core::EngineString* text = core::language_table().find_text(item.id);
    return (text ? *text : item.name).c_str();
}

// The troop is tested before the game, so a bad operand is reported even when no campaign is
// running. The other operations here that need both keep that order.
void remove_random_items(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (checked_troop(call.ints[0]) && game)
        game->remove_random_inventory_items(call.ints[0], call.ints[1]);
}

void sort_troop_inventory(script::OperationCall& call)
{
    if (script::Troop* troop = checked_troop(call.ints[0]))
        troop->sort_inventory();
}

// Operands 1 and 2 go straight to the campaign, with no faction to steer the choice.
void add_merchandise(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (checked_troop(call.ints[0]) && game)
        game->add_merchandise(call.ints[0], call.ints[1], call.ints[2], kNoFaction);
}

// The faction sits in operand 1, which shifts the two merchandise operands to 2 and 3. The
// campaign call takes it last, so the operands are deliberately passed out of order.
void add_faction_merchandise(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (checked_troop(call.ints[0]) && script::check_faction_id(call.ints[1]) && game)
        game->add_merchandise(call.ints[0], call.ints[2], call.ints[3], call.ints[1]);
}

// The player's troop takes the item as the campaign gives it (a full
// inventory keeps what it holds); another troop into its first empty slot.
void give_troop_item(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    script::Troop* troop = checked_troop(call.ints[0]);
    if (!troop || !script::check_item_kind_id(call.ints[1]) || !game)
        return;
    if (is_player_troop(call.ints[0])) {
        (void)game->give_item_to_player(call.ints[1], call.ints[2]);
        return;
    }
    // A negative result means there is no free slot, and the item is then dropped silently. The
    // test must come before the cast to size_t, which would turn -1 into a huge index.
    const int32_t free = troop->find_free_inventory_slot();
    if (free < 0)
        return;
    script::ItemSlot& slot = troop->inventory[static_cast<size_t>(free)];
    // Replaces the whole slot first, since assigning the item afterwards would wipe the modifier.
    // An invalid modifier does not cancel the gift; the item keeps whatever its constructor gave
    // it.
    slot = script::ItemSlot(call.ints[1]);
    if (script::is_valid_item_modifier(call.ints[2]))
        slot.set_modifier(call.ints[2]);
}

// Up to `count` items of the kind, the inventory first; the number removed,
// or -1 after a failed check.
int32_t remove_items(const script::OperationCall& call, int32_t count, int32_t& value)
{
    // Cleared before any check, so the caller's value is defined even when -1 is returned.
    value = 0;
    campaign::Game* game = campaign::game();
    if (!checked_troop(call.ints[0]) || !script::check_item_kind_id(call.ints[1]) || !game)
        return -1;
    return game->remove_items_from_troop(call.ints[0], call.ints[1], count, value);
}

void remove_troop_item(script::OperationCall& call)
{
    int32_t value = 0;
    // The test for more than 0 covers both a failed check (-1) and a troop that had no such item
    // (0), so neither brings up a message. It also guarantees that item_name gets a checked kind.
    if (remove_items(call, 1, value) > 0 && is_player_troop(call.ints[0]))
        queue_campaign_message("ui_lost_item_value", "Lost %s.", kCampaignMessageColour, item_name(call.ints[1]));
}

// Register 0 gets what the removed items were worth (0 when none was there).
void remove_troop_items(script::OperationCall& call)
{
    // A count of 0 or less leaves before register 0 is written, so a script then still sees the
    // register's earlier content.
    if (call.ints[2] <= 0)
        return;
    int32_t value = 0;
    const int32_t removed = remove_items(call, call.ints[2], value);
    // Only -1 stops here. When 0 items were found the register is still written, which lets a
    // script tell an empty result from an old one.
    if (removed < 0)
        return;
    script::script_context().registers[0] = value;
    if (removed > 0 && is_player_troop(call.ints[0]))
        queue_campaign_message("ui_lost_number_value", "Lost %d %s.", kCampaignMessageColour, removed,
                               item_name(call.ints[1]));
}

// The message reports the number the campaign says it added, not the number asked for, so the two
// may differ when only part of the request succeeds.
void add_troop_items(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (call.ints[2] <= 0 || !checked_troop(call.ints[0]) || !script::check_item_kind_id(call.ints[1]) || !game)
        return;
    const int32_t added = game->add_items_to_troop(call.ints[0], call.ints[1], call.ints[2]);
    if (added > 0 && is_player_troop(call.ints[0]))
        queue_campaign_message("ui_got_number_value", "Got %d %s.", kCampaignMessageColour, added,
                               item_name(call.ints[1]));
}

// Fills the whole inventory without looking at capacity. The equipment is a separate array and
// stays as it was.
void clear_troop_inventory(script::OperationCall& call)
{
    if (script::Troop* troop = checked_troop(call.ints[0]))
        troop->inventory.fill(script::ItemSlot());
}

void choose_troop_equipment(script::OperationCall& call)
{
    if (script::Troop* troop = checked_troop(call.ints[0]))
        troop->choose_equipment(campaign::kNoForcedItem, false, false);
}

// The remaining amount: 0 or less empties the slot; more than the slot
// holds fills it.
void set_slot_amount(script::OperationCall& call)
{
    script::ItemSlot* slot = checked_slot(call.ints[0], call.ints[1]);
    if (!slot)
        return;
    // Emptying resets the whole slot, item and modifier included, not just its amount.
    if (call.ints[2] <= 0)
        *slot = script::ItemSlot();
    else
        slot->set_amount_byte(std::max(slot->get_max_ammo() - call.ints[2], 0));
}

// After a failed check the script's destination is not written and keeps its earlier value, unlike
// store_slot_item and store_slot_modifier, which store -1.
void store_slot_amount(script::OperationCall& call)
{
    if (const script::ItemSlot* slot = checked_slot(call.ints[1], call.ints[2]))
        call.store_int(slot->get_ammo_left());
}

void store_slot_max_amount(script::OperationCall& call)
{
    if (const script::ItemSlot* slot = checked_slot(call.ints[1], call.ints[2]))
        call.store_int(slot->get_max_ammo());
}

void loot_troop(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    // Both troops are checked, as each operand reaches the campaign as a record id.
    if (call.ints[2] <= 0 || !checked_troop(call.ints[0]) || !checked_troop(call.ints[1]) || !game)
        return;
    (void)game->loot_troop_items(call.ints[0], call.ints[1], call.ints[2]);
}

void store_slot_count(script::OperationCall& call)
{
    // The result is one past the last valid slot number: capacity 30 gives 40, so a script can
    // loop from 0 to 39. It uses the same sum as numbered_slot, and the two must change together.
    if (const script::Troop* troop = checked_troop(call.ints[1]))
        call.store_int(troop->get_inventory_capacity() + script::kEquipmentSlotCount);
}

// -1 also for a bad troop (reported) or a slot number out of range.
void store_slot_item(script::OperationCall& call)
{
    const script::ItemSlot* slot = checked_slot(call.ints[1], call.ints[2]);
    call.store(slot ? slot->kind : kNoSlot);
}

// As with the item, -1 is stored when there is no such slot, so the destination is written on
// every path.
void store_slot_modifier(script::OperationCall& call)
{
    const script::ItemSlot* slot = checked_slot(call.ints[1], call.ints[2]);
    call.store(slot ? slot->get_modifier() : kNoSlot);
}

void set_slot_item(script::OperationCall& call)
{
    script::ItemSlot* slot = checked_slot(call.ints[0], call.ints[1]);
    // -1 has to be let past the item check, because it is not a kind and would fail there.
    if (!slot || (call.ints[2] != kNoItem && !script::check_item_kind_id(call.ints[2])))
        return;
    *slot = call.ints[2] == kNoItem ? script::ItemSlot() : script::ItemSlot(call.ints[2]);
}

// set_slot_item builds a new slot, so a script that sets both must set the item first and the
// modifier second.
void set_slot_modifier(script::OperationCall& call)
{
    script::ItemSlot* slot = checked_slot(call.ints[0], call.ints[1]);
    if (slot && script::is_valid_item_modifier(call.ints[2]))
        slot->set_modifier(call.ints[2]);
}

void store_item_kind_flags(script::OperationCall& call)
{
    // Only the low 32 of the flag bits reach the script. They are stored as a signed number, so a
    // kind with bit 31 set reads as negative: 0x80000000 becomes -2147483648.
    if (script::check_item_kind_id(call.ints[1]))
        call.store_int(static_cast<int32_t>(script::find_item_kind(call.ints[1])->flags & 0xFFFFFFFFu));
}

constexpr OperationEntry kTroopInventoryTable[] = {
    {script::kOpRemoveRandomInventoryItems, remove_random_items},
    {script::kOpSortTroopInventory, sort_troop_inventory},
    {script::kOpAddMerchandise, add_merchandise},
    {script::kOpAddFactionMerchandise, add_faction_merchandise},
    {script::kOpGiveTroopItem, give_troop_item},
    {script::kOpRemoveTroopItem, remove_troop_item},
    {script::kOpClearTroopInventory, clear_troop_inventory},
    {script::kOpChooseTroopEquipment, choose_troop_equipment},
    {script::kOpSetTroopSlotAmount, set_slot_amount},
    {script::kOpAddTroopItems, add_troop_items},
    {script::kOpRemoveTroopItems, remove_troop_items},
    {script::kOpStoreTroopSlotAmount, store_slot_amount},
    {script::kOpStoreTroopSlotMaxAmount, store_slot_max_amount},
    {script::kOpLootTroop, loot_troop},
    {script::kOpStoreTroopSlotCount, store_slot_count},
    {script::kOpStoreTroopSlotItem, store_slot_item},
    {script::kOpStoreTroopSlotModifier, store_slot_modifier},
    {script::kOpSetTroopSlotItem, set_slot_item},
    {script::kOpSetTroopSlotModifier, set_slot_modifier},
    {script::kOpStoreItemKindFlags, store_item_kind_flags},
};
// Checked at compile time against the family's opcode list, so an operation added to or removed
// from one must be changed in the other or the build stops.
static_assert(entries_match(kTroopInventoryTable, kTroopInventoryOpcodes));

}  // namespace

// The span refers to a constexpr table with static lifetime, so it stays valid for the whole run.
std::span<const OperationEntry> troop_inventory_operations() { return kTroopInventoryTable; }

}  // namespace zyn::operations
