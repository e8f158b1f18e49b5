/*
 * Fills the UI manager's tooltip panel with coloured lines that describe one item.
 * show_item_description clears and places the panel, then calls the helpers one after another;
 * each of them appends through add_line, so the order of the calls is the order of the lines on
 * screen. Helpers stay silent about values that do not apply, which lets the same sequence serve
 * every kind of item. A weapon with a second mode is described from two neighbouring entries of
 * the kind table, the second being the index after the first.
 */
#include "campaign/economy/item_description.h"

#include <cmath>

#include "campaign/game.h"
#include "core/context/script_registers.h"
#include "core/text/attribute_names.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "script/hooks/engine_hooks.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr float kDescriptionTextScale = 0.024f;
constexpr float kDescriptionNameScale = 0.025f;
constexpr float kDescriptionClassScale = 0.021f;
constexpr float kDescriptionWeightScale = 0.022f;
constexpr int32_t kDescriptionPlacement = 0;
constexpr int32_t kDescriptionExtraLines = 8;
// Weights at or below this get no weight line, so a float that is almost zero counts as
// weightless.
constexpr float kDescriptionNoWeight = 0.00001f;
constexpr int32_t kDescriptionDefaultAccuracy = 99;

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kNameColour = 0xFFF0E0D0;
constexpr uint32_t kClassColour = 0xFFC0B0E0;
constexpr uint32_t kThrownClassColour = 0xFFE0B0E0;
constexpr uint32_t kPriceColour = 0xFFCCBB33;
constexpr uint32_t kAccuracyColour = 0xFFEEBBFE;
constexpr uint32_t kDamageColour = 0xFFFFB0A0;
constexpr uint32_t kHorseArmourColour = 0xFFDDDDFF;
constexpr uint32_t kRequirementMetColour = 0xFF66FF44;
constexpr uint32_t kRequirementUnmetColour = 0xFFEE4444;
constexpr uint32_t kBonusColour = 0xFFBBFF22;
constexpr uint32_t kRestrictionColour = 0xFFFF6600;
constexpr uint32_t kUnbalancedColour = 0xFFEE8800;
constexpr uint32_t kCrushColour = 0xFFFFCC00;
// OR-ed into a colour given by the module so that it is fully opaque: 0x0000FF00 becomes
// 0xFF00FF00.
constexpr uint32_t kOpaque = 0xFF000000;

constexpr uint64_t kFlagCannotBlock = 1ull << 14;
constexpr uint64_t kFlagNoHorseback = 1ull << 20;
constexpr uint64_t kFlagBonusAgainstShields = 1ull << 26;
// This bit and bit 20 lead to the same horseback line, which appears once even when both are set.
constexpr uint64_t kFlagNoHorsebackToo = 1ull << 28;
constexpr uint64_t kFlagCrushThrough = 1ull << 32;
constexpr uint64_t kFlagUnbalanced = 1ull << 35;

constexpr int32_t kDamageBlunt = 2;
constexpr int32_t kDamagePierce = 1;

// Relies on the melee types being numbered without a gap from one-handed to polearm. A type
// inserted between them would count as melee here and in the headers and reach line.
bool is_melee_type(int32_t type) { return type >= script::kItemTypeOneHanded && type <= script::kItemTypePolearm; }

// Goods are left out because they show a count only when flagged for it; add_amount_line tests
// that case itself.
bool has_count(int32_t type)
{
    return type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeThrown ||
           type == script::kItemTypeBullets;
}

bool is_shooting_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypePistol ||
           type == script::kItemTypeMusket;
}

// The cast keeps the colour's bits and changes only the type the panel takes, so 0xFFFFFFFF is
// passed as -1.
void add_line(const core::EngineString& text, uint32_t argb, float scale = kDescriptionTextScale)
{
    ui::ui_manager().add_tooltip_line(text, static_cast<int32_t>(argb), true, scale);
}

// The result is used as a printf-style format, so its placeholders must agree in number, order and
// type with the arguments the caller formats.
const char* format_of(const char* key, const char* original)
{
    return core::language_table().find_format(core::EngineString(key), original);
}

core::EngineString localized(const char* key) { return core::localize(core::EngineString(key)); }

