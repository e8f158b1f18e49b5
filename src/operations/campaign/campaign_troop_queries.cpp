// What scripts ask of the campaign's troops (gold, level, attributes, hit
// points, proficiencies, skills, items and the join cost), of the wounds in
// the main party, of faction relations and of item kind prices. They change
// nothing. Troop, faction and item kind operands pass their checks; an
// attribute, proficiency or skill index outside its table stores nothing.

#include <cmath>

#include "campaign/campaign_numbers.h"
#include "campaign/economy/troop_costs.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/troops/troop_levels.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// Kept as 64 bits because it goes out through store, not store_int.
constexpr int64_t kTen = 10;
// One past the last valid index: attributes 0 to 3 are answered, 4 is not.
constexpr int32_t kAttributeEnd = 4;
// Likewise exclusive: proficiencies run from 0 to 6.
constexpr int32_t kProficiencyEnd = 7;
// The kind an empty slot holds, so counting slots of this kind counts the free ones.
constexpr int32_t kNoItem = -1;
// Scales hit point shares and faction relations alike to whole percentages.
constexpr float kPercent = 100.0f;
// A wounded hero counts this share of his missing hit points as wounds.
constexpr float kHeroWoundShare = 0.15f;

// The troop of operand i after the troop check; null when it fails.
const script::Troop* checked_troop_operand(const script::OperationCall& call, int32_t operand)
{
    // The check comes before the lookup so that a bad id is reported. A caller that gets null just
    // returns, and the script's destination keeps its old value.
    return script::check_troop_id(call.ints[operand]) ? script::find_troop(call.ints[operand]) : nullptr;
}

// Counts slots, not what a slot may hold several of: three slots of one kind give 3.
int32_t count_slots_holding(const script::ItemSlot* slots, int32_t n, int32_t kind)
{
    int32_t count = 0;
    for (int32_t i = 0; i < n; ++i)
        count += slots[i].kind == kind ? 1 : 0;
    return count;
}

void store_gold(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop_operand(call, 1))
        call.store_int(troop->gold);
}

// Reads no operand and needs no campaign; two opcodes in the table share it.
void store_ten(script::OperationCall& call) { call.store(kTen); }

// The item kind comes before the troop here, so the troop is operand 2, unlike in most of the
// queries in this file.
void store_item_count(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop_operand(call, 2);
    if (!troop)
        return;
    // Inventory and equipment are added up: two in the inventory and one worn give 3.
    call.store_int(count_slots_holding(troop->inventory.data(), script::kInventorySlotCount, call.ints[1]) +
                   count_slots_holding(troop->equipment.data(), script::kEquipmentSlotCount, call.ints[1]));
}

// Equipment slots are left out, so an empty weapon or armour slot does not count as free room.
void store_free_inventory_slots(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop_operand(call, 1))
        call.store_int(count_slots_holding(troop->inventory.data(), script::kInventorySlotCount, kNoItem));
}

// The skill is operand 1 and the troop operand 2. The troop is checked first, so a bad one is
// reported whatever the skill index is.
void store_skill_level(script::OperationCall& call)
{
    if (checked_troop_operand(call, 2) && script::is_valid_skill(call.ints[1]))
        call.store_int(campaign::get_troop_skill_level(call.ints[2], call.ints[1], true));
}

void store_level(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop_operand(call, 1))
        call.store_int(troop->level);
}

// An index outside 0 to 3 stores nothing, so the destination keeps what it held.
void store_attribute(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop_operand(call, 1);
    if (troop && call.ints[2] >= 0 && call.ints[2] < kAttributeEnd)
        call.store_int(troop->get_attribute(call.ints[2]));
}

void store_faction(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop_operand(call, 1))
        call.store_int(troop->faction);
}

// Absolute hit points, or the percentage of the maximum (0 for a maximum of 0).
void store_hit_points(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop_operand(call, 1);
    if (!troop)
        return;
    // A nonzero operand asks for absolute hit points; 0 asks for the percentage.
    if (call.values[2] != 0) {
        call.store_int(campaign::saturate_to_i32(troop->hit_points));
        return;
    }
    // The test for a maximum above 0 keeps the division from dividing by zero. With 35 hit points
    // out of 50 the result is 70.
    const int32_t maximum = troop->get_max_hit_points();
    call.store_int(maximum > 0 ? campaign::saturate_to_i32(troop->hit_points * kPercent / static_cast<float>(maximum))
                               : 0);
}

