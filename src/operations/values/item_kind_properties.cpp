// What scripts read of an item kind: its weight, price, armour, hit points,
// length, speeds, ammunition, abundance and damage, and tests of its flag
// and capability words, its modifiers and its factions. Every one checks the
// item kind first; a failed check reports its error and stores nothing.

#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_kind.h"

namespace zyn::operations {

namespace {

// A damage word holds its amount in bits 0 to 7 and its type in bits 8 and 9. For example, 542
// (0x21E) is amount 30 with type 2.
constexpr int32_t kItemDamageAmountMask = 0xFF;
constexpr int32_t kItemDamageTypeShift = 8;
constexpr int32_t kItemDamageTypeMask = 3;
constexpr float kItemCentimetresPerUnit = 100.0f;
constexpr uint32_t kItemModifierBitCount = 64;
// A modifier number is cut to its low 8 bits before it is compared with the 64 bits available.
constexpr uint32_t kItemShiftCountMask = 0xFF;

using ItemValue = int64_t (*)(const script::ItemKind& kind);

// The lookup runs only for an id that passed the check. Null covers both a rejected id and a kind
// that was not found, so callers need a single test.
const script::ItemKind* checked_kind(int32_t id)
{
    return script::check_item_kind_id(id) ? script::find_item_kind(id) : nullptr;
}

// The reader is a template argument, so each property gets its own plain handler that fits the
// operation table, and a new property needs only a small reader and an entry. The id is in op1
// because op0 is the destination; the tests further down have no destination and take the id from
// op0.
template <ItemValue Value>
void store_item_value(script::OperationCall& call)
{
    if (const script::ItemKind* kind = checked_kind(call.ints[1]))
        call.store(Value(*kind));
}

// The weight is a float, so it goes out in fixed point: 2.5 with a multiplier of 100 is stored as
// 250.
int64_t weight(const script::ItemKind& k) { return to_fixed_point_truncated(k.weight); }
int64_t price(const script::ItemKind& k) { return k.price; }
int64_t difficulty(const script::ItemKind& k) { return k.difficulty; }
int64_t head_armour(const script::ItemKind& k) { return k.head_armor; }
int64_t body_armour(const script::ItemKind& k) { return k.body_armor; }
int64_t leg_armour(const script::ItemKind& k) { return k.leg_armor; }
int64_t hit_points(const script::ItemKind& k) { return k.hit_points; }
int64_t weapon_length(const script::ItemKind& k) { return k.weapon_length; }
int64_t speed_rating(const script::ItemKind& k) { return k.speed_rating; }
int64_t missile_speed(const script::ItemKind& k) { return k.missile_speed; }
int64_t max_ammo(const script::ItemKind& k) { return k.max_ammo; }
int64_t abundance(const script::ItemKind& k) { return k.abundance; }
int64_t missile_speed_scaled(const script::ItemKind& k)
{
    // The conversion to float comes before the division, which keeps the fraction: 4250 becomes
    // 42.5, stored as 42500 with a multiplier of 1000.
    return to_fixed_point_truncated(static_cast<float>(k.missile_speed) / kItemCentimetresPerUnit);
}
// In units, a weapon without a length counting as one unit long.
int64_t length_scaled(const script::ItemKind& k)
{
    // Only a length of exactly 0 is replaced. With a multiplier of 1000, a length of 150 gives
    // 1500 and a length of 0 gives 1000, whereas weapon_length reports that same 0 unchanged.
    const float length = k.weapon_length == 0 ? 1.0f : static_cast<float>(k.weapon_length) / kItemCentimetresPerUnit;
    return to_fixed_point_truncated(length);
}
// The mask removes the type bits, so a script receives the bare amount; thrust_damage_type reads
// the rest of the same word.
int64_t thrust_damage(const script::ItemKind& k) { return k.thrust_damage & kItemDamageAmountMask; }
int64_t thrust_damage_type(const script::ItemKind& k)
{
    return (k.thrust_damage >> kItemDamageTypeShift) & kItemDamageTypeMask;
}
int64_t swing_damage(const script::ItemKind& k) { return k.swing_damage & kItemDamageAmountMask; }
int64_t swing_damage_type(const script::ItemKind& k)
{
    return (k.swing_damage >> kItemDamageTypeShift) & kItemDamageTypeMask;
}

void item_has_flags(script::OperationCall& call)
{
    // One shared bit is enough: flags 4 against a mask of 6 is true. A mask of 0 is always false.
    // When the item check fails, the condition keeps the value it had.
    if (const script::ItemKind* kind = checked_kind(call.ints[0]))
        call.condition = (kind->flags & static_cast<uint64_t>(call.values[1])) != 0;
}

void item_has_capabilities(script::OperationCall& call)
{
    // The same any-bit rule as item_has_flags, applied to the capability word.
    if (const script::ItemKind* kind = checked_kind(call.ints[0]))
        call.condition = (kind->capabilities & static_cast<uint64_t>(call.values[1])) != 0;
}

void item_has_modifier(script::OperationCall& call)
{
    const script::ItemKind* kind = checked_kind(call.ints[0]);
    if (kind == nullptr)
        return;
    // op1 is a bit number here, not a mask as in the two tests above. 3 asks for bit 3, 259 is cut
    // to 3 as well, and -1 becomes 255.
    const uint32_t bit = static_cast<uint32_t>(call.ints[1]) & kItemShiftCountMask;
    // The range test stands to the left of && so that the shift never gets a count of 64 or more;
    // such numbers give false.
    call.condition = bit < kItemModifierBitCount && ((kind->modifiers >> bit) & 1) != 0;
}

void item_has_faction(script::OperationCall& call)
{
    const script::ItemKind* kind = checked_kind(call.ints[0]);
    // The faction is checked only once the item kind is found, so a bad item does not also report
    // a bad faction. If either check fails, the condition is left untouched.
    if (kind != nullptr && script::check_faction_id(call.ints[1]))
        call.condition = kind->has_faction(call.ints[1]);
}

// The opcodes ending in Again use the same readers as their counterparts, so changing leg_armour,
// for instance, alters the result of both opcodes that store it.
constexpr OperationEntry kItemKindPropertyOperations[] = {
    {script::kOpStoreItemWeight, store_item_value<weight>},
    {script::kOpStoreItemPrice, store_item_value<price>},
    {script::kOpStoreItemDifficulty, store_item_value<difficulty>},
    {script::kOpStoreItemHeadArmour, store_item_value<head_armour>},
    {script::kOpStoreItemBodyArmour, store_item_value<body_armour>},
    {script::kOpStoreItemLegArmour, store_item_value<leg_armour>},
    {script::kOpStoreItemHitPoints, store_item_value<hit_points>},
    {script::kOpStoreItemWeaponLength, store_item_value<weapon_length>},
    {script::kOpStoreItemSpeedRating, store_item_value<speed_rating>},
    {script::kOpStoreItemMissileSpeed, store_item_value<missile_speed>},
    {script::kOpStoreItemMaxAmmo, store_item_value<max_ammo>},
    {script::kOpStoreItemLegArmourAgain, store_item_value<leg_armour>},
    {script::kOpStoreItemMissileSpeedScaled, store_item_value<missile_speed_scaled>},
    {script::kOpStoreItemLengthScaled, store_item_value<length_scaled>},
    {script::kOpStoreItemMissileSpeedAgain, store_item_value<missile_speed>},
    {script::kOpStoreItemSpeedRatingAgain, store_item_value<speed_rating>},
    {script::kOpStoreItemHeadArmourAgain, store_item_value<head_armour>},
    {script::kOpStoreItemAbundance, store_item_value<abundance>},
    {script::kOpStoreItemThrustDamage, store_item_value<thrust_damage>},
    {script::kOpStoreItemThrustDamageType, store_item_value<thrust_damage_type>},
    {script::kOpStoreItemSwingDamage, store_item_value<swing_damage>},
    {script::kOpStoreItemSwingDamageType, store_item_value<swing_damage_type>},
    {script::kOpStoreItemThrustDamageAgain, store_item_value<thrust_damage>},
    {script::kOpItemHasFlags, item_has_flags},
    {script::kOpItemHasCapabilities, item_has_capabilities},
    {script::kOpItemHasModifier, item_has_modifier},
    {script::kOpItemHasFaction, item_has_faction},
};
// Ties the table to its opcode list at compile time, so a mismatch is a build error and not a
// wrong handler at run time.
static_assert(entries_match(kItemKindPropertyOperations, kItemKindPropertyOpcodes));

}  // namespace

std::span<const OperationEntry> item_kind_property_operations() { return kItemKindPropertyOperations; }

}  // namespace zyn::operations
