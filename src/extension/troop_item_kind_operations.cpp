// The extension set's changes to troop records (three script integers,
// flags, skills, attributes, proficiencies) and item kinds (damage, armour,
// speeds, a horse's blood, the trigger's mesh colours, the skeleton).
// Troops and item kinds pass their checks; a failure ends the operation.

#include <algorithm>
#include <memory>
#include <vector>

#include "extension/extension_families.h"
#include "operations/checks/trigger_targets.h"
#include "operations/operand_values.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::extension {

namespace {

constexpr int32_t kIntegerA = 0;
constexpr int32_t kIntegerB = 1;
constexpr int32_t kIntegerC = 2;
constexpr int32_t kSkillCount = 42;
constexpr int32_t kProficiencyEnd = 1000;  // values clamp to 0..999
constexpr int32_t kDamageAmountMask = 0xFF;
constexpr int32_t kDamageTypeShift = 8;
// The trigger of an item's mesh: only there is a mesh set to colour.
constexpr int32_t kItemMeshTrigger = -50;

// Null stands for a failed check, so callers test the pointer before they touch the record.
script::Troop* checked_troop(int32_t id) { return script::check_troop_id(id) ? &script::get_troop(id) : nullptr; }

script::ItemKind* checked_item(int32_t id)
{
    // Null comes back both for a failed check and for a lookup that finds nothing; callers handle
    // the two alike.
    return script::check_item_kind_id(id) ? script::find_item_kind(id) : nullptr;
}

template <int32_t which>
void store_troop_integer(script::OperationCall& call)
{
    // The troop is operand 1 because operand 0 is the destination; after a failed check nothing is
    // stored there.
    if (const script::Troop* troop = checked_troop(call.ints[1]))
        call.store_int(troop->script_integers[which]);
}

// A negative value leaves the integer as it was.
template <int32_t which>
void set_troop_integer(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && call.ints[1] >= 0)
        troop->script_integers[which] = call.ints[1];
}

void troop_has_flags(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop(call.ints[0]);
    // One shared bit is enough: flags 0b0100 against a mask of 0b0101 is true, and a mask of 0 is
    // always false. The mask comes from the 64-bit values, since the 32-bit ints would lose flags
    // above bit 31. A failed troop check makes the condition false.
    call.condition = troop && (troop->flags & static_cast<uint64_t>(call.values[1])) != 0;
}

void set_troop_skill_level(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    // Only the skill's index is checked here; the level goes to set_skill_level() as the script
    // gave it.
    if (troop && call.ints[1] >= 0 && call.ints[1] < kSkillCount)
        troop->set_skill_level(call.ints[1], call.ints[2]);
}

void set_troop_attribute(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && call.ints[1] >= 0 && call.ints[1] < script::kAttributeCount)
        troop->set_attribute(call.ints[1], call.ints[2]);
}

void set_troop_proficiency(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    // The index is checked because it addresses the array directly. The value is clamped rather
    // than refused, so 1500 is stored as 999 and -5 as 0, then converted to the float the record
    // holds.
    if (troop && call.ints[1] >= 0 && call.ints[1] < script::kProficiencyCount)
        troop->proficiencies[static_cast<size_t>(call.ints[1])] = static_cast<float>(
            operations::clamp_to_range(call.ints[2], 0, kProficiencyEnd));
}

// The damage word's amount (bits 0-7) or its type (the bits above), the other part kept.
void set_damage_amount(int32_t& word, int32_t amount)
{
    // With type 2 and amount 5 the word is 0x0205; setting amount 30 gives 0x021E. The amount is
    // masked, not clamped, so 300 (0x12C) becomes 44 (0x2C). Without the mask its higher bits
    // would spill into the type.
    word = (word & ~kDamageAmountMask) | (amount & kDamageAmountMask);
}
void set_damage_type(int32_t& word, int32_t type)
{
    // Setting type 1 on 0x021E gives 0x011E. The shift is done on an unsigned value so that a
    // negative type does not left-shift a signed integer, and bits pushed past the top are
    // dropped.
    word = (word & kDamageAmountMask) |
           static_cast<int32_t>(static_cast<uint32_t>(type) << static_cast<uint32_t>(kDamageTypeShift));
}

