/*
 * Writes a troop to a text of "key = value" lines and reads such a text back into a troop. Export
 * and import share the key tables and the underscore form of skill names, so both sides have to
 * change together. Import loads the whole file into a map first and then applies the entries it
 * finds, which makes the order of lines irrelevant and leaves a field without an entry as it was.
 * A helper turns a character's name into a usable file name.
 */
#include "windows/character/character_file.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "campaign/campaign_numbers.h"
#include "campaign/troops/troop_experience.h"
#include "config/campaign_settings.h"
#include "core/user/user_file_writer.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::windows {

namespace {

// The position in each table is the index of the troop's value, so the order must follow the
// script's numbering. A changed key makes import skip that line in files already written.
constexpr const char* kCharacterFileProficiencyKeys[script::kProficiencyCount] = {
    "one_handed_weapons", "two_handed_weapons", "polearms", "archery", "crossbows", "throwing", "firearms",
};
constexpr const char* kCharacterFileAttributeKeys[script::kAttributeCount] = {
    "strength",
    "agility",
    "intelligence",
    "charisma",
};
constexpr const char* kCharacterFileFaceKeys[4] = {"face_key_1", "face_key_2", "face_key_3", "face_key_4"};
// The boundary whose experience an imported character stays below.
constexpr int32_t kCharacterFileTopBoundaryLevel = 62;
constexpr int32_t kCharacterFileHighestProficiency = 999;

// Each piece the file gets is followed by one blank.
class CharacterTextWriter {
public:
    void piece(const std::string& text)
    {
        m_text += text;
        m_text += ' ';
    }
    void number(const char* key, int64_t value)
    {
        // A line longer than the buffer would be cut, losing its line end. Text values avoid this
        // by going through std::string, as a name has no fixed length here.
        char line[128];
        std::snprintf(line, sizeof(line), "%s = %" PRId64 "\n", key, value);
        piece(line);
    }
    void text(const char* key, const core::EngineString& value)
    {
        piece(std::string(key) + " = " + value.c_str() + "\n");
    }
    // Written without a 0x prefix; parse_hexadecimal reads it in base 16.
    void hexadecimal(const char* key, uint64_t value)
    {
        char line[128];
        std::snprintf(line, sizeof(line), "%s = %" PRIx64 "\n", key, value);
        piece(line);
    }
    void separator() { piece("\n"); }
    // Moves the text out, so the writer is finished after this call.
    [[nodiscard]] std::string take() { return std::move(m_text); }

private:
    std::string m_text;
};

core::EngineString with_underscores(const core::EngineString& text)
{
    core::EngineString copy = text;
    copy.spaces_to_underscores();
    return copy;
}

// The decimal number at the start of the text, as the C library reads it;
// 0 when there is none, saturated at the ends of the 64-bit range.
int64_t parse_decimal(const core::EngineString& text)
{
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int64_t>(value);
}

// Values outside the 32-bit range stop at its ends instead of wrapping: 3000000000 becomes
// 2147483647.
int32_t parse_int32(const core::EngineString& text)
{
    return static_cast<int32_t>(std::clamp<int64_t>(parse_decimal(text), std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

uint64_t parse_hexadecimal(const core::EngineString& text)
{
    return static_cast<uint64_t>(std::strtoull(text.c_str(), nullptr, 16));
}

// Null means the key is absent, which callers treat as "leave the field alone". The pointer refers
// into the map and lives no longer than it.
const core::EngineString* find_entry(const core::KeyValueMap& entries, const char* key)
{
    const auto found = entries.find(std::string_view(key));
    return found == entries.end() ? nullptr : &found->second;
}

bool is_file_name_byte(unsigned char c)
{
    // Control bytes are refused along with the characters that Windows reserves in file names.
    // Bytes from 0x80 up pass, which keeps UTF-8 letters intact.
    if (c < 0x20 || c == 0x7F)
        return false;
    switch (c) {
    case '/':
    case '\\':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return false;
    default:
        return true;
    }
}

}  // namespace

std::string write_character_text(const script::Troop& troop)
{
    CharacterTextWriter out;
    // The blank that follows each piece lands after its line end and so starts the next line. The
    // leading blank in this key gives the first line the same form.
    out.number(" charfile_version", kCharacterFileVersion);
    out.text("name", with_underscores(troop.name));
    out.number("xp", troop.experience);
    out.number("money", troop.gold);
    out.separator();
    out.number("attribute_points", troop.attribute_points);
    out.number("skill_points", troop.skill_points);
    out.number("weapon_points", troop.proficiency_points);
    out.separator();
    for (int32_t i = 0; i < script::kAttributeCount; ++i)
        out.number(kCharacterFileAttributeKeys[i], troop.get_attribute(i));
    out.separator();
    const auto& skills = script::skills();
    for (int32_t id = 0; id < script::kSkillCount; ++id) {
        const script::Skill& skill = skills[static_cast<size_t>(id)];
        // The records the module's file did not supply have no name and no line.
        if (skill.name.get_length() == 0)
            continue;
        // The key comes from the skill's own name, and import builds it the same way, so a file
        // fits only modules that name their skills alike.
        out.number(with_underscores(skill.name).c_str(), troop.get_skill_level(id));
    }
    out.separator();
    // Proficiencies are held as floats; the cast drops any fraction, so 120.7 is written as 120.
    for (int32_t i = 0; i < script::kProficiencyCount; ++i)
        out.number(kCharacterFileProficiencyKeys[i], static_cast<int64_t>(troop.get_proficiency(i)));
    out.separator();
    for (size_t i = 0; i < troop.face_key_1.size(); ++i)
        out.hexadecimal(kCharacterFileFaceKeys[i], troop.face_key_1[i]);
    return out.take();
}

int64_t highest_imported_experience()
{
    // The boundary as the file's rule has always held it: in single precision.
    const float boundary = static_cast<float>(script::kExperienceTable[kCharacterFileTopBoundaryLevel]);
    const double scaled = static_cast<double>(boundary) * config::settings::campaign.fLevelBoundaryMultiplier;
    const double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
    // Subtracting one keeps the result just below the boundary: a scaled boundary of 2000 gives
    // 1999. The clamp holds the result between 0 and 2147483647, so it fits the troop's 32-bit
    // experience whatever the multiplier is.
    return static_cast<int64_t>(campaign::round_nearest(std::clamp(scaled, 1.0, limit + 1.0))) - 1;
}

// Climbs from level 1 while the experience reaches the next level's boundary, and stops at the
// highest level. If level 2 began at 600 and level 3 at 1360, then 600 and 1000 would both give
// level 2.
int32_t level_for_experience(int64_t experience)
{
    int32_t level = 1;
    while (level < campaign::kMaxExperienceLevel && experience >= campaign::get_level_boundary(level + 1))
        ++level;
    return level;
}

void apply_character_entries(script::Troop& troop, const core::KeyValueMap& entries)
{
    if (const core::EngineString* name = find_entry(entries, "name")) {
        core::EngineString stored = *name;
        stored.underscores_to_spaces();
        troop.name = stored;
    }
    if (const core::EngineString* xp = find_entry(entries, "xp")) {
        // Limited while still 64 bits wide, so the narrowing below cannot wrap. Negative
        // experience becomes 0.
        const int64_t experience = std::clamp<int64_t>(parse_decimal(*xp), 0, highest_imported_experience());
        troop.experience = static_cast<int32_t>(experience);
        // The level is not stored in the file; it is derived from the limited experience, so the
        // two always agree.
        troop.level = level_for_experience(experience);
    }
    if (const core::EngineString* money = find_entry(entries, "money"))
        troop.gold = parse_int32(*money);
    if (const core::EngineString* points = find_entry(entries, "attribute_points"))
        troop.attribute_points = parse_int32(*points);
    if (const core::EngineString* points = find_entry(entries, "skill_points"))
        troop.skill_points = parse_int32(*points);
    if (const core::EngineString* points = find_entry(entries, "weapon_points"))
        troop.proficiency_points = parse_int32(*points);
    for (int32_t i = 0; i < script::kAttributeCount; ++i) {
        if (const core::EngineString* value = find_entry(entries, kCharacterFileAttributeKeys[i]))
            troop.set_attribute(i, parse_int32(*value));
    }
    for (size_t i = 0; i < troop.face_key_1.size(); ++i) {
        if (const core::EngineString* value = find_entry(entries, kCharacterFileFaceKeys[i]))
            troop.face_key_1[i] = parse_hexadecimal(*value);
    }
    const auto& skills = script::skills();
    for (int32_t id = 0; id < script::kSkillCount; ++id) {
        const script::Skill& skill = skills[static_cast<size_t>(id)];
        // Mirrors the export: a skill without a name has no line, and an empty key is never looked
        // up.
        if (skill.name.get_length() == 0)
            continue;
        if (const core::EngineString* value = find_entry(entries, with_underscores(skill.name).c_str()))
            troop.set_skill_level(id, parse_int32(*value));
    }
    for (int32_t i = 0; i < script::kProficiencyCount; ++i) {
        // Clamped to 0 through 999 before the conversion to float, so -5 becomes 0 and 1500
        // becomes 999.
        if (const core::EngineString* value = find_entry(entries, kCharacterFileProficiencyKeys[i]))
            troop.proficiencies[static_cast<size_t>(i)] = static_cast<float>(
                std::clamp(parse_int32(*value), 0, kCharacterFileHighestProficiency));
    }
}

// The troop is touched only after the whole file has loaded, so an unreadable result leaves it
// unchanged.
CharacterImport import_character_file(script::Troop& troop, const core::EngineString& path)
{
    core::KeyValueMap entries;
    if (path.get_length() == 0 || !core::load_key_value_text(path, entries))
        return CharacterImport::unreadable;
    apply_character_entries(troop, entries);
    return CharacterImport::imported;
}

bool export_character_file(const script::Troop& troop, const core::EngineString& path)
{
    if (path.get_length() == 0)
        return false;
    return core::save_user_file(path, write_character_text(troop));
}

// Replaces unsuitable bytes with underscores, then deals with dots, length and emptiness in that
// order, so the result always has at least one character.
core::EngineString character_file_name(const core::EngineString& name)
{
    std::string file;
    const char* text = name.c_str();
    const size_t length = static_cast<size_t>(name.get_length());
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        file += is_file_name_byte(c) ? static_cast<char>(c) : '_';
    }
    // No "..", and no leading dot that would hide the file or make it "." itself.
    for (size_t at = file.find(".."); at != std::string::npos; at = file.find("..", at))
        file.replace(at, 2, "__");
    if (!file.empty() && file[0] == '.')
        file[0] = '_';
    if (file.size() > static_cast<size_t>(kCharacterFileNameBytes)) {
        size_t cut = static_cast<size_t>(kCharacterFileNameBytes);
        // Never in the middle of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(file[cut]) & 0xC0) == 0x80)
            --cut;
        file.resize(cut);
    }
    if (file.empty())
        file = "_";
    core::EngineString result;
    result.assign_standard_string(file);
    return result;
}

}  // namespace zyn::windows