core::EngineString with_number(const char* key, const char* original, int32_t value)
{
    return core::EngineString::format(format_of(key, original), value);
}

core::EngineString with_two_numbers(const char* key, const char* original, int32_t first, int32_t second)
{
    return core::EngineString::format(format_of(key, original), first, second);
}

// The kind after this one, when this weapon has a second mode described by it.
const script::ItemKind* second_mode_of(int32_t kind_index, const script::ItemKind& kind)
{
    if (!kind.has_flag(script::kItemFlagNextIsAlternate))
        return nullptr;
    // Callers test the result for null, which covers both a kind without the flag and a lookup
    // that finds nothing at the next index.
    return script::find_item_kind(kind_index + 1);
}

// Any value other than 1 and 2 reads as cut.
core::EngineString damage_type_text(int32_t damage_type)
{
    if (damage_type == kDamageBlunt)
        return localized("ui_blunt_short");
    if (damage_type == kDamagePierce)
        return localized("ui_pierce_short");
    return localized("ui_cut_short");
}

// Adds up to two lines, swing before thrust, and leaves out a damage of zero. It works from the
// slot alone, so add_weapon_lines can call it again for a weapon's second mode.
void add_damage_lines(const script::ItemSlot& slot)
{
    const script::ItemKind* kind = slot.find_kind();
    if (!kind)
        return;
    // The damage type text is a temporary string; it lives until the whole add_line statement
    // ends, so the pointer from c_str() is still valid while the line is formatted.
    if (const int32_t swing = slot.get_damage(false); swing != 0)
        add_line(core::EngineString::format(format_of("ui_swing", "Swing: %d%s"), swing,
                                            damage_type_text(kind->get_damage_type(false)).c_str()),
                 kDamageColour);
    const int32_t thrust = slot.get_damage(true);
    if (thrust == 0)
        return;
    const int32_t type = kind->get_type();
    // For these types the thrust value stands for the shot or throw, so the word "Thrust" would
    // mislead. Bows and firearms count here as well as their ammunition.
    const bool missile = type == script::kItemTypeArrows || type == script::kItemTypeBolts ||
                         type == script::kItemTypeThrown || type == script::kItemTypeBullets || is_shooting_type(type);
    const char* key = "ui_thrust";
    const char* original = "Thrust: %d%s";
    // A missile weapon with a second mode says "Ranged damage" to set this line apart from the
    // lines of the other mode that add_weapon_lines puts below it. A plain bow or a stack of
    // arrows says "Damage", and a sword keeps "Thrust".
    if (missile && kind->has_flag(script::kItemFlagNextIsAlternate)) {
        key = "ui_ranged_damage";
        original = "Ranged damage: %d%s";
    } else if (missile) {
        key = "ui_damage";
        original = "Damage: %d%s";
    }
    add_line(core::EngineString::format(format_of(key, original), thrust,
                                        damage_type_text(kind->get_damage_type(true)).c_str()),
             kDamageColour);
}

void add_speed_rating(const script::ItemSlot& slot)
{
    if (const int32_t speed = slot.get_speed_rating(); speed != 0)
        add_line(with_number("ui_speed_rating", "Speed rating: %d", speed), kWhite);
}

// Names the class near the top of the panel. Two melee modes are joined with a slash, and a thrown
// weapon with a second mode reads "Thrown or" followed by that mode's class. Other types get no
// header.
void add_class_header(const script::ItemSlot& slot, const script::ItemKind& kind)
{
    const int32_t type = kind.get_type();
    const script::ItemKind* second = second_mode_of(slot.kind, kind);
    if (is_melee_type(type)) {
        core::EngineString header = get_weapon_class_text(slot.kind);
        // The second class is joined only when it is melee, since get_weapon_class_text returns an
        // empty string for other types and the header would end in a bare slash.
        if (second && is_melee_type(second->get_type()))
            header = header.concat_cstr("/").concat(get_weapon_class_text(slot.kind + 1));
        add_line(header, kClassColour, kDescriptionClassScale);
    } else if (type == script::kItemTypeThrown && second) {
        add_line(core::EngineString::format(format_of("ui_thrown_or_s", "Thrown or %s"),
                                            get_weapon_class_text(slot.kind + 1).c_str()),
                 kThrownClassColour, kDescriptionClassScale);
    }
}

