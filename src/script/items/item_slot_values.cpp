// An item's values with its modifier applied. Each modifier changes a few
// values by a fixed amount; the table below is the whole rule, and every id
// it does not list leaves the values as they are.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "config/battle_settings.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"

namespace zyn::script {

namespace {

// The rows of kEffects are filled by position and may stop early, leaving the rest 0. A field
// inserted in the middle would shift the meaning of every longer row.
struct ModifierEffect {
    int32_t id;
    int16_t hit_points = 0;
    int16_t armor = 0;       // head, body and leg
    int16_t difficulty = 0;  // items other than horses
    int16_t horse_difficulty = 0;
    int16_t speed_rating = 0;
    int16_t damage = 0;
    int16_t horse_maneuver = 0;
    int16_t horse_speed = 0;  // besides the timid and meek bonuses
    int16_t horse_charge = 0;
};

constexpr int32_t kTimidModifier = 33;
constexpr int32_t kMeekModifier = 34;
constexpr int32_t kLargeBagModifier = 42;  // adds 13 % ammunition
constexpr float kLargeBagShare = 0.13f;
// Stands in for a horse whose kind gives 0 hit points.
constexpr int32_t kHorseDefaultHitPoints = 100;

// Fields: id, hit points, armour, difficulty, horse difficulty, speed rating,
// damage, horse maneuver, horse speed, horse charge.
constexpr ModifierEffect kEffects[] = {
    {1, -56, -4, 0, 0, 0, -5},
    {2, 0, -3, 0, 0, 0, -3},
    {3, 0, 0, 0, 0, -3, -3},
    {4, 0, 0, 0, 0, 0, -1},
    {5, -26, -2},
    {7, 0, -1, 0, 0, 0, -2},
    {10, 0, 0, 0, 0, 0, 1},
    {13, 0, 0, 0, 0, 3, 3},
    {14, 0, 0, 0, 0, 0, 4},
    {17, 0, 0, 4, 0, 1, 5},
    {18, 10, 3, 1, 0, -2, 2, 0, 0, 4},
    {19, 0, 0, 2, 0, -3, 3},
    {21, 0, -3},
    {22, 0, -2},
    {24, 0, 1},
    {25, 47, 2},
    {26, 0, 3},
    {27, 83, 4},
    {29, 155, 6},
    {30, 0, 0, 0, 0, 0, 0, -5, -10},
    {31, 0, 0, 0, 0, 0, 0, -2, -4},
    {32, 5, 0, 0, 1},
    {33, 0, 0, 0, -1},
    {35, 0, 0, 0, 0, 0, 0, 1, 2, 1},
    {36, 0, 0, 0, 2, 0, 0, 2, 4, 2},
};

// Unlisted ids, plain 0 among them, get an all-zero record, so callers add its fields without a
// check. Both results have static storage, so the reference stays valid.
const ModifierEffect& effect_of(int32_t modifier)
{
    // The id -1 cannot match a slot's modifier, which is a byte from 0 to 255.
    static const ModifierEffect kNoEffect{-1};
    for (const ModifierEffect& effect : kEffects) {
        if (effect.id == modifier)
            return effect;
    }
    return kNoEffect;
}

// floor, plus one when the fraction exceeds one half: an exact half rounds
// down. Kept within 32 bits, whatever the module's prices.
int32_t round_half_down(double value)
{
    const double whole = std::floor(value);
    // 2.5 stays 2 and 2.51 becomes 3; -2.5 has floor -3 and fraction 0.5, so it becomes -3.
    const double rounded = value - whole > 0.5 ? whole + 1.0 : whole;
    // Clamped while still a double, because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<int32_t>(std::clamp(rounded, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

// These two bonuses come from the battle settings rather than the table. Modifier 33 also has a
// table row, which changes only horse difficulty; 34 has none.
int32_t horse_speed_bonus(int32_t modifier)
{
    if (modifier == kTimidModifier)
        return config::settings::battle.iTimidModifierSpeedBonus;
    if (modifier == kMeekModifier)
        return config::settings::battle.iMeekModifierSpeedBonus;
    return 0;
}

// The member pointer selects which body part's field is read, so all three parts share one rule.
int32_t armor_value(const ItemSlot& slot, int32_t ItemKind::*field)
{
    const ItemKind* kind = slot.find_kind();
    // A kind that does not cover this part stays at 0; a bonus must not create armour there.
    if (kind == nullptr || kind->*field == 0)
        return 0;
    // A penalty stops at 0: base 3 with modifier 1 is 3 - 4, giving 0.
    return std::max(kind->*field + effect_of(slot.get_modifier()).armor, 0);
}

}  // namespace

int32_t ItemSlot::get_hit_points() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return 1;
    int32_t base = item->hit_points;
    if (base == 0) {
        // Zero means the item has no hit points, except for horses, which take the default.
        if (item->get_type() != kItemTypeHorse)
            return 0;
        base = kHorseDefaultHitPoints;
    }
    // A worn item keeps at least 1: base 50 with modifier 1 would be -6 and answers 1.
    return std::max(base + effect_of(get_modifier()).hit_points, 1);
}

int32_t ItemSlot::get_head_armor() const { return armor_value(*this, &ItemKind::head_armor); }
int32_t ItemSlot::get_body_armor() const { return armor_value(*this, &ItemKind::body_armor); }
int32_t ItemSlot::get_leg_armor() const { return armor_value(*this, &ItemKind::leg_armor); }

int32_t ItemSlot::get_difficulty() const
{
    const ItemKind* item = find_kind();
    // An item without a requirement does not gain one from its modifier.
    if (item == nullptr || item->difficulty == 0)
        return 0;
    const ModifierEffect& effect = effect_of(get_modifier());
    // Horses read their own column, so modifier 18 adds 1 to a weapon's difficulty and nothing to
    // a horse's.
    return item->difficulty + (item->get_type() == kItemTypeHorse ? effect.horse_difficulty : effect.difficulty);
}

int32_t ItemSlot::get_speed_rating() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return 100;
    if (item->speed_rating == 0)
        return 0;
    return item->speed_rating + effect_of(get_modifier()).speed_rating;
}