// Operands are the item kind and the amount. The helper edits the word in place by reference,
// which is how the damage type survives; the three setters after this one follow the same pattern
// for the other halves.
void set_thrust_amount(script::OperationCall& call)
{
    if (script::ItemKind* item = checked_item(call.ints[0]))
        set_damage_amount(item->thrust_damage, call.ints[1]);
}
void set_thrust_type(script::OperationCall& call)
{
    if (script::ItemKind* item = checked_item(call.ints[0]))
        set_damage_type(item->thrust_damage, call.ints[1]);
}
void set_swing_amount(script::OperationCall& call)
{
    if (script::ItemKind* item = checked_item(call.ints[0]))
        set_damage_amount(item->swing_damage, call.ints[1]);
}
void set_swing_type(script::OperationCall& call)
{
    if (script::ItemKind* item = checked_item(call.ints[0]))
        set_damage_type(item->swing_damage, call.ints[1]);
}

// The member pointer is a template argument, so each field in the table gets its own plain
// function with the signature the table needs. The value is written as given, with no range check,
// negative numbers included.
template <int32_t script::ItemKind::*field>
void set_item_value(script::OperationCall& call)
{
    if (script::ItemKind* item = checked_item(call.ints[0]))
        item->*field = call.ints[1];
}

void set_blood_particles(script::OperationCall& call)
{
    script::ItemKind* item = checked_item(call.ints[0]);
    // Both particle systems must pass before either is written, so one bad id leaves the old pair
    // whole.
    if (item && script::check_particle_system_id(call.ints[1]) && script::check_particle_system_id(call.ints[2]))
        item->hit_effect_psys = {call.ints[1], call.ints[2]};
}

void set_blood_colour(script::OperationCall& call)
{
    // The cast keeps the bit pattern: a script's -1 becomes 0xFFFFFFFF.
    if (script::ItemKind* item = checked_item(call.ints[0]))
        item->hit_effect_color = static_cast<uint32_t>(call.ints[1]);
}

// Mesh number `mesh` of every level of the item trigger's mesh set.
void set_trigger_mesh_colours(script::OperationCall& call)
{
    // Checked before the lookup, so under any other trigger the operation does nothing.
    if (call.trigger_code != kItemMeshTrigger)
        return;
    resources::MetaMesh* set = operations::get_trigger_target_mesh_set(call.trigger_code);
    if (!set)
        return;
    for (int32_t level = 0; level < resources::kMetaMeshLevels; ++level) {
        // A level may have no mesh of this number; it is skipped and the remaining levels are
        // still coloured.
        if (resources::Mesh* mesh = set->get_mesh(level, call.ints[0]))
            mesh->set_vertex_colors(static_cast<uint32_t>(call.ints[1]));
    }
}

// The operand's text with its blanks as underscores, as resource names are written.
core::EngineString resource_name(const script::OperationCall& call, int32_t operand)
{
    // "long sword" is looked up as "long_sword".
    core::EngineString name = operations::get_string_operand(call, operand);
    name.replace_all(core::EngineString(" "), core::EngineString("_"));
    return name;
}

// Copies of the meshes named after the base (from `first` on, at most up
// to `count`, 0: as many as the mesh set has levels) become the item
// trigger's mesh set's levels of their number, with the material and,
// for a colour above 0, its vertex colours.
void add_trigger_mesh_levels(script::OperationCall& call)
{
    // Operands are base name, material name, first level, end level and colour. Both strings are
    // checked before resource_name() reads them.
    if (!operations::check_string_operand(call, 0) || !operations::check_string_operand(call, 1) ||
        call.trigger_code != kItemMeshTrigger)
        return;
    resources::MetaMesh* set = operations::get_trigger_target_mesh_set(call.trigger_code);
    if (!set)
        return;
    resources::ResourceManager& manager = resources::resource_manager();
    const std::vector<resources::Mesh*> found = manager.find_meshes_with_base_name(resource_name(call, 0));
    resources::Material* material = manager.find_material(resource_name(call, 1));
    // This is an exclusive end, not a number of meshes to add: first 1 with operand 3 at 3 fills
    // levels 1 and 2. The set's level count is read once, before add_mesh() is called, so
    // additions cannot lengthen the loop.
    const int32_t end = call.ints[3] == 0 ? set->lod_count : call.ints[3];
    // The same j picks the mesh found and the level it fills, so found[2] becomes level 2 even
    // when the loop starts there. A negative first starts at 0, and a short list of meshes ends
    // the loop early.
    for (int32_t j = std::max(call.ints[2], 0); j < end && j < static_cast<int32_t>(found.size()); ++j) {
        // The manager's mesh is copied because the material and colour set below are meant for
        // this mesh set alone.
        std::unique_ptr<resources::Mesh> copy = found[static_cast<size_t>(j)]->create_copy();
        // With no material found the copy is still added, keeping what create_copy() gave it.
        if (material)
            copy->set_material(material);
        if (call.ints[4] > 0)
            copy->set_vertex_colors(static_cast<uint32_t>(call.ints[4]));
        // Ownership passes to the mesh set here, so any change to the copy has to come before this
        // call.
        set->add_mesh(j, std::move(copy));
    }
}