void add_amount_line(const script::ItemSlot& slot, const script::ItemKind& kind)
{
    const int32_t type = kind.get_type();
    const bool counted_goods = type == script::kItemTypeGoods && kind.has_flag(script::kItemFlagShowsAmount);
    if (has_count(type) || counted_goods) {
        // The slot records what has been used, so the count left is the difference: a maximum of
        // 30 with 12 used shows "(18 / 30)".
        const int32_t max = slot.get_max_ammo();
        add_line(core::EngineString::format("(%d / %d)", max - slot.get_used_amount(), max), kWhite);
    } else if (type == script::kItemTypeShield) {
        add_line(core::EngineString::format("(%d / %d)", slot.get_current_hit_points(), slot.get_hit_points()), kWhite);
    }
}

// Chooses one price from where the item lies. Outside the panes a script's percentage decides;
// within them an item that crossed sides shows the stored price and any other item the trade
// price.
void add_price_lines(const script::ItemSlot& slot, const ItemDescriptionPlace& place)
{
    if (place.pane == ItemDescriptionPlace::kNoPane) {
        // A share of zero is not shown as a price of 0 but as two lines, one marking a default
        // item and one saying that it is free.
        if (place.percent == 0) {
            add_line(localized("ui_default_item"), kPriceColour);
            add_line(localized("ui_buying_price_free"), kPriceColour);
        } else {
            // Multiplying before dividing keeps the fraction until the end: a price of 45 at 50
            // percent is 2250 / 100, shown as 22. Dividing first would turn every share below 100
            // percent into 0.
            add_line(with_number("ui_buying_price", "Buying price: %d", slot.get_price() * place.percent / 100),
                     kPriceColour);
        }
        return;
    }
    // In the second troop's inventory the player is the one who would pay. A traded item there
    // came from the player's side, so the line speaks of reclaiming it.
    if (place.pane == ItemDescriptionPlace::kOtherPane) {
        add_line(place.traded ? with_number("ui_reclaim_price", "Reclaim price: %d", place.stored_price)
                              : with_number("ui_buying_price", "Buying price: %d", place.trade_price),
                 kPriceColour);
        return;
    }
    // The remaining panes are the player's side, where a traded item came from the other troop and
    // can be returned at the stored price.
    add_line(place.traded ? with_number("ui_return_price", "Return price: %d", place.stored_price)
                          : with_number("ui_sell_price", "Sell price: %d", place.trade_price),
             kPriceColour);
}

void add_armour_lines(const script::ItemSlot& slot)
{
    if (const int32_t head = slot.get_head_armor(); head != 0)
        add_line(with_number("ui_plus_value_to_head_armor", "+%d to head armor", head), kWhite);
    if (const int32_t body = slot.get_body_armor(); body != 0)
        add_line(with_number("ui_plus_value_to_body_armor", "+%d to body armor", body), kWhite);
    if (const int32_t leg = slot.get_leg_armor(); leg != 0)
        add_line(with_number("ui_plus_value_to_leg_armor", "+%d to leg armor", leg), kWhite);
}

// Writes one block of damage and speed for the weapon and, when it has a second mode, another
// block for that mode below it.
void add_weapon_lines(const script::ItemSlot& slot, const script::ItemKind& kind)
{
    const int32_t type = kind.get_type();
    const script::ItemKind* second = second_mode_of(slot.kind, kind);
    // With two melee modes each block needs its own class title, otherwise two sets of swing and
    // thrust lines would follow each other with nothing to tell them apart.
    if (is_melee_type(type) && second && is_melee_type(second->get_type()))
        add_line(get_weapon_class_text(slot.kind), kClassColour, kDescriptionClassScale);
    add_damage_lines(slot);
    // Shooting weapons keep their accuracy in the leg_armor field, and a zero there is shown as
    // the default of 99. This is why leg_armor must not be read as armour without first checking
    // the type.
    if (is_shooting_type(type))
        add_line(with_number("ui_accuracy", "Accuracy: %d",
                             kind.leg_armor != 0 ? kind.leg_armor : kDescriptionDefaultAccuracy),
                 kAccuracyColour);
    add_speed_rating(slot);
    if (!second)
        return;
    // The second mode is the next kind with the same slot word, so its values are read with the
    // same per-item state as the first.
    const script::ItemSlot second_slot(slot.kind + 1, slot.word);
    // A second mode that is not melee gets no title, because its class text would be empty.
    if (is_melee_type(second->get_type()))
        add_line(get_weapon_class_text(slot.kind + 1), kClassColour, kDescriptionClassScale);
    add_damage_lines(second_slot);
    add_speed_rating(second_slot);
}

