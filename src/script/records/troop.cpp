/*
 * Fills the global troop table from the troop file and keeps the values that depend on each other
 * in step: hit points with strength and ironflesh, the skin with its flag bits, skill levels with
 * the skill table's limits. read_troops hands the records to Troop::read, which repairs modifiers
 * and levels out of range. The attribute and skill setters finish by clamping the hit points, so a
 * lowered maximum pulls them down. The skill table must be filled before the troops are read,
 * because the starting hit points depend on it.
 */
#include "script/records/troop.h"

#include <algorithm>
#include <cstdlib>

#include "config/application_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/records/record_table.h"
#include "script/records/record_warning.h"
#include "script/records/skill.h"

namespace zyn::script {

namespace {

// The draw modulo this, divided by it, gives a fraction from 0 up to but not including 1.
constexpr int32_t kRandomSteps = 15817;
// The random experience of a level spans up to the next level's.
constexpr int32_t kMaxFileLevel = kExperienceLevels - 2;

std::vector<Troop> g_troops;

bool is_valid_attribute(int32_t index) { return index >= 0 && index < kAttributeCount; }

// A level's four bits hold at most 15, whatever the table says. Inline in
// the level lookup, which the agents' steps call millions of times.
[[gnu::always_inline]] inline int32_t skills_table_max_level(int32_t skill)
{
    // The lower bound of 0 also matters to set_skill_level, which passes this result to std::clamp
    // as the upper end of a range that starts at 0.
    return std::clamp(skills()[static_cast<size_t>(skill)].max_level, 0, kMaxSkillLevel);
}

void read_inventory(Troop& troop, core::TextFileReader& reader, int32_t index)
{
    for (int32_t i = 0; i < kTroopFileInventorySlots; ++i) {
        ItemSlot& slot = troop.inventory[static_cast<size_t>(i)];
        int32_t word = 0;
        reader.read_int(slot.kind);
        reader.read_int(word);
        slot.word = static_cast<uint32_t>(word);
        const int32_t modifier = slot.get_modifier();
        if (!is_valid_item_modifier(modifier)) {
            warn_about_record(reader, "troop", index, troop.id,
                              "inventory slot %d has modifier %d, above %d; read as plain (0)", i, modifier,
                              kMaxItemModifier);
            // Clearing the top byte makes the modifier 0 and keeps the low 24 bits: 0x63000005
            // becomes 0x00000005.
            slot.word &= 0x00FFFFFFu;
        }
    }
}

}  // namespace

// Index 0 is a filler, as levels start at 1. Level 2 begins at 600 and level 3 at 1360. The last
// entry serves as the upper end of level 62's span.
const int32_t kExperienceTable[kExperienceLevels] = {
    0,        0,        600,      1360,     2296,     3426,      4768,      6345,      8179,       10297,    13010,
    16161,    19806,    24007,    28832,    34362,    40682,     47892,     56103,     65441,      77233,    90809,
    106425,   124371,   144981,   168636,   195769,   226879,    262533,    303381,    350164,     412091,   484440,
    568947,   667638,   782877,   917424,   1074494,  1257843,   1471851,   1721626,   2070551,    2489361,  2992033,
    3595340,  4319408,  5188389,  6231267,  7482821,  8984785,   11236531,  14051314,  17569892,   21968215, 27466219,
    34338823, 42929679, 53668349, 67091786, 83871183, 160204600, 320304600, 644046000, 2050460000,
};

// The fields have no names in the file, so the order of the reads is the format. Two steps depend
// on earlier ones: the hit points need the attributes and skills, and the skin needs the flags.
void Troop::read(core::TextFileReader& reader, int32_t version, int32_t index)
{
    reader.read_string(id);
    reader.read_string(name);
    name.underscores_to_spaces();
    reader.read_string(plural_name);
    plural_name.underscores_to_spaces();
    if (version > 1)
        reader.read_string(third_name);
    else
        third_name = "0";
    reader.read_uint64(flags);

    int32_t packed_site = 0;
    int32_t dropped = 0;
    reader.read_int(packed_site);
    // The low 16 bits are the site and the next 8 the entry point: 0x00020005 gives site 5, entry
    // 2.
    site = packed_site & 0xFFFF;
    entry = (packed_site >> 16) & 0xFF;
    reader.read_int(dropped);
    reader.read_int(faction);
    reader.read_int(upgrade_troop);
    reader.read_int(upgrade_troop_2);

    read_inventory(*this, reader, index);
    // The file fills just the first 64 slots. The rest, and the equipment below, are emptied so
    // that nothing from earlier use of the record remains.
    for (size_t i = kTroopFileInventorySlots; i < inventory.size(); ++i)
        inventory[i] = ItemSlot();
    equipment.fill(ItemSlot());

    for (int32_t& attribute : attributes)
        reader.read_int(attribute);
    reader.read_int(level);
    if (level > kMaxFileLevel) {
        warn_about_record(reader, "troop", index, id, "level %d is above the experience table's %d; read as %d", level,
                          kMaxFileLevel, kMaxFileLevel);
        level = kMaxFileLevel;
    }
    // A level below 1 is raised without a warning. With both bounds applied, level and level + 1
    // are valid indices into the experience table.
    level = std::max(level, 1);
    // The fraction stays below 1, so the experience never reaches the next level. At level 2 the
    // span is 760: a draw of 7908 gives 600 + 379 = 979, and the highest draw, 15816, gives 1359.
    const double part = static_cast<double>(core::crt_rand() % kRandomSteps) / static_cast<double>(kRandomSteps);
    const int32_t span = kExperienceTable[level + 1] - kExperienceTable[level];
    experience = kExperienceTable[level] + static_cast<int32_t>(static_cast<double>(span) * part);

    for (float& proficiency : proficiencies) {
        int32_t value = 0;
        reader.read_int(value);
        proficiency = static_cast<float>(value);
    }
    for (uint32_t& word : skills)
        reader.read_uint(word);
    // Uses the attributes and skills just read, so a new troop starts at full health.
    hit_points = static_cast<float>(get_max_hit_points());
    for (uint64_t& word : face_key_1)
        reader.read_uint64(word);
    for (uint64_t& word : face_key_2)
        reader.read_uint64(word);
    skin = static_cast<int32_t>(flags & kTroopFlagSkinMask);
}

void Troop::set_skin(int32_t value)
{
    // Only the low four bits of the value are kept, and skin is taken back from the flags so that
    // the two agree: 17 is stored as 1.
    flags = (flags & ~kTroopFlagSkinMask) | (static_cast<uint64_t>(value) & kTroopFlagSkinMask);
    skin = static_cast<int32_t>(flags & kTroopFlagSkinMask);
}

// The language table's text for the id wins over the name from the file, until a script renames
// the troop.
const core::EngineString& Troop::get_name() const
{
    if (renamed)
        return name;
    const core::EngineString* text = core::language_table().find_text(id);
    return text != nullptr ? *text : name;
}

const core::EngineString& Troop::get_plural_name() const
{
    // One flag covers both names: after set_name alone, the plural also comes from the stored text
    // and no longer from the language table.
    if (renamed)
        return plural_name;
    const core::EngineString* text = core::language_table().find_text(id.concat_cstr("_pl"));
    return text != nullptr ? *text : plural_name;
}

void Troop::set_name(const core::EngineString& text)
{
    name = text;
    renamed = 1;
}

void Troop::set_plural_name(const core::EngineString& text)
{
    plural_name = text;
    renamed = 1;
}

// Leaves the renamed flag alone, so a localised name, if there is one, still hides this text.
void Troop::set_name_only(const core::EngineString& text) { name = text; }

int32_t Troop::get_attribute(int32_t index) const
{
    return is_valid_attribute(index) ? attributes[static_cast<size_t>(index)] : 0;
}

void Troop::set_attribute(int32_t index, int32_t value)
{
    if (!is_valid_attribute(index))
        return;
    attributes[static_cast<size_t>(index)] = std::max(value, 0);
    // Strength is part of the maximum, so lowering it may leave the hit points too high.
    clamp_hit_points();
}

void Troop::set_attribute_clamped(int32_t index, int32_t value)
{
    if (!is_valid_attribute(index))
        return;
    // The inner max keeps the range valid when the limit is set below 0, since std::clamp needs
    // its lower bound not to exceed the upper one.
    attributes[static_cast<size_t>(index)] = std::clamp(value, 0,
                                                        std::max(config::settings::general.iAttributeLimit, 0));
    clamp_hit_points();
}

// Moves one step at a time so that only steps that take effect bring their side effects: a skill
// point per intelligence step, a hit point per strength step. With a limit of 63, strength 61 and
// 5 steps end at 62 with one hit point gained.
void Troop::change_attribute(int32_t index, int32_t steps)
{
    if (!is_valid_attribute(index))
        return;
    const int32_t step = steps > 0 ? 1 : -1;
    // Steps that would leave [0, limit) are skipped, so no more than the
    // limit of them can change anything.
    const int64_t count = std::min<int64_t>(std::abs(static_cast<int64_t>(steps)),
                                            std::max(config::settings::general.iAttributeLimit, 0));
    for (int64_t i = 0; i < count; ++i) {
        const int32_t value = get_attribute(index) + step;
        if (value < 0 || value >= config::settings::general.iAttributeLimit)
            continue;
        if (index == kAttributeIntelligence)
            skill_points += step;
        // Moves with the maximum, so a wounded troop keeps the same damage: 40 of 50 becomes 41 of
        // 51.
        if (index == kAttributeStrength)
            hit_points += static_cast<float>(step);
        set_attribute_clamped(index, value);
    }
}

int32_t Troop::get_max_hit_points() const
{
    // Strength 10 and ironflesh 3 give 10 + 35 + 6 = 51.
    return get_attribute(kAttributeStrength) + 35 + 2 * get_skill_level(kSkillIronflesh);
}

void Troop::clamp_hit_points() { hit_points = std::min(hit_points, static_cast<float>(get_max_hit_points())); }

int32_t Troop::get_skill_level(int32_t skill) const
{
    if (!is_valid_skill(skill))
        return 0;
    // Eight levels share a word. Skill 36 is in word 4, shifted by 16 bits.
    const uint32_t word = skills[static_cast<size_t>(skill / 8)];
    const int32_t stored = static_cast<int32_t>((word >> (4 * (skill % 8))) & 0xF);
    // The limit applies on reading; the stored bits may hold more, as the file's skill words are
    // taken unchecked.
    return std::min(stored, skills_table_max_level(skill));
}

void Troop::set_skill_level(int32_t skill, int32_t value)
{
    if (!is_valid_skill(skill))
        return;
    const int32_t old_level = get_skill_level(skill);
    // The limit is at most 15, so the level fits its four bits and can't spill into the
    // neighbouring skill.
    const int32_t level_value = std::clamp(value, 0, skills_table_max_level(skill));
    uint32_t& word = skills[static_cast<size_t>(skill / 8)];
    const int32_t shift = 4 * (skill % 8);
    word = (word & ~(0xFu << shift)) | (static_cast<uint32_t>(level_value) << shift);
    // A raise adds the new hit points at once, so ironflesh from 3 to 5 gives 4. A drop takes none
    // away here; the clamp below removes just what exceeds the new maximum.
    if (skill == kSkillIronflesh && level_value > old_level)
        hit_points += static_cast<float>(2 * (level_value - old_level));
    clamp_hit_points();
}

void Troop::add_skill_levels(int32_t skill, int32_t levels)
{
    if (!is_valid_skill(skill))
        return;
    // Added in 64 bits and clamped before narrowing, so a huge change from a script can't
    // overflow.
    const int64_t value = static_cast<int64_t>(get_skill_level(skill)) + levels;
    set_skill_level(skill, static_cast<int32_t>(std::clamp<int64_t>(value, 0, kMaxSkillLevel)));
}

bool Troop::meets_item_difficulty(const ItemSlot& slot) const
{
    const ItemKind* item = slot.find_kind();
    if (item == nullptr)
        return true;
    // An attribute requirement takes precedence over a skill. With neither, the value stays 0 and
    // the item passes only if its difficulty is 0 or less.
    const ItemRequirement requirement = item->get_requirement();
    int32_t value = 0;
    if (requirement.attribute >= 0)
        value = get_attribute(requirement.attribute);
    else if (requirement.skill >= 0)
        value = get_skill_level(requirement.skill);
    return value >= slot.get_difficulty();
}

bool Troop::can_equip(const ItemSlot& slot, int32_t equipment_slot) const
{
    const ItemKind* item = slot.find_kind();
    if (item == nullptr)
        return false;
    // Item difficulty binds heroes alone; regular troops may wear whatever fits the slot.
    if (is_hero() && !meets_item_difficulty(slot))
        return false;
    const int32_t type = item->get_type();
    switch (equipment_slot) {
    case 0:
    case 1:
    case 2:
    case 3:
        return item->is_ammunition() || item->is_shield() || item->is_weapon();
    case kEquipmentHead:
        return type == kItemTypeHeadArmor;
    case kEquipmentBody:
        return type == kItemTypeBodyArmor;
    case kEquipmentFoot:
        return type == kItemTypeFootArmor;
    case kEquipmentHands:
        return type == kItemTypeHandArmor;
    case kEquipmentHorse:
        return type == kItemTypeHorse;
    default:
        return false;
    }
}

// Heroes count as mounted by what is in their horse slot, regular troops by their flag. With skill
// 5, a hero gets (0.2 + 1.25) x 6.9 = 10.005 riding and 8.625 on foot, a regular troop 9.66 and
// 8.28.
float Troop::get_map_speed_factor() const
{
    constexpr float kMapSpeedScale = 6.9f;
    const float riding = static_cast<float>(get_skill_level(kSkillRiding)) * 0.04f;
    const float pathfinding = static_cast<float>(get_skill_level(kSkillPathfinding)) * 0.04f;
    if (is_hero())
        return (equipment[kEquipmentHorse].is_empty() ? pathfinding + 1.05f : riding + 1.25f) * kMapSpeedScale;
    if ((flags & kTroopFlagMounted) != 0)
        return (riding + 1.2f) * kMapSpeedScale;
    return (pathfinding + 1.0f) * kMapSpeedScale;
}

void Troop::set_site(int32_t site_id, int32_t entry_point)
{
    site = site_id;
    entry = entry_point;
}

void Troop::clear_site()
{
    site = -1;
    entry = -1;
}

int32_t troop_count() { return static_cast<int32_t>(g_troops.size()); }

// Unchecked; an index that comes from a script or a file belongs in find_troop.
Troop& get_troop(int32_t index) { return g_troops[static_cast<size_t>(index)]; }

Troop* find_troop(int32_t index)
{
    return index >= 0 && index < troop_count() ? &g_troops[static_cast<size_t>(index)] : nullptr;
}

void read_troops(core::TextFileReader& reader, int32_t version)
{
    read_record_table(reader, g_troops,
                      [&reader, version](Troop& troop, int32_t index) { troop.read(reader, version, index); });
}

// Destroys the records, so pointers and references from get_troop and find_troop are invalid
// afterwards.
void clear_troops() { g_troops.clear(); }

}  // namespace zyn::script