void set_item_skeleton(script::OperationCall& call)
{
    script::ItemKind* item = checked_item(call.ints[0]);
    // Operand 1 is a string register's number, so it is range-checked before the string is read.
    if (!item || !script::check_register_id(call.ints[1]))
        return;
    // The name is used exactly as written; unlike mesh and material names it does not go through
    // resource_name(), so blanks stay blanks. If no skeleton has that name, the item keeps its
    // present one and the script error quotes the name.
    const core::EngineString& name = operations::get_string_operand(call, 1);
    if (resources::Skeleton* skeleton = resources::resource_manager().find_skeleton(name))
        item->horse_skeleton = skeleton;
    else
        script::report_script_error("Failed to get skeleton model %s", name.c_str());
}

// Each row ties an opcode to its handler. The template rows are separate instances, so the integer
// or field is fixed at compile time and the handler needs no extra operand.
constexpr operations::OperationEntry kTroopItemKindOperationsTable[] = {
    {script::kOpStoreTroopIntegerA, store_troop_integer<kIntegerA>},
    {script::kOpSetTroopIntegerA, set_troop_integer<kIntegerA>},
    {script::kOpStoreTroopIntegerB, store_troop_integer<kIntegerB>},
    {script::kOpSetTroopIntegerB, set_troop_integer<kIntegerB>},
    {script::kOpStoreTroopIntegerC, store_troop_integer<kIntegerC>},
    {script::kOpSetTroopIntegerC, set_troop_integer<kIntegerC>},
    {script::kOpTroopHasFlags, troop_has_flags},
    {script::kOpSetTroopSkillLevel, set_troop_skill_level},
    {script::kOpSetTroopAttribute, set_troop_attribute},
    {script::kOpSetTroopProficiency, set_troop_proficiency},
    {script::kOpSetItemThrustAmount, set_thrust_amount},
    {script::kOpSetItemThrustType, set_thrust_type},
    {script::kOpSetItemSwingAmount, set_swing_amount},
    {script::kOpSetItemSwingType, set_swing_type},
    {script::kOpSetItemHeadArmour, set_item_value<&script::ItemKind::head_armor>},
    {script::kOpSetItemBodyArmour, set_item_value<&script::ItemKind::body_armor>},
    {script::kOpSetItemLegArmour, set_item_value<&script::ItemKind::leg_armor>},
    {script::kOpSetItemSpeedRating, set_item_value<&script::ItemKind::speed_rating>},
    {script::kOpSetItemMissileSpeed, set_item_value<&script::ItemKind::missile_speed>},
    {script::kOpSetItemBloodParticles, set_blood_particles},
    {script::kOpSetItemBloodColour, set_blood_colour},
    {script::kOpSetTriggerMeshColours, set_trigger_mesh_colours},
    {script::kOpAddTriggerMeshLevels, add_trigger_mesh_levels},
    {script::kOpSetItemSkeleton, set_item_skeleton},
};
// The build stops if the table and the opcode list disagree, so a new operation has to be entered
// in both.
static_assert(operations::entries_match(kTroopItemKindOperationsTable, kTroopItemKindOpcodes));

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run and
// nothing is copied.
std::span<const operations::OperationEntry> troop_item_kind_operations() { return kTroopItemKindOperationsTable; }

}  // namespace zyn::extension
