/*
 * Fills the fixed table of skills from the module file and answers their displayed texts. The
 * table lives from load to load, so a read both overwrites the slots the file supplies and resets
 * the rest. Names and descriptions are looked up in the language table on each call, with the
 * file's text as the fallback.
 */
#include "script/records/skill.h"

#include <algorithm>

#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/records/record_warning.h"

namespace zyn::script {

std::array<Skill, kSkillCount>& made_skills_table()
{
    static std::array<Skill, kSkillCount> table;
    return table;
}

void Skill::read(core::TextFileReader& reader, int32_t index)
{
    reader.read_string(id);
    reader.read_string(name);
    name.underscores_to_spaces();
    reader.read_int(flags);
    reader.read_int(max_level);
    reader.read_string(description);
    description.underscores_to_spaces();
    if (max_level < 0 || max_level > kMaxSkillLevel) {
        const int32_t safe = std::clamp(max_level, 0, kMaxSkillLevel);
        // Warns before the value is replaced, so the message shows both: 20 is reported and read
        // as 15, -3 as 0.
        warn_about_record(reader, "skill", index, id, "maximum level %d is outside 0..%d; read as %d", max_level,
                          kMaxSkillLevel, safe);
        max_level = safe;
    }
}

const core::EngineString& Skill::get_name() const
{
    const core::EngineString* text = core::language_table().find_text(id);
    return text != nullptr ? *text : name;
}

// The returned reference leads into the language table or this record, so it should not be kept
// across a reload of either.
const core::EngineString& Skill::get_description() const
{
    const core::EngineString* text = core::language_table().find_text(id.concat_cstr("_desc"));
    return text != nullptr ? *text : description;
}

int32_t read_skills(core::TextFileReader& reader)
{
    int32_t count = 0;
    reader.read_int(count);
    std::array<Skill, kSkillCount>& table = skills();
    if (count > kSkillCount) {
        warn_about_file(reader, "%d skills, the table holds %d; the rest are read and dropped", count, kSkillCount);
    }
    for (int32_t i = 0; i < count; ++i) {
        // Takes the records past the table so the reader still moves over them: with a count of
        // 45, indexes 42 to 44 land here.
        Skill dropped;
        (i < kSkillCount ? table[static_cast<size_t>(i)] : dropped).read(reader, i);
    }
    // A count of 40 resets slots 40 and 41; a negative count starts at 0 and resets the whole
    // table.
    for (int32_t i = std::max(count, 0); i < kSkillCount; ++i) {
        Skill& skill = table[static_cast<size_t>(i)];
        skill = Skill();
        skill.flags = kSkillFlagNotInFile;
    }
    return count;
}

}  // namespace zyn::script
