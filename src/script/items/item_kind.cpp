/*
 * Loads the item kinds into one global table and answers questions about a kind, largely from the
 * type in the low byte of its flags. Loading goes from read_item_kinds through read_record_table
 * to ItemKind::read, which takes the fields of one record in file order. After that a kind is
 * known by its table index, and the queries only read its fields, the settings or the language
 * table. Clearing the table destroys the kinds, so no reference to one may be kept across it.
 */
#include "script/items/item_kind.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "script/records/record_table.h"
#include "script/records/record_warning.h"

namespace zyn::script {

namespace detail {

// Each kind is allocated on its own, so its address stays the same when the vector grows.
std::vector<std::unique_ptr<ItemKind>> g_item_kind_table;

}  // namespace detail

namespace {

bool type_is_one_of(int32_t type, std::initializer_list<int32_t> types)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

void read_factions(ItemKind& item, core::TextFileReader& reader, int32_t index)
{
    int32_t count = 0;
    reader.read_int(count);
    if (count < 0 || count > kMaxItemFactions) {
        warn_about_record(reader, "item kind", index, item.id, "%d factions, the list holds %d; %s", count,
                          kMaxItemFactions, count < 0 ? "read as none" : "the first 16 are kept");
    }
    item.faction_count = std::clamp(count, 0, kMaxItemFactions);
    // Runs to the count in the file, not the clamped one, so that surplus ids are consumed and the
    // triggers after them are read from the right place. A count of 18 reads 18 ids and keeps 16;
    // a negative count reads none.
    for (int32_t i = 0; i < count; ++i) {
        int32_t faction = 0;
        reader.read_int(faction);
        if (i < kMaxItemFactions)
            item.factions[static_cast<size_t>(i)] = faction;
    }
}

}  // namespace

ItemKind::ItemKind() : triggers(core::kCampaignClock) {}

void ItemKind::read(core::TextFileReader& reader, int32_t version, int32_t index)
{
    // The id keeps its underscores, unlike the two names, because it is the key for
    // find_item_kind_by_id and the language table.
    reader.read_string(id);
    reader.read_string(name);
    name.underscores_to_spaces();
    reader.read_string(plural_name);
    plural_name.underscores_to_spaces();

    reader.read_int(variation_count);
    // The loop below indexes the 16 variations directly, so a greater count must not reach it. A
    // negative count is read as none.
    if (variation_count > kMaxItemVariations)
        core::fatal_error("Error too many variation on mesh %s", name.c_str());
    variation_count = std::max(variation_count, 0);
    // Drops meshes built for an earlier record, which would not match the mesh names read next.
    variation_meshes = {};
    for (int32_t i = 0; i < variation_count; ++i) {
        ItemVariation& variation = variations[static_cast<size_t>(i)];
        reader.read_string(variation.mesh_name);
        reader.read_uint64(variation.mask);
    }

    reader.read_uint64(flags);
    reader.read_uint64(capabilities);
    reader.read_int(price);
    reader.read_uint64(modifiers);
    reader.read_float(weight);
    // The order of this list is the order of the numbers in the file, which differs from the order
    // of the members. Reordering it would put values into the wrong fields without an error.
    for (int32_t* field : {&abundance, &head_armor, &body_armor, &leg_armor, &difficulty, &hit_points, &speed_rating,
                           &missile_speed, &weapon_length, &max_ammo, &thrust_damage, &swing_damage})
        reader.read_int(*field);

    // Files up to version 2 have no faction list, and a count of 0 makes has_faction true for
    // every faction. A version 2 record still has triggers.
    faction_count = 0;
    if (version > 2)
        read_factions(*this, reader, index);
    if (version > 1)
        triggers.read(reader, core::EngineString::format("Item Kind [%d] %s", index, id.c_str()).c_str());

    // Not in the file: scripts change it, so reading a record puts it back to neutral.
    price_multiplier = 1.0f;
}

float ItemKind::get_length_m() const { return weapon_length == 0 ? 1.0f : static_cast<float>(weapon_length) / 100.0f; }

// The code is split over two bit fields and ranges over 0..127. Capabilities of 0x150000000 have
// low 5 and high 1, which gives 1 x 16 + 5 = 21.
int32_t ItemKind::get_carry_code() const
{
    const int32_t low = static_cast<int32_t>((capabilities >> 28) & 0xF);
    const int32_t high = static_cast<int32_t>((capabilities >> 32) & 0x7);
    return high * 16 + low;
}

bool ItemKind::is_missile_item() const
{
    return type_is_one_of(get_type(), {kItemTypeArrows, kItemTypeBolts, kItemTypeThrown, kItemTypeBullets});
}

// Thrown weapons are left out: they count as missile items and as weapons, but not as ammunition
// for another weapon.
bool ItemKind::is_ammunition() const
{
    return type_is_one_of(get_type(), {kItemTypeArrows, kItemTypeBolts, kItemTypeBullets});
}

bool ItemKind::is_type_9_16_17() const
{
    return type_is_one_of(get_type(), {kItemTypeCrossbow, kItemTypePistol, kItemTypeMusket});
}

bool ItemKind::is_weapon() const
{
    return type_is_one_of(get_type(), {kItemTypeOneHanded, kItemTypeTwoHanded, kItemTypePolearm, kItemTypeBow,
                                       kItemTypeCrossbow, kItemTypeThrown, kItemTypePistol, kItemTypeMusket});
}

bool ItemKind::is_ranged_weapon() const
{
    return type_is_one_of(get_type(),
                          {kItemTypeBow, kItemTypeCrossbow, kItemTypeThrown, kItemTypePistol, kItemTypeMusket});
}

bool ItemKind::is_armor() const
{
    const int32_t type = get_type();
    // Relies on the four armour types having consecutive numbers, 12..15.
    return type >= kItemTypeHeadArmor && type <= kItemTypeHandArmor;
}

int32_t ItemKind::get_weapon_class() const
{
    // Flag bits 8..11 outrank the type when they hold 1, 2 or 3. A bow with flags 0x208 gives 19
    // instead of 14; with any other value in these bits the type decides.
    switch ((flags >> 8) & 0xF) {
    case 1:
        return 14;
    case 2:
        return 19;
    case 3:
        return 12;
    default:
        break;
    }
    switch (get_type()) {
    case kItemTypeOneHanded:
    case kItemTypeTwoHanded:
    case kItemTypePolearm:
    case kItemTypeCrossbow:
    case kItemTypeThrown:
    case kItemTypePistol:
    case kItemTypeMusket:
        return 19;
    case kItemTypeShield:
        return 12;
    case kItemTypeBow:
        return 14;
    default:
        return -1;
    }
}

int32_t ItemKind::get_proficiency_index(bool one_handed_use) const
{
    switch (get_type()) {
    case kItemTypeOneHanded:
        return 0;
    case kItemTypePolearm:
        return 2;
    case kItemTypeBow:
        return 3;
    case kItemTypeCrossbow:
        return 4;
    case kItemTypeThrown:
        return 5;
    case kItemTypePistol:
    case kItemTypeMusket:
        return 6;
    default:
        // Two-handed weapons land here, and so do types that are no weapons. The argument matters
        // only in this case: a polearm gives 2 however it is used.
        return one_handed_use ? 0 : 1;
    }
}

ItemRequirement ItemKind::get_requirement() const
{
    const config::settings::ItemRequirementSettings& keys = config::settings::item_requirement;
    int32_t type = get_type();
    // Changes only the local copy of the type, so the item still counts as a shield everywhere
    // else.
    if (type == kItemTypeShield && has_flag(kItemFlagCannotBlock))
        type = kItemTypeOneHanded;
    switch (type) {
    case kItemTypeHorse:
        return {keys.iAttributeHorse, keys.iSkillHorse};
    case kItemTypeOneHanded:
        return {keys.iAttributeOneHanded, keys.iSkillOneHanded};
    case kItemTypeTwoHanded:
        return {keys.iAttributeTwoHanded, keys.iSkillTwoHanded};
    case kItemTypePolearm:
        return {keys.iAttributePolearm, keys.iSkillPolearm};
    case kItemTypeShield:
        return {keys.iAttributeShield, keys.iSkillShield};
    case kItemTypeBow:
        return {keys.iAttributeBow, keys.iSkillBow};
    case kItemTypeCrossbow:
        return {keys.iAttributeCrossbow, keys.iSkillCrossbow};
    case kItemTypeThrown:
        return {keys.iAttributeThrown, keys.iSkillThrown};
    case kItemTypeHeadArmor:
        return {keys.iAttributeHeadArmor, keys.iSkillHeadArmor};
    case kItemTypeBodyArmor:
        return {keys.iAttributeBodyArmor, keys.iSkillBodyArmor};
    case kItemTypeFootArmor:
        return {keys.iAttributeFootArmor, keys.iSkillFootArmor};
    case kItemTypeHandArmor:
        return {keys.iAttributeHandArmor, keys.iSkillHandArmor};
    case kItemTypePistol:
        return {keys.iAttributePistol, keys.iSkillPistol};
    case kItemTypeMusket:
        return {keys.iAttributeMusket, keys.iSkillMusket};
    default:
        // Ammunition, goods and the remaining types need nothing: both indices stay -1.
        return {};
    }
}

bool ItemKind::has_faction(int32_t faction) const
{
    // Only the first faction_count entries are valid. The unused ones start as 0, so searching all
    // 16 could find faction 0 in a list that does not hold it.
    const auto end = factions.begin() + faction_count;
    return faction_count == 0 || std::find(factions.begin(), end, faction) != end;
}

int32_t ItemKind::find_default_ammo() const
{
    int32_t ammo_type = -1;
    switch (get_type()) {
    case kItemTypeBow:
        ammo_type = kItemTypeArrows;
        break;
    case kItemTypeCrossbow:
        ammo_type = kItemTypeBolts;
        break;
    case kItemTypePistol:
    case kItemTypeMusket:
        ammo_type = kItemTypeBullets;
        break;
    default:
        return -1;
    }
    // Table order decides when several kinds of the type have the default flag.
    for (int32_t i = 0; i < item_kind_count(); ++i) {
        const ItemKind& kind = get_item_kind(i);
        if (kind.get_type() == ammo_type && kind.has_flag(kItemFlagDefaultAmmo))
            return i;
    }
    return -1;
}

const core::EngineString& ItemKind::get_name() const
{
    // Looked up on each call. The reference is to the table's text or to this kind's own field, so
    // it should not be held for long.
    const core::EngineString* text = core::language_table().find_text(id);
    return text != nullptr ? *text : name;
}

const core::EngineString& ItemKind::get_plural_name() const
{
    const core::EngineString* text = core::language_table().find_text(id.concat_cstr("_pl"));
    return text != nullptr ? *text : plural_name;
}

int32_t item_kind_count() { return static_cast<int32_t>(detail::g_item_kind_table.size()); }

// The index is not checked; use find_item_kind when it may lie outside the table.
ItemKind& get_item_kind(int32_t index) { return *detail::g_item_kind_table[static_cast<size_t>(index)]; }

int32_t find_item_kind_by_id(const char* id)
{
    for (int32_t i = 0; i < item_kind_count(); ++i) {
        if (get_item_kind(i).id.equals_cstr(id))
            return i;
    }
    return -1;
}

void read_item_kinds(core::TextFileReader& reader, int32_t version)
{
    read_record_table(reader, detail::g_item_kind_table,
                      [&reader, version](std::unique_ptr<ItemKind>& kind, int32_t index) {
                          // A new object gives the fields that are not in the record, such as the
                          // script slots, their defaults.
                          kind = std::make_unique<ItemKind>();
                          kind->read(reader, version, index);
                      });
}

void clear_item_kinds() { detail::g_item_kind_table.clear(); }

}  // namespace zyn::script