void add_shield_lines(const script::ItemSlot& slot, const script::ItemKind& kind)
{
    add_line(with_number("ui_resistance", "Resistance: %d", slot.get_body_armor()), kWhite);
    // Whole centimetres: width twice the length field, height the two
    // fields together; computed in floats, 0.9 + 0.4 m would show 129.
    const int32_t length = kind.weapon_length;
    // For shields the missile_speed field holds a size, not a speed.
    const int32_t height = kind.missile_speed;
    // A length of 45 with a height field of 60 shows "Size: 90x105". With a height field of 40, or
    // any value not above the length, only the width is shown, as "Size: 90".
    if (height > length)
        add_line(with_two_numbers("ui_shield_size2", "Size: %dx%d", length * 2, height + length), kWhite);
    else
        add_line(with_number("ui_size", "Size: %d", length * 2), kWhite);
    add_line(with_number("ui_speed_rating", "Speed rating: %d", slot.get_speed_rating()), kWhite);
}

void add_horse_lines(const script::ItemSlot& slot)
{
    add_line(with_number("ui_armor", "Armor: %d", slot.get_body_armor()), kHorseArmourColour);
    add_line(with_number("ui_speed", "Speed: %d", slot.get_horse_speed()), kWhite);
    add_line(with_number("ui_maneuver", "Maneuver: %d", slot.get_horse_maneuver()), kWhite);
    add_line(with_number("ui_charge", "Charge: %d", slot.get_horse_charge()), kWhite);
    add_line(with_two_numbers("ui_hit_points", "Hit points: %d/%d", slot.get_hit_points(), slot.get_hit_points()),
             kWhite);
}

void add_requirement_line(const script::ItemSlot& slot, const script::ItemKind& kind)
{
    const int32_t difficulty = slot.get_difficulty();
    // A difficulty of zero means that there is nothing to require, so no line is added, not even a
    // green one.
    if (difficulty == 0)
        return;
    const script::ItemRequirement requirement = kind.get_requirement();
    core::EngineString name;
    // An attribute takes precedence over a skill. The skill index is checked before it is used on
    // the table; when neither applies the name stays empty.
    if (requirement.attribute >= 0)
        name = core::get_attribute_name(requirement.attribute);
    else if (script::is_valid_skill(requirement.skill))
        name = script::skills()[static_cast<size_t>(requirement.skill)].get_name();
    const Game* campaign = game();
    // Without a campaign the lookup falls back to troop 0. If no troop is found the requirement
    // counts as unmet and is shown in red.
    const script::Troop* player = script::find_troop(campaign ? campaign->player_troop : 0);
    const bool met = player && player->meets_item_difficulty(slot);
    add_line(core::EngineString::format(format_of("ui_requires_value_difficulty", "Requires %s: %d"), name.c_str(),
                                        difficulty),
             met ? kRequirementMetColour : kRequirementUnmetColour);
}

void add_property_lines(const script::ItemKind& kind)
{
    if (kind.has_flag(kFlagBonusAgainstShields))
        add_line(localized("ui_bonus_against_shields"), kBonusColour);
    if (kind.has_flag(kFlagCannotBlock))
        add_line(localized("ui_cant_be_used_to_block"), kRestrictionColour);
    if (kind.has_flag(kFlagNoHorsebackToo) || kind.has_flag(kFlagNoHorseback))
        add_line(localized("ui_cannot_be_used_on_horseback"), kRestrictionColour);
    if (kind.has_flag(kFlagUnbalanced))
        add_line(localized("ui_unbalanced"), kUnbalancedColour);
    if (kind.has_flag(kFlagCrushThrough))
        add_line(localized("ui_can_crush_through_blocks"), kCrushColour);
}

