/*
 * Packs an item's modifier and amount into the slot's word and unpacks them again, using the item
 * kind to decide whether the low bits are units used or hit points. The limits come from the value
 * accessors, which read the modifier out of the same word, so changing the modifier also resets
 * the amount; set a particular amount after the modifier, not before. Naming and random choice
 * start from the same kind lookup, and a failed lookup gives an error text or leaves the slot
 * alone.
 */
#include "script/items/item_slot.h"

#include <algorithm>
#include <cmath>

#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"

namespace zyn::script {

namespace {

constexpr uint32_t kSlotModifierMask = 0xFF000000u;
constexpr uint32_t kUsedMask = 0xFFu;
constexpr uint32_t kHitPointsMask = 0xFFFFu;
constexpr int32_t kRandomSteps = 15817;

// Hit points and used units share the low bits of the word, so a type may be in this list or in
// counts_units, not both.
bool has_hit_points(int32_t type)
{
    return type == kItemTypeHorse || type == kItemTypeShield || type == kItemTypeWithHitPoints;
}

bool counts_units(int32_t type)
{
    switch (type) {
    case kItemTypeArrows:
    case kItemTypeBolts:
    case kItemTypeCrossbow:
    case kItemTypeThrown:
    case kItemTypePistol:
    case kItemTypeMusket:
    case kItemTypeBullets:
        return true;
    default:
        return false;
    }
}

// One draw of rand() % 15817 / 15817 in [0, 1).
double draw_unit() { return static_cast<double>(core::crt_rand() % kRandomSteps) / static_cast<double>(kRandomSteps); }

// How far a candidate quality lies from the wanted one; a candidate on the
// other side of plain counts as much further away.
double quality_distance(float quality, float candidate, bool other_side)
{
    const double distance = std::fabs(static_cast<double>(quality) - static_cast<double>(candidate));
    // The added 3 keeps even a near candidate on the wrong side behind: 0.3 away becomes 4.5,
    // which weighs 1 / 5.5 = 0.18 where the right side would get 1 / 1.3 = 0.77.
    return other_side ? distance * 5.0 + 3.0 : distance;
}

}  // namespace

ItemSlot::ItemSlot(int32_t kind_index) : kind(kind_index), word(0) { init_amount(); }

void ItemSlot::init_amount()
{
    const ItemKind* item = find_kind();
    // Kinds with the keep flag retain their low bits even when set_modifier calls this.
    if (item == nullptr || kind == 0 || item->has_flag(kItemFlagKeepsAmount))
        return;
    const int32_t type = item->get_type();
    // Zero used units means full, whereas hit points store what remains and so start at the
    // maximum.
    if (counts_units(type))
        word &= ~kUsedMask;
    else if (has_hit_points(type))
        word = (word & ~kHitPointsMask) | (static_cast<uint32_t>(get_hit_points()) & kHitPointsMask);
}

void ItemSlot::set_modifier(int32_t modifier)
{
    // The modifier has to be in the word before init_amount runs, because get_hit_points reads it
    // from there. A shield of base 100 given modifier 25 starts at 147.
    word = (word & ~kSlotModifierMask) | (static_cast<uint32_t>(modifier) << 24);
    init_amount();
}

void ItemSlot::set_amount_byte(int32_t used) { word = (word & ~kUsedMask) | (static_cast<uint32_t>(used) & kUsedMask); }

void ItemSlot::set_ammo_left(int32_t amount)
{
    const int32_t max = get_max_ammo();
    // The byte holds what is gone: with a maximum of 30, 12 left stores 18, and 40 left is cut to
    // 30 and stores 0.
    set_amount_byte(amount < 0 ? max : max - std::min(amount, max));
}

int32_t ItemSlot::add_amount(int32_t used)
{
    const int32_t max = get_max_ammo();
    // Summed in 64 bits so that an extreme argument cannot overflow before the clamp.
    const int64_t total = static_cast<int64_t>(get_used_amount()) + used;
    // A negative argument gives units back, stopping at full. With a maximum of 30 and 28 used,
    // adding 5 stores 30 and adding -40 stores 0.
    set_amount_byte(total >= 0 ? static_cast<int32_t>(std::min<int64_t>(total, max)) : 0);
    return max;
}

int32_t ItemSlot::refill_amount(int32_t amount)
{
    const ItemKind* item = find_kind();
    if (item == nullptr || kind == 0)
        return 0;
    const int32_t max = get_max_ammo();
    const int32_t type = item->get_type();
    if (counts_units(type)) {
        // With 12 used, giving back 5 leaves 7 used and giving back 20 leaves 0. A negative amount
        // uses units up, as far as the maximum.
        const int64_t used = static_cast<int64_t>(get_used_amount()) - amount;
        set_amount_byte(amount == 0 || used < 0 ? 0 : static_cast<int32_t>(std::min<int64_t>(max, used)));
    } else if (has_hit_points(type)) {
        // The amount is ignored here; hit points return to the modified maximum.
        set_hit_points(get_hit_points());
    }
    return max;
}

void ItemSlot::set_hit_points(int32_t hit_points)
{
    // get_hit_points is the maximum, not the current value, so this can raise hit points as well
    // as lower them.
    const int32_t value = hit_points < 0 ? 0 : std::min(hit_points, get_hit_points());
    word = (word & ~kHitPointsMask) | (static_cast<uint32_t>(value) & kHitPointsMask);
}

bool ItemSlot::has_ammo_count() const
{
    const ItemKind* item = find_kind();
    return item != nullptr && counts_units(item->get_type());
}

bool ItemSlot::is_type_7() const
{
    const ItemKind* item = find_kind();
    return item != nullptr && item->get_type() == kItemTypeShield;
}

bool ItemSlot::has_flag_bit14() const
{
    const ItemKind* item = find_kind();
    return item != nullptr && item->has_flag(kItemFlagCannotBlock);
}

bool ItemSlot::has_flag_bit31() const
{
    const ItemKind* item = find_kind();
    return item != nullptr && item->has_flag(kItemFlagHideable);
}

core::EngineString ItemSlot::get_name() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return core::EngineString("ERROR: INVALID ITEM");
    core::EngineString item_name = item->get_name();
    item_name.underscores_to_spaces();
    const int32_t modifier = get_modifier();
    // An id outside the modifier table must stop here, before the table is indexed; the item then
    // shows its plain name.
    if (modifier == 0 || !is_valid_item_modifier(modifier))
        return item_name;
    const ItemModifier& record = get_item_modifier(modifier);
    // The pattern comes from module data: only its one "%s" is filled, any
    // other '%' is kept as it is.
    const core::EngineString* translated = core::language_table().find_text(record.id);
    const core::EngineString& pattern = translated != nullptr ? *translated : record.name;
    core::EngineString result;
    const int32_t at = pattern.find(core::EngineString("%s"));
    // Without a place for the item name, the pattern alone becomes the whole name.
    if (at < 0)
        return pattern;
    // For "Old %s" the offset is 4: four bytes are copied, then the item name, then whatever
    // follows offset 6.
    result.append_bytes(pattern.c_str(), at);
    result.append(item_name);
    result.append_bytes(pattern.c_str() + at + 2, pattern.get_length() - at - 2);
    return result;
}