int32_t ItemSlot::get_damage(bool thrust) const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return 0;
    // Only the low eight bits are the amount, so 0x11E counts as 30. The mask comes before the
    // zero test, so an item whose low byte is 0 gets no damage bonus.
    const int32_t base = item->get_damage(thrust) & 0xFF;
    return base == 0 ? 0 : base + effect_of(get_modifier()).damage;
}

int32_t ItemSlot::get_horse_maneuver() const
{
    const ItemKind* item = find_kind();
    // Maneuver is read from the same field as the speed rating but takes a different modifier
    // column, so the caller must pick the accessor that suits the item type.
    if (item == nullptr || item->speed_rating == 0)
        return 0;
    return std::max(item->speed_rating + effect_of(get_modifier()).horse_maneuver, 1);
}

int32_t ItemSlot::get_horse_speed() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr || item->missile_speed == 0)
        return 0;
    const int32_t modifier = get_modifier();
    // The table change and the settings bonus are summed before the floor of 1 is applied. The
    // base is the kind's missile speed field.
    return std::max(item->missile_speed + effect_of(modifier).horse_speed + horse_speed_bonus(modifier), 1);
}

int32_t ItemSlot::get_horse_charge() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return 0;
    // Values below 1 are returned as they are, so a modifier cannot give charge to a kind that has
    // none.
    if (item->thrust_damage < 1)
        return item->thrust_damage;
    return item->thrust_damage + effect_of(get_modifier()).horse_charge;
}

int32_t ItemSlot::get_max_ammo() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr || item->max_ammo == 0)
        return 0;
    if (get_modifier() != kLargeBagModifier)
        return item->max_ammo;
    const float extra = static_cast<float>(item->max_ammo) * kLargeBagShare;
    // At least one unit is added: 30 gives 3.9, rounded to 4, for 34 in all, while 3 gives 0.39,
    // rounded to 0 and raised to 1, for 4.
    return item->max_ammo + std::max(1, round_half_down(extra));
}

int32_t ItemSlot::get_accuracy() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return 100;
    // Accuracy is kept in the leg armour field; 0 there means unspecified and answers 99.
    return item->leg_armor == 0 ? 99 : item->leg_armor;
}

float ItemSlot::get_price_factor() const { return is_empty() ? 1.0f : get_item_modifier(get_modifier()).price_factor; }

int32_t ItemSlot::get_price() const
{
    const ItemKind* item = find_kind();
    if (item == nullptr)
        return 0;
    // An exact half goes down: price 101 at factor 0.5 is 50.5 and answers 50.
    return round_half_down(static_cast<double>(item->price) * static_cast<double>(get_price_factor()));
}

}  // namespace zyn::script