// Asks the module's script for each line index in turn. An index without an answer is skipped
// instead of ending the loop, so a script may answer index 3 while leaving 0 to 2 empty.
void add_module_lines(const script::ItemSlot& slot)
{
    core::ScriptRegisters& registers = core::script_registers();
    for (int32_t line = 0; line < kDescriptionExtraLines; ++line) {
        // The hook hands back the line's colour through this register. Clearing it before each
        // call keeps one line's colour from carrying over to the next.
        registers.trigger_result = 0;
        core::EngineString text;
        if (!script::ask_engine_hook_text(script::kHookGameGetItemExtraText, text,
                                          {slot.kind, line, slot.get_modifier()}))
            continue;
        // Zero means that no colour was given and yields white; a script that wants black has to
        // set some bit outside the colour, such as the alpha.
        const uint32_t colour = registers.trigger_result != 0
                                    ? (static_cast<uint32_t>(registers.trigger_result) | kOpaque)
                                    : kWhite;
        add_line(text, colour);
    }
}

}  // namespace

core::EngineString get_weapon_class_text(int32_t item_kind)
{
    const script::ItemKind* kind = script::find_item_kind(item_kind);
    if (!kind)
        return core::EngineString();
    // The flag changes the text of two types only: a polearm with it is marked as unusable with a
    // shield, and a two-handed weapon without it is described as usable in one hand too.
    // One-handed weapons ignore it.
    const bool restricted = kind->has_flag(script::kItemFlagTwoHandedOnly);
    switch (kind->get_type()) {
    case script::kItemTypePolearm:
        return localized(restricted ? "ui_polearm_no_shield" : "ui_polearm");
    case script::kItemTypeTwoHanded:
        return localized(restricted ? "ui_two_handed" : "ui_two_handed_one_handed");
    case script::kItemTypeOneHanded:
        return localized("ui_one_handed");
    default:
        return core::EngineString();
    }
}

void show_item_description(const script::ItemSlot& slot, core::Vec2 position, const ItemDescriptionPlace& place)
{
    const script::ItemKind* kind = slot.find_kind();
    // Leaving before the reset means that an empty slot does not touch the panel; lines put there
    // earlier stay.
    if (!kind)
        return;
    ui::UiManager& ui = ui::ui_manager();
    ui.reset_tooltip(nullptr, true);
    ui.set_tooltip_position(position, kDescriptionPlacement);
    add_line(slot.get_name(), kNameColour, kDescriptionNameScale);
    add_class_header(slot, *kind);
    add_amount_line(slot, *kind);
    add_price_lines(slot, place);
    if (kind->weight > kDescriptionNoWeight)
        add_line(core::EngineString::format(format_of("ui_weight", "Weight: %.2f"), static_cast<double>(kind->weight)),
                 kWhite, kDescriptionWeightScale);
    const int32_t type = kind->get_type();
    // Armour is tested apart from the chain below, so its lines never depend on which branch of
    // that chain is taken. Weapons, ammunition and shields exclude one another.
    if (kind->is_armor())
        add_armour_lines(slot);
    if (kind->is_weapon())
        add_weapon_lines(slot, *kind);
    else if (kind->is_ammunition())
        add_damage_lines(slot);
    else if (type == script::kItemTypeShield)
        add_shield_lines(slot, *kind);
    // Adding 0.5 and taking the floor rounds to the nearest whole number, halves upward. The reach
    // is that of the first mode only.
    if (is_melee_type(type))
        add_line(with_number("ui_weapon_reach", "Weapon reach: %d",
                             static_cast<int32_t>(std::floor(static_cast<double>(kind->weapon_length) + 0.5))),
                 kWhite);
    if (type == script::kItemTypeHorse)
        add_horse_lines(slot);
    // A description asked for by a script leaves the requirement out, as it belongs to no
    // inventory pane.
    if (place.pane != ItemDescriptionPlace::kNoPane)
        add_requirement_line(slot, *kind);
    add_property_lines(*kind);
    add_module_lines(slot);
}

}  // namespace zyn::campaign
