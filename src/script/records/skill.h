#pragma once
// Skills: the 42 records of the module's skills.txt, ids 0..41. A troop
// keeps a four-bit level per skill, capped by the skill's maximum level.
//
// skills.txt: <count>, then per record:
//   <id> <name> <flags> <max level> <description>
// Underscores in the name and the description stand for blanks. Records the
// file does not supply keep maximum level 0 and flags 0x100.

#include <array>
#include <cstdint>

#include "core/text/engine_string.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::script {

constexpr int32_t kSkillCount = 42;
constexpr int32_t kMaxSkillLevel = 15;  // what a troop's four bits hold
constexpr int32_t kSkillFlagNotInFile = 0x100;

struct Skill {
    core::EngineString description;
    core::EngineString name;
    core::EngineString id;  // key of the localised name; with "_desc" of the description
    int32_t max_level = 0;  // 0..15, the cap of every troop's level in it
    int32_t flags = 0;

    // One record; `index` names it in warnings. A maximum level outside
    // 0..15 is read as the nearest bound, with one warning.
    void read(core::TextFileReader& reader, int32_t index);

    [[nodiscard]] const core::EngineString& get_name() const;         // the language table's text, else the name
    [[nodiscard]] const core::EngineString& get_description() const;  // id + "_desc", else the description
};

// Reads the count and the records into the table; records from the count
// up to 41 are emptied to maximum level 0 and flags 0x100. Records beyond 42
// are read and dropped, with one warning.
// The count the file gives (skills past the table are read and dropped).
int32_t read_skills(core::TextFileReader& reader);
// The table, made on the first call; skills() is the way to it.
[[nodiscard]] std::array<Skill, kSkillCount>& made_skills_table();
// Every troop's skill lookup reads the table, millions of times a battle:
// the check that it is made stays in the caller, a load and a branch, and
// the making (its strings are built at run time) stays out of line.
[[nodiscard]] inline std::array<Skill, kSkillCount>& skills()
{
    static std::array<Skill, kSkillCount>& table = made_skills_table();
    return table;
}
[[nodiscard]] inline bool is_valid_skill(int32_t id) { return id >= 0 && id < kSkillCount; }

}  // namespace zyn::script