// The value is brought into the 32-bit range before it is stored; an index outside 0 to 6 stores
// nothing.
void store_proficiency(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop_operand(call, 1);
    if (troop && call.ints[2] >= 0 && call.ints[2] < kProficiencyEnd)
        call.store_int(campaign::saturate_to_i32(troop->get_proficiency(call.ints[2])));
}

// A hero's wounds are a share of his missing hit points, a regular stack's its wounded.
void store_main_party_wounds(script::OperationCall& call)
{
    // Without a main party nothing is stored, which differs from storing 0 for a party with no
    // wounds.
    campaign::Game* game = campaign::game();
    const campaign::Party* party = game ? game->get_main_party() : nullptr;
    if (!party)
        return;
    int32_t wounds = 0;
    for (int32_t i = 0; i < party->stack_count; ++i) {
        const campaign::PartyStack& stack = party->get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        // Prisoners do not count as the party's wounded, and a stack whose troop cannot be found
        // is passed over before the troop is read.
        if (stack.is_prisoner() || !troop)
            continue;
        if (troop->is_hero()) {
            const float missing = static_cast<float>(troop->get_max_hit_points()) - troop->hit_points;
            // Rounded up, so even a slightly hurt hero counts: 10 missing points give 1.5 and so 2
            // wounds, 1 missing point gives 1, and full health gives 0.
            wounds += campaign::saturate_to_i32(std::ceil(missing * kHeroWoundShare));
        } else {
            wounds += stack.wounded;
        }
    }
    call.store_int(wounds);
}

// Reads the first faction's own list of relations at the second one's index, so the order of the
// operands decides whose view is stored.
void store_faction_relation(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !script::check_faction_id(call.ints[1]) || !script::check_faction_id(call.ints[2]))
        return;
    const campaign::Faction* a = game->find_faction(call.ints[1]);
    // The size test guards against a list shorter than the number of factions. Relations are kept
    // as fractions and stored as rounded percentages: 0.25 becomes 25 and -0.4 becomes -40.
    if (a && static_cast<size_t>(call.ints[2]) < a->relations.size())
        call.store_int(campaign::round_to_i32(a->relations[static_cast<size_t>(call.ints[2])] * kPercent));
}

// The price comes from the kind itself, with no item's condition or merchant's terms applied.
void store_item_kind_price(script::OperationCall& call)
{
    if (!script::check_item_kind_id(call.ints[1]))
        return;
    if (const script::ItemKind* kind = script::find_item_kind(call.ints[1]))
        call.store_int(kind->price);
}

// The lookup serves only as the check; the cost is then worked out from the troop id.
void store_join_cost(script::OperationCall& call)
{
    if (checked_troop_operand(call, 1))
        call.store_int(campaign::get_troop_join_cost(call.ints[1]));
}

// store_ten has two rows, one for each of its opcodes.
constexpr OperationEntry kCampaignTroopQueriesTable[] = {
    {script::kOpStoreTroopGold, store_gold},
    {script::kOpStoreTen, store_ten},
    {script::kOpStoreTenAgain, store_ten},
    {script::kOpStoreTroopItemCount, store_item_count},
    {script::kOpStoreTroopFreeInventorySlots, store_free_inventory_slots},
    {script::kOpStoreTroopSkillLevel, store_skill_level},
    {script::kOpStoreTroopLevel, store_level},
    {script::kOpStoreTroopAttribute, store_attribute},
    {script::kOpStoreTroopFaction, store_faction},
    {script::kOpStoreTroopHitPoints, store_hit_points},
    {script::kOpStoreTroopProficiency, store_proficiency},
    {script::kOpStoreMainPartyWounds, store_main_party_wounds},
    {script::kOpStoreFactionRelation, store_faction_relation},
    {script::kOpStoreItemKindPrice, store_item_kind_price},
    {script::kOpStoreTroopJoinCost, store_join_cost},
};
// Adding a query means changing both this table and the opcode list, or the build stops here.
static_assert(entries_match(kCampaignTroopQueriesTable, kCampaignTroopQueryOpcodes));

}  // namespace

// Hands out a view of the constant table, with no copy made.
std::span<const OperationEntry> campaign_troop_query_operations() { return kCampaignTroopQueriesTable; }

}  // namespace zyn::operations