core::EngineString ItemSlot::get_mesh_name() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return core::EngineString("Error: Invalid item");
    return item->get_mesh_name(get_modifier());
}

void ItemSlot::choose_random_modifier(float quality)
{
    const ItemKind* item = find_kind();
    // About one call in ten ends here with the present modifier kept, not reset to plain. An
    // invalid kind returns before drawing, so it does not advance the random sequence.
    if (item == nullptr || draw_unit() < 0.1)
        return;
    const bool above_plain = quality > 1.001f;
    const bool below_plain = quality < 0.999f;
    // Plain competes as a candidate with factor 1: quality 1 gives it weight 1, quality 1.2 gives
    // 1 / (0.2 * 5 + 3 + 1) = 0.2.
    const double plain_weight = 1.0 / (quality_distance(quality, 1.0f, above_plain || below_plain) + 1.0);

    double weights[kItemModifierCount] = {};
    double total = plain_weight;
    for (int32_t i = 0; i < kItemModifierCount; ++i) {
        if (((item->modifiers >> i) & 1) == 0)
            continue;
        const ItemModifier& modifier = get_item_modifier(i);
        // A modifier with a price factor of about 1 counts as the other side whichever way the
        // quality leans.
        const bool other_side = (above_plain && modifier.price_factor < 1.001f) ||
                                (below_plain && modifier.price_factor > 0.999f);
        // A larger rarity value makes the modifier more likely, not less.
        weights[i] = static_cast<double>(modifier.rarity) /
                     (quality_distance(quality, modifier.price_factor, other_side) + 1.0);
        total += weights[i];
    }

    const double pick = draw_unit() * total;
    // The pick falls in one of several adjoining ranges, plain first. With plain 0.2 and weights
    // 0.5 and 0.3, a pick of 0.6 takes the first modifier and 0.8 the second.
    if (pick <= plain_weight)
        return;
    double sum = plain_weight;
    for (int32_t i = 0; i < kItemModifierCount; ++i) {
        if (((item->modifiers >> i) & 1) == 0)
            continue;
        sum += weights[i];
        if (pick < sum) {
            set_modifier(i);
            return;
        }
    }
}

}  // namespace zyn::script
